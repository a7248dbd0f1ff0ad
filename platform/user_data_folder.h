#pragma once
// The per-user data folder, where the program keeps its logs, its queue and
// the certificates the user trusts.
#include <filesystem>

namespace drelm::platform {

// $DRELMFTP_HOME when set, else $XDG_DATA_HOME/drelmftp when that is an
// absolute path, else ~/.local/share/drelmftp; empty when none of these can
// be named (no absolute $HOME). Nothing is made.
std::filesystem::path UserDataFolderPath();

}  // namespace drelm::platform

#pragma once
// The desktop's list of recently used files: the shared bookmark file
// "recently-used.xbel" in the user's data folder, which file dialogs and
// launchers of every desktop read. Files are added the way other programs
// add them: the list is read whole, an older entry for the same file gives
// way to the new one, and the list is written anew to a temporary file that
// is renamed over it (keeping its permissions). The file belongs to every
// program of the user and is taken as hostile: one larger than
// kMostRecentFilesBytes, or one that does not look like such a list, is left
// as it is and the call fails. Plain functions; any thread.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::platform {

inline constexpr std::size_t kMostRecentFilesBytes = 16u << 20;

// The program an entry names as the one that used the file.
struct TRecentFilesApp {
  std::string Name;
  std::string Exec;  // the command line that opens the file, "%u" for its URL
};

// $XDG_DATA_HOME/recently-used.xbel, else ~/.local/share/recently-used.xbel;
// empty when neither is known.
std::filesystem::path RecentFilesPath();

// The list `xbel` (empty: a new list) with an entry for each absolute path
// added at its end, used at `now`; none when `xbel` is not such a list.
std::optional<std::string> WithRecentFiles(std::string_view xbel, const std::vector<std::string>& paths,
                                           const TRecentFilesApp& app, std::time_t now);

// Adds the paths to the list in `file` (made when missing). False, with the
// reason in `error`, when the list could not be read, understood or written;
// the file is then as it was.
bool AddRecentFiles(const std::filesystem::path& file, const std::vector<std::string>& paths,
                    const TRecentFilesApp& app, std::time_t now, std::string& error);

}  // namespace drelm::platform

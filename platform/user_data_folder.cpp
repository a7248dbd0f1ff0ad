/*
 * The environment is read in order; empty values are skipped, and so are relative XDG_DATA_HOME
 * and HOME values, while DRELMFTP_HOME is taken even when relative.
 */
#include "platform/user_data_folder.h"

#include <cstdlib>

namespace drelm::platform {

std::filesystem::path UserDataFolderPath() {
  if (const char* home = std::getenv("DRELMFTP_HOME"); home && *home) return home;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::filesystem::path(data) / "drelmftp";
  if (const char* user = std::getenv("HOME"); user && *user == '/')
    return std::filesystem::path(user) / ".local/share/drelmftp";
  return {};
}

}  // namespace drelm::platform

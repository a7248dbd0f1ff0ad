#include "engine/ftp_strings.h"

namespace drelm::engine {

platform::TReplaceableTexts& FTPStrings() {
  static platform::TReplaceableTexts texts({
      "terminated",
      "PASV failed",
      "PORT failed",
      "forbidden",
      "Invalid username or password",
      "login not possible",
      "invalid password for proxy server",
      "remote server not ready",
      "disk full",
      "transfer aborted by server",
      "unknown dir listing",
      "no dir list",
      "PWD not available",
      "upload not allowed",
      "connection closed by server",
  });
  return texts;
}

std::string FTPString(TFTPStringId id) { return FTPStrings().Text(id); }

}  // namespace drelm::engine

/*
 * Keeps the engine's replaceable messages in one function-local static, built on the first call,
 * and formats the fixed failure texts that a language file cannot replace.
 */
#include "engine/ftp_strings.h"

namespace drelm::engine {

platform::TReplaceableTexts& FTPStrings() {
  // FTPString looks a text up by its TFTPStringId value, so this order must match the enum. A text
  // inserted or removed here would shift every later message.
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

std::string UnsafeFileNameText(const std::string& name) { return "unsafe file name: " + name; }

std::string LocalFileOpenText(const std::string& path, const std::string& reason) {
  return "cannot open local file " + path + ": " + reason;
}

std::string LocalFileReadText(const std::string& path, const std::string& reason) {
  return "cannot read local file " + path + ": " + reason;
}

}  // namespace drelm::engine

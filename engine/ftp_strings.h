#pragma once
// The engine's own messages ("FTPStrings"): fifteen texts that a language file
// may replace line by line, and the exception that carries them.
#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/replaceable_texts.h"

namespace drelm::engine {

enum TFTPStringId : std::size_t {
  fsTerminated,
  fsPASVFailed,
  fsPORTFailed,
  fsForbidden,
  fsInvalidLogin,
  fsLoginNotPossible,
  fsInvalidProxyPassword,
  fsServerNotReady,
  fsDiskFull,
  fsTransferAborted,
  fsUnknownDirListing,
  fsNoDirList,
  fsPWDNotAvailable,
  fsUploadNotAllowed,
  fsConnectionClosed,
};

// The process's list, replaced at start-up by the language loader.
platform::TReplaceableTexts& FTPStrings();
std::string FTPString(TFTPStringId id);

// Texts of failures that are not on the replaceable list.
// "unsafe file name: <name>": a transfer's file name that is not one plain
// name (empty, ".", "..", or with "/" or a zero byte in it).
std::string UnsafeFileNameText(const std::string& name);
// "cannot open local file <path>: <reason>"
std::string LocalFileOpenText(const std::string& path, const std::string& reason);
// "cannot read local file <path>: <reason>"
std::string LocalFileReadText(const std::string& path, const std::string& reason);

// A failure of the engine, carrying one of the texts above (or a server's reply).
class EDrelmException : public std::runtime_error {
 public:
  explicit EDrelmException(const std::string& message) : std::runtime_error(message) {}
  explicit EDrelmException(TFTPStringId id) : std::runtime_error(FTPString(id)) {}
};

// A text that should have been a number.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace drelm::engine

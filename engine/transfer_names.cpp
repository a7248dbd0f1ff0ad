/*
 * Checks job file names, joins local paths and reads the size out of a SIZE reply.
 */
#include "engine/transfer_names.h"

#include "engine/text_tools.h"

namespace drelm::engine {

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string LocalPathOf(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string path = folder;
  // "/tmp" and "a" give "/tmp/a", while "/tmp/" keeps its one slash.
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::int64_t SizeOfReply(std::string_view reply, std::size_t from, std::size_t length) {
  // A start past the end gives empty text, which StrToInt refuses; "213 1024" read from position 4
  // gives 1024.
  const std::string_view text = from < reply.size() ? reply.substr(from, length) : std::string_view();
  return StrToInt(text);
}

}  // namespace drelm::engine

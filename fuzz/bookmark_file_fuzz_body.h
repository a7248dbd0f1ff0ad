#pragma once
// Properties of the bookmark file reader that hold for any file contents: it
// fails only with its own two errors, nothing is loaded from a file with a
// foreign header, no field that reaches the server holds CR, LF or NUL, the
// tree is never deeper than its cap, and what it read is saved and read back
// unchanged. Shared by the libFuzzer target and the bounded random-input test.
#include <cstdio>
#include <string>
#include <string_view>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/enh_file_stream.h"

namespace drelm::fuzz {

namespace detail {

inline bool WriteBookmarkInput(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

inline std::string DescribeTree(const bookmarks::TBookmarkTree& tree) {
  std::string out;
  for (const bookmarks::TBookmarkFolder* f : tree.PreOrder()) {
    out += std::to_string(f->Level()) + ":" + f->Name.substr(0, bookmarks::kFolderNameMax) + "{";
    for (const bookmarks::TBookmarkData& b : f->Bookmarks)
      out += b.Hostname + "|" + b.Username + "|" + b.Password + "|" + b.Description + "|" + b.LocalDir + "|" +
             b.RemoteDir + "|" + b.UsagePassword + "|" + std::to_string(b.Port) + "|" +
             std::to_string(b.ConRetries) + "|" + std::to_string(b.Timeout) + "|" +
             std::to_string(b.RetryDelay) + "|" + std::to_string(b.Idletimeout) + "|" +
             std::to_string(b.MaxLogin) + "|" + std::to_string(b.UseProxy) + ";";
    out += "}";
  }
  return out;
}

}  // namespace detail

// `scratch` is a folder the check may write two files into. Returns the name
// of a broken property, or null.
inline const char* CheckBookmarkFile(std::string_view bytes, const std::string& scratch) {
  const std::string input = scratch + "/input.dat";
  const std::string again = scratch + "/again.dat";
  if (!detail::WriteBookmarkInput(input, bytes)) return nullptr;  // nothing to check without the file

  const bookmarks::TBookmarkDefaults defaults{7, 9};
  bookmarks::TBookmarkTree tree;
  try {
    bookmarks::LoadBookmarkFile(input, tree, defaults);
  } catch (const bookmarks::EBookMarkException&) {
    if (!tree.Empty()) return "folders loaded from a file with a foreign header";
  } catch (const bookmarks::EStreamError&) {
  } catch (...) {
    return "an error other than the reader's own";
  }
  for (const bookmarks::TBookmarkFolder* f : tree.PreOrder()) {
    if (f->Level() > bookmarks::kMaxFolderLevel) return "a folder deeper than the cap";
    for (const bookmarks::TBookmarkData& b : f->Bookmarks)
      if (bookmarks::HoldsLineBreak(b.Hostname) || bookmarks::HoldsLineBreak(b.Username) ||
          bookmarks::HoldsLineBreak(b.Password) || bookmarks::HoldsLineBreak(b.RemoteDir))
        return "a line break or NUL let in";
  }

  try {
    bookmarks::SaveBookmarkFile(again, tree);
  } catch (...) {
    return "saving what was read failed";
  }
  bookmarks::TBookmarkTree tree2;
  try {
    bookmarks::LoadBookmarkFile(again, tree2, defaults);
  } catch (...) {
    return "a saved tree does not read back";
  }
  if (detail::DescribeTree(tree) != detail::DescribeTree(tree2)) return "a saved tree reads back changed";
  return nullptr;
}

}  // namespace drelm::fuzz

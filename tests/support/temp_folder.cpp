/*
 * Creates uniquely named temporary folders with mkdtemp and deletes them with all their contents
 * in the destructor, first making folders writable again. The free helpers write and read whole
 * files, make folders, and fill a folder with zero-padded numbered files or subfolders whose names
 * sort in number order.
 */
#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace drelm::testing {

namespace {

std::filesystem::path TempRoot() {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
  return "/tmp";
}

// Counts the digits of the largest number used, count - 1: count 10000 gives 4 (for 9999), count
// 10 gives 1, and counts 0 and 1 give 1.
std::size_t Width(std::size_t count) {
  std::size_t width = 1;
  for (std::size_t largest = count > 0 ? count - 1 : 0; largest >= 10; largest /= 10) ++width;
  return width;
}

}  // namespace

std::filesystem::path MemoryTempRoot() {
  std::error_code error;
  // Both checks must pass: a /dev/shm that exists but is not writable falls back to the usual
  // root.
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return TempRoot();
}

TTempFolder::TTempFolder(std::string_view prefix) : TTempFolder(prefix, TempRoot()) {}

TTempFolder::TTempFolder(std::string_view prefix, const std::filesystem::path& parent) {
  std::string pattern = (parent / std::string(prefix)).string() + "-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = buffer.data();
}

TTempFolder::~TTempFolder() {
  namespace fs = std::filesystem;
  // Uses the error_code overloads, which report failures in ignored instead of throwing.
  std::error_code ignored;
  // Give back write permission first, so that a folder a test made read-only
  // goes too.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
    if (entry.is_directory(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& file, std::string_view contents) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Checked after the write, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void MakeFolder(const std::filesystem::path& folder) { std::filesystem::create_directories(folder); }

std::string NumberedName(std::size_t number, std::size_t count, std::string_view prefix,
                         std::string_view suffix) {
  std::string digits = std::to_string(number);
  const std::size_t width = Width(count);
  // Number 7 of count 10000 becomes "0007"; with prefix "f" and suffix ".txt" the name is
  // "f0007.txt".
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string(prefix) + digits + std::string(suffix);
}

void MakeNumberedFiles(const std::filesystem::path& folder, std::size_t count, std::string_view prefix,
                       std::string_view suffix, std::string_view contents) {
  MakeFolder(folder);
  // Plain system calls: ten thousand files take a moment, not seconds.
  for (std::size_t i = 0; i < count; ++i) {
    const std::filesystem::path file = folder / NumberedName(i, count, prefix, suffix);
    // O_TRUNC replaces the contents of a file left by an earlier call.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), file.string());
    std::string_view rest = contents;
    // Loops because write may take fewer bytes than asked, and EINTR retries; empty contents leave
    // an empty file.
    while (!rest.empty()) {
      const ssize_t written = ::write(fd, rest.data(), rest.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        // Saved before close, which may change errno.
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), file.string());
      }
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(fd);
  }
}

void MakeNumberedFolders(const std::filesystem::path& folder, std::size_t count, std::string_view prefix) {
  MakeFolder(folder);
  for (std::size_t i = 0; i < count; ++i) {
    const std::filesystem::path sub = folder / NumberedName(i, count, prefix);
    // An existing entry with that name is accepted, so the call can be repeated on the same
    // folder.
    if (::mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) {
      throw std::system_error(errno, std::generic_category(), sub.string());
    }
  }
}

}  // namespace drelm::testing

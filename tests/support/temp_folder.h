#pragma once
// A temporary folder for one test, removed with everything in it when the
// object goes, plus small helpers that fill folders with files.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace drelm::testing {

class TTempFolder {
 public:
  // Made under $TMPDIR (or /tmp) with a unique name starting with the prefix;
  // removed with its contents, read-only folders included.
  explicit TTempFolder(std::string_view prefix = "drelm-test");
  // The same under `parent`.
  TTempFolder(std::string_view prefix, const std::filesystem::path& parent);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

// A parent for folders that thousands of saves go to, each synced to disk:
// the memory file system (/dev/shm) where there is one, where a sync costs
// nothing, else the usual temporary folder.
std::filesystem::path MemoryTempRoot();

// Writes the bytes to the file, replacing it; makes missing parent folders.
void WriteFile(const std::filesystem::path& file, std::string_view contents);
// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Makes the folder and any missing parents.
void MakeFolder(const std::filesystem::path& folder);
// Makes `count` files in the folder named prefix + number + suffix, the
// numbers zero-padded to one width so that name order is number order
// (count 10000: "f0000.txt" to "f9999.txt"). Each file holds `contents`.
void MakeNumberedFiles(const std::filesystem::path& folder, std::size_t count,
                       std::string_view prefix = "file", std::string_view suffix = ".txt",
                       std::string_view contents = {});
// The same for folders.
void MakeNumberedFolders(const std::filesystem::path& folder, std::size_t count,
                         std::string_view prefix = "folder");
// A name as MakeNumberedFiles gives it.
std::string NumberedName(std::size_t number, std::size_t count, std::string_view prefix,
                         std::string_view suffix = {});

}  // namespace drelm::testing

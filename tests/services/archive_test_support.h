#pragma once
// Helpers for the archive viewer's tests: little-endian byte building, the
// entries an examination reports, and where the real fixture archives lie.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/archive_viewer.h"
#include "tests/support/temp_folder.h"

namespace drelm::services::archive_test {

// Appends little-endian fields to a byte string.
class TBytes {
 public:
  TBytes& U8(unsigned value) {
    bytes_.push_back(static_cast<char>(value & 0xFF));
    return *this;
  }
  TBytes& U16(unsigned value) { return U8(value).U8(value >> 8); }
  TBytes& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  TBytes& U64(std::uint64_t value) {
    return U32(static_cast<std::uint32_t>(value)).U32(static_cast<std::uint32_t>(value >> 32));
  }
  TBytes& Text(std::string_view text) {
    bytes_.append(text);
    return *this;
  }
  TBytes& Fill(std::size_t count, char value = 'x') {
    bytes_.append(count, value);
    return *this;
  }
  std::size_t Size() const { return bytes_.size(); }
  const std::string& Str() const { return bytes_; }

 private:
  std::string bytes_;
};

struct TResult {
  bool Returned = false;
  TArchiveInfo Info;
  std::vector<TFileInfo> Entries;
};

// Examines `path` and collects every reported entry.
inline TResult ExamineFile(const std::filesystem::path& path) {
  TArchiveViewer viewer;
  TResult result;
  viewer.Filename = path.string();
  viewer.OnFileInfo = [&](TArchiveViewer&, const TFileInfo& info) { result.Entries.push_back(info); };
  result.Returned = viewer.Examine();
  result.Info = viewer.ArchiveInfo();
  return result;
}

// Writes the bytes to a file of its own and examines it.
inline TResult ExamineBytes(std::string_view bytes) {
  testing::TTempFolder folder("drelm-archive");
  testing::WriteFile(folder / "archive", bytes);
  return ExamineFile(folder / "archive");
}

// The folder of real archives: $DRELM_ARCHIVE_FIXTURES, else the place beside
// the source tree. Empty when it does not exist.
inline std::filesystem::path FixtureFolder() {
  const char* given = std::getenv("DRELM_ARCHIVE_FIXTURES");
  std::filesystem::path folder = given && *given ? given : DRELM_ARCHIVE_FIXTURES_DEFAULT;
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

}  // namespace drelm::services::archive_test

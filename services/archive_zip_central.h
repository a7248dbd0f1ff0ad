#pragma once
// The central directory of a ZIP archive, read from its end: for every local
// header it lists, the sizes and where the next header starts. The ZIP walk
// uses it for entries whose local header does not carry the sizes (a data
// descriptor follows the data, or ZIP64 keeps them in an extra field) and to
// step over anything between entries.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/archive_file_reader.h"

namespace drelm::services {

struct TZipCentralEntry {
  std::uint64_t LocalOffset = 0;
  std::uint64_t CompressedSize = 0;
  std::uint64_t UncompressedSize = 0;
};

class TZipCentralDirectory {
 public:
  // Reads the end record (also the ZIP64 one) and every central header.
  // Nothing when the archive has no readable, consistent central directory;
  // faults are never thrown from here.
  static std::optional<TZipCentralDirectory> Read(TArchiveFileReader& file);

  // The entry whose local header starts at `offset`, or null.
  const TZipCentralEntry* Find(std::uint64_t offset) const;
  // Where the header after the local header at `offset` starts: the next
  // local header the directory lists, else the directory itself.
  std::uint64_t NextHeaderAfter(std::uint64_t offset) const;

 private:
  std::vector<TZipCentralEntry> entries_;  // by LocalOffset, no duplicates
  std::uint64_t directoryStart_ = 0;
};

// Reads the ZIP64 extended information (tag 0x0001) of an extra field:
// the fields whose 32-bit value is 0xFFFFFFFF, in the order uncompressed size,
// compressed size, local header offset. Fields it does not hold stay as given.
void ReadZip64Extra(std::string_view extra, std::uint64_t& uncompressed, std::uint64_t& compressed,
                    std::uint64_t& offset);

}  // namespace drelm::services

/*
 * Read finds the end record by scanning the file's tail backwards, follows the ZIP64 locator when
 * the 32-bit fields are full, and checks that the directory lies before that record. It then
 * parses each central header into a local offset and two sizes, and lets ReadZip64Extra replace
 * values stored as 0xFFFFFFFF. It keeps only entries whose local header lies before the directory,
 * sorted by offset without duplicates, which Find and NextHeaderAfter binary-search. Reader faults
 * are caught and give an empty result.
 */
#include "services/archive_zip_central.h"

#include <algorithm>

namespace drelm::services {

namespace {

constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kEndRecord = 0x06054B50;
constexpr std::uint32_t kZip64EndRecord = 0x06064B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::uint32_t kFull32 = 0xFFFFFFFF;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

struct TEndRecord {
  std::uint64_t Position = 0;  // of the first record of the archive's end (ZIP64 one if present)
  std::uint64_t DirectoryStart = 0;
  std::uint64_t DirectorySize = 0;
};

// Finds the end-of-central-directory record: the last one whose comment runs
// exactly to the end of the file, searched within the largest comment's reach.
std::optional<TEndRecord> FindEndRecord(TArchiveFileReader& file) {
  const std::uint64_t length = file.Length();
  if (length < kEndRecordSize) return std::nullopt;
  // The record is 22 bytes plus a comment of at most 65535, so at most 65557 tail bytes are
  // searched; a 1000-byte file is read whole from offset 0.
  const std::uint64_t span = std::min<std::uint64_t>(length, kEndRecordSize + kMaxCommentSize);
  std::vector<unsigned char> tail(static_cast<std::size_t>(span));
  const std::uint64_t tailStart = length - span;
  if (file.ReadSomeAt(tailStart, tail.data(), tail.size()) != tail.size()) return std::nullopt;
  // Starts at the last position where a whole record fits, 978 for a 1000-byte tail, and moves
  // toward the start, so the match nearest the file's end is the one used.
  for (std::size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
    const unsigned char* p = tail.data() + at;
    if (Le32(p) != kEndRecord) continue;
    // The comment length at offset 20 must end the record exactly at the file's end: at 970 a
    // comment of 8 gives 970 + 22 + 8 = 1000.
    if (at + kEndRecordSize + Le16(p + 20) != tail.size()) continue;
    TEndRecord end;
    end.Position = tailStart + at;
    end.DirectorySize = Le32(p + 12);
    end.DirectoryStart = Le32(p + 16);
    // A 32-bit field holding 0xFFFFFFFF means the real value is in the ZIP64 record.
    if (end.DirectoryStart != kFull32 && end.DirectorySize != kFull32) return end;
    // ZIP64: the locator stands right before the end record.
    if (end.Position < 20) return std::nullopt;
    unsigned char locator[20];
    if (file.ReadSomeAt(end.Position - 20, locator, 20) != 20 || Le32(locator) != kZip64Locator)
      return std::nullopt;
    // Bytes 8 to 15 of the locator hold the ZIP64 record's 64-bit offset.
    const std::uint64_t recordAt =
        static_cast<std::uint64_t>(Le32(locator + 8)) | static_cast<std::uint64_t>(Le32(locator + 12)) << 32;
    unsigned char record[56];
    if (recordAt > end.Position || file.ReadSomeAt(recordAt, record, 56) != 56 ||
        Le32(record) != kZip64EndRecord)
      return std::nullopt;
    // Position moves to the ZIP64 record, so Read checks that the directory ends before it.
    end.Position = recordAt;
    end.DirectorySize =
        static_cast<std::uint64_t>(Le32(record + 40)) | static_cast<std::uint64_t>(Le32(record + 44)) << 32;
    end.DirectoryStart =
        static_cast<std::uint64_t>(Le32(record + 48)) | static_cast<std::uint64_t>(Le32(record + 52)) << 32;
    return end;
  }
  return std::nullopt;
}

}  // namespace

void ReadZip64Extra(std::string_view extra, std::uint64_t& uncompressed, std::uint64_t& compressed,
                    std::uint64_t& offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
  std::size_t at = 0;
  while (at + 4 <= extra.size()) {
    const std::uint16_t tag = Le16(p + at);
    const std::size_t size = Le16(p + at + 2);
    at += 4;
    // A block claiming more bytes than remain stops the parse, leaving every value as given.
    if (size > extra.size() - at) return;
    if (tag == 0x0001) {
      std::size_t field = at;
      const std::size_t end = at + size;
      // Only fields equal to 0xFFFFFFFF take the next 8 bytes: if only the compressed size is
      // full, the block's first 8 bytes go to it.
      for (std::uint64_t* value : {&uncompressed, &compressed, &offset}) {
        if (*value != kFull32) continue;
        if (field + 8 > end) return;
        *value = static_cast<std::uint64_t>(Le32(p + field)) | static_cast<std::uint64_t>(Le32(p + field + 4))
                                                                   << 32;
        field += 8;
      }
      return;
    }
    at += size;
  }
}

std::optional<TZipCentralDirectory> TZipCentralDirectory::Read(TArchiveFileReader& file) {
  const std::optional<TEndRecord> end = FindEndRecord(file);
  // Start is checked against Position before the subtraction, so it cannot wrap.
  if (!end || end->DirectoryStart > end->Position || end->DirectorySize > end->Position - end->DirectoryStart)
    return std::nullopt;
  TZipCentralDirectory directory;
  directory.directoryStart_ = end->DirectoryStart;
  const std::uint64_t stop = end->DirectoryStart + end->DirectorySize;
  const std::uint64_t resume = file.Position();
  try {
    file.Seek(end->DirectoryStart);
    while (file.Position() < stop) {
      if (file.U32() != kCentralHeader) return std::nullopt;
      unsigned char fixed[42];
      // Offsets into fixed count from after the signature: sizes at 16 and 20, the three lengths
      // at 24 to 28, the local offset at 38.
      file.Read(fixed, sizeof fixed);
      TZipCentralEntry entry;
      entry.CompressedSize = Le32(fixed + 16);
      entry.UncompressedSize = Le32(fixed + 20);
      const std::size_t nameLength = Le16(fixed + 24);
      const std::size_t extraLength = Le16(fixed + 26);
      const std::size_t commentLength = Le16(fixed + 28);
      entry.LocalOffset = Le32(fixed + 38);
      file.Skip(nameLength);
      const std::string extra = file.Bytes(extraLength);
      file.Skip(commentLength);
      ReadZip64Extra(extra, entry.UncompressedSize, entry.CompressedSize, entry.LocalOffset);
      if (file.Position() > stop) return std::nullopt;
      // Entries at or past the directory start are dropped, so NextHeaderAfter never returns a
      // position beyond directoryStart_.
      if (entry.LocalOffset < end->DirectoryStart) directory.entries_.push_back(entry);
    }
  } catch (const EArchiveFault&) {
    file.Seek(resume);
    return std::nullopt;
  }
  file.Seek(resume);
  std::sort(
      directory.entries_.begin(), directory.entries_.end(),
      [](const TZipCentralEntry& a, const TZipCentralEntry& b) { return a.LocalOffset < b.LocalOffset; });
  // Only one entry per local offset is kept.
  directory.entries_.erase(std::unique(directory.entries_.begin(), directory.entries_.end(),
                                       [](const TZipCentralEntry& a, const TZipCentralEntry& b) {
                                         return a.LocalOffset == b.LocalOffset;
                                       }),
                           directory.entries_.end());
  return directory;
}

const TZipCentralEntry* TZipCentralDirectory::Find(std::uint64_t offset) const {
  const auto it =
      std::lower_bound(entries_.begin(), entries_.end(), offset,
                       [](const TZipCentralEntry& e, std::uint64_t o) { return e.LocalOffset < o; });
  return it != entries_.end() && it->LocalOffset == offset ? &*it : nullptr;
}

std::uint64_t TZipCentralDirectory::NextHeaderAfter(std::uint64_t offset) const {
  const auto it =
      std::upper_bound(entries_.begin(), entries_.end(), offset,
                       [](std::uint64_t o, const TZipCentralEntry& e) { return o < e.LocalOffset; });
  // With entries at 0, 120 and 480 and the directory at 900, an offset of 120 gives 480 and 480
  // gives 900.
  return it != entries_.end() ? it->LocalOffset : directoryStart_;
}

}  // namespace drelm::services

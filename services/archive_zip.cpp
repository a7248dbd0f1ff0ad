// The ZIP walk: local headers in file order, then the central directory and
// its end record.
#include <optional>

#include "services/archive_walk.h"
#include "services/archive_zip_central.h"

namespace drelm::services {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kEndRecord = 0x06054B50;
constexpr std::uint32_t kZip64EndRecord = 0x06064B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::uint32_t kFull32 = 0xFFFFFFFF;
constexpr std::uint16_t kEncrypted = 0x0001;
constexpr std::uint16_t kDataDescriptor = 0x0008;

// One local header and what follows it up to the next header; reports it.
void WalkLocalEntry(TArchiveWalk& walk, std::uint64_t headerStart,
                    const std::optional<TZipCentralDirectory>& central) {
  TArchiveFileReader& file = walk.File;
  const std::uint16_t versionNeeded = file.U16();
  const std::uint16_t flags = file.U16();
  file.Skip(2 + 2 + 2 + 4);  // method, time, date, CRC
  std::uint64_t compressed = file.U32();
  std::uint64_t uncompressed = file.U32();
  const std::size_t nameLength = file.U16();
  const std::size_t extraLength = file.U16();

  TFileInfo& entry = walk.Entry;
  entry.Filename = file.Bytes(nameLength);
  entry.IsDirectory = false;
  entry.Flags = (flags & kEncrypted) ? kFileEncrypted : 0;
  entry.ExtractVersion = static_cast<std::uint8_t>(versionNeeded & 0xFF);
  entry.HostOS = "unknown";

  const std::uint64_t extraStart = file.Position();
  if (compressed == kFull32 || uncompressed == kFull32) {
    // ZIP64 keeps the real sizes in the extra field.
    std::uint64_t unusedOffset = 0;
    ReadZip64Extra(file.Bytes(extraLength), uncompressed, compressed, unusedOffset);
  }

  // Sizes that the local header does not carry (a data descriptor follows
  // the data) come from the central directory, which also says where the
  // next header starts, whatever lies between.
  const TZipCentralEntry* listed = central ? central->Find(headerStart) : nullptr;
  if (listed && ((flags & kDataDescriptor) || uncompressed == kFull32))
    uncompressed = listed->UncompressedSize;
  entry.Size = static_cast<std::int64_t>(uncompressed & 0x7FFFFFFFFFFFFFFF);

  if (listed) {
    file.Seek(central->NextHeaderAfter(headerStart));
  } else {
    file.Seek(extraStart);
    file.Skip(extraLength);
    file.Skip(compressed);
  }
  walk.Report(entry);
}

}  // namespace

void WalkZip(TArchiveWalk& walk) {
  TArchiveFileReader& file = walk.File;
  file.Seek(0);
  if (file.U32() != kLocalHeader) ArchiveFault(aeNotAnArchive);
  walk.Info.Kind = TArchiveKind::Zip;
  const std::optional<TZipCentralDirectory> central = TZipCentralDirectory::Read(file);
  file.Seek(0);

  for (;;) {
    const std::uint64_t headerStart = file.Position();
    switch (file.U32()) {
      case kLocalHeader:
        WalkLocalEntry(walk, headerStart, central);
        break;
      case kCentralHeader: {
        file.Skip(24);  // up to the three lengths
        const std::uint64_t name = file.U16(), extra = file.U16(), comment = file.U16();
        file.Skip(12);  // disk, attributes, local header offset
        file.Skip(name + extra + comment);
        break;
      }
      case kZip64EndRecord:
        file.Skip(file.U64());
        break;
      case kZip64Locator:
        file.Skip(16);
        break;
      case kEndRecord: {
        file.Skip(16);
        file.Skip(file.U16());  // the archive comment
        walk.Info.Error = aeOK;
        return;
      }
      default:
        ArchiveFault(aeCorrupted);
    }
  }
}

}  // namespace drelm::services

// The RAR walk (RAR 1.5 to 4 block format): the marker block, the archive
// header, then block after block. RAR 5 archives carry another marker and are
// not taken for this format.
#include <algorithm>
#include <cstring>

#include "services/archive_walk.h"

namespace drelm::services {

namespace {

constexpr unsigned char kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

constexpr std::uint8_t kArchiveHeader = 0x73;
constexpr std::uint8_t kFileHeader = 0x74;
constexpr std::uint8_t kFirstKnownType = 0x72;  // marker
constexpr std::uint8_t kLastOldType = 0x79;     // old authenticity block
constexpr std::uint8_t kServiceHeader = 0x7A;   // comments, recovery record, ... of RAR 3 and later
constexpr std::uint8_t kEndOfArchive = 0x7B;

constexpr std::uint16_t kLongBlock = 0x8000;         // an added size follows the header
constexpr std::uint16_t kHeadersEncrypted = 0x0080;  // archive header: every later header is encrypted
constexpr std::uint16_t kLargeFile = 0x0100;         // file header: high 32 bits of both sizes follow

constexpr std::size_t kBlockHeaderSize = 7;

struct TBlock {
  std::uint64_t Start = 0;
  std::uint8_t Type = 0;
  std::uint16_t Flags = 0;
  std::uint16_t HeaderSize = 0;
  std::uint64_t AddedSize = 0;
  // Saturated far beyond any file, so that a huge added size cannot wrap
  // around to an earlier position.
  std::uint64_t End() const { return Start + HeaderSize + std::min<std::uint64_t>(AddedSize, 1ull << 62); }
};

TBlock ReadBlockHeader(TArchiveFileReader& file) {
  TBlock block;
  block.Start = file.Position();
  file.Skip(2);  // header CRC
  block.Type = file.U8();
  block.Flags = file.U16();
  block.HeaderSize = file.U16();
  if (block.Flags & kLongBlock) block.AddedSize = file.U32();
  // A header shorter than its own fixed part would never move the walk on.
  if (block.HeaderSize < kBlockHeaderSize) ArchiveFault(aeCorrupted);
  return block;
}

void ReportFile(TArchiveWalk& walk, TBlock& block) {
  TArchiveFileReader& file = walk.File;
  std::uint64_t size = file.U32();
  const std::uint8_t host = file.U8();
  file.Skip(4 + 4);  // file CRC, file time
  const std::uint8_t versionNeeded = file.U8();
  file.Skip(1);  // method
  const std::size_t nameLength = file.U16();
  const std::uint32_t attributes = file.U32();
  if (block.Flags & kLargeFile) {
    block.AddedSize |= static_cast<std::uint64_t>(file.U32()) << 32;
    size |= static_cast<std::uint64_t>(file.U32()) << 32;
  }
  TFileInfo& entry = walk.Entry;
  entry.Filename = file.Bytes(nameLength);
  // The fields above belong to the header; a header that claims to be
  // shorter is damaged.
  if (file.Position() > block.Start + block.HeaderSize) ArchiveFault(aeCorrupted);
  entry.Size = static_cast<std::int64_t>(size & 0x7FFFFFFFFFFFFFFF);
  entry.IsDirectory = IsDirectoryAttribute(attributes, host);
  entry.Flags = 0;
  if (block.Flags & (0x0001 | 0x0002)) entry.Flags |= kFileSplit;
  if (block.Flags & 0x0004) entry.Flags |= kFileEncrypted;
  entry.ExtractVersion = versionNeeded;
  entry.HostOS = HostOSName(host, "Unknown");
  walk.Report(entry);
}

}  // namespace

void WalkRar(TArchiveWalk& walk) {
  TArchiveFileReader& file = walk.File;
  file.Seek(0);
  unsigned char marker[sizeof kMarker];
  file.Read(marker, sizeof marker);
  if (std::memcmp(marker, kMarker, sizeof marker) != 0) ArchiveFault(aeNotAnArchive);
  walk.Info.Kind = TArchiveKind::Rar;

  TBlock block = ReadBlockHeader(file);
  if (block.Type != kArchiveHeader) ArchiveFault(aeCorrupted);
  std::uint8_t flags = 0;
  if (block.Flags & 0x0001) flags |= kArchiveMultiVolume;
  if (block.Flags & 0x0002) flags |= kArchiveComment;
  if (block.Flags & 0x0004) flags |= kArchiveLocked;
  if (block.Flags & 0x0008) flags |= kArchiveSolid;
  if (block.Flags & 0x0020) flags |= kArchiveAuthenticity;
  walk.Info.Flags = flags;
  // Encrypted headers cannot be read without the password: what follows is
  // no block structure to walk, and nothing is listed.
  if (block.Flags & kHeadersEncrypted) {
    walk.Info.Error = aeOK;
    return;
  }

  while (block.End() != file.Length()) {
    file.Seek(block.End());
    block = ReadBlockHeader(file);
    if (block.Type == kFileHeader) {
      ReportFile(walk, block);
    } else if (block.Type == kEndOfArchive) {
      break;  // nothing after the end block belongs to the archive
    } else if (block.Type < kFirstKnownType || (block.Type > kLastOldType && block.Type != kServiceHeader)) {
      ArchiveFault(aeCorrupted);
    }
  }
  walk.Info.Error = aeOK;
}

}  // namespace drelm::services

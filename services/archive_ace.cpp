// The ACE walk: the archive header, then file headers and recovery records up
// to the end of the file. The walk follows the fields; the header size is not
// used.
#include "services/archive_walk.h"

namespace drelm::services {

namespace {

constexpr std::uint8_t kFileHeader = 1;
constexpr std::uint8_t kRecoveryRecord = 2;
constexpr std::uint16_t kComment = 0x0002;

struct TCommonPart {
  std::uint8_t Type = 0;
  std::uint16_t Flags = 0;
};

TCommonPart ReadCommonPart(TArchiveFileReader& file) {
  TCommonPart common;
  file.Skip(2 + 2);  // CRC, header size
  common.Type = file.U8();
  common.Flags = file.U16();
  return common;
}

}  // namespace

void WalkAce(TArchiveWalk& walk) {
  TArchiveFileReader& file = walk.File;
  file.Seek(0);
  const TCommonPart archive = ReadCommonPart(file);
  walk.Info.Kind = TArchiveKind::Ace;
  std::uint8_t flags = 0;
  if (archive.Flags & 0x0800) flags |= kArchiveMultiVolume;
  if (archive.Flags & kComment) flags |= kArchiveComment;
  if (archive.Flags & 0x4000) flags |= kArchiveLocked;
  if (archive.Flags & 0x8000) flags |= kArchiveSolid;
  if (archive.Flags & 0x1000) flags |= kArchiveAuthenticity;
  walk.Info.Flags = flags;

  file.Skip(9);  // signature, version to extract, version made by
  TFileInfo& entry = walk.Entry;
  const std::uint8_t host = file.U8();
  entry.HostOS = HostOSName(host, "unknown");
  entry.ExtractVersion = 0;
  file.Skip(13);  // volume number, creation time, reserved
  if (flags & kArchiveAuthenticity) file.Skip(file.U8());
  if (flags & kArchiveComment) file.Skip(file.U16());

  while (file.Position() != file.Length()) {
    if (file.Position() > file.Length()) ArchiveFault(aeTruncated);
    entry.Flags = 0;
    const TCommonPart header = ReadCommonPart(file);
    if (header.Flags & 0x4000) entry.Flags |= kFileEncrypted;
    if (header.Flags & 0x1000) entry.Flags |= kFileSplit;
    if (header.Type == kFileHeader) {
      const std::uint64_t packed = file.U32();
      entry.Size = file.U32();
      file.Skip(4);  // file time
      entry.IsDirectory = IsDirectoryAttribute(file.U32(), host);
      file.Skip(10);  // CRC, technical information, reserved
      entry.Filename = file.Bytes(file.U16());
      if (header.Flags & kComment) file.Skip(file.U16());
      if (packed > file.Remaining()) ArchiveFault(aeTruncated);
      file.Skip(packed);
      walk.Report(entry);
    } else if (header.Type == kRecoveryRecord) {
      // The stored value and 23 are added in 16 bits, as the format does.
      file.Skip(static_cast<std::uint16_t>(file.U16() + 23));
    } else {
      ArchiveFault(aeCorrupted);
    }
  }
  walk.Info.Error = aeOK;
}

}  // namespace drelm::services

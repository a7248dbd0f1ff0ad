#pragma once
// TArchiveViewer: tells whether a local file is a ZIP, RAR or ACE archive and
// walks its headers, reporting every stored file through OnFileInfo and
// leaving a summary in ArchiveInfo. Nothing is decompressed; data areas are
// skipped by repositioning the file.
//
// Threads: single-threaded. Examine runs in the caller's thread and raises
// OnFileInfo in it, synchronously.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace drelm::services {

enum class TArchiveKind : std::uint8_t { Zip = 0, Rar = 1, Ace = 2, None = 3 };

// Values of TArchiveInfo::Error, also the index into ArchiveErrorText.
enum TArchiveError : std::uint8_t { aeOK = 0, aeNotAnArchive = 1, aeCorrupted = 2, aeTruncated = 3 };

// Bits of TFileInfo::Flags.
inline constexpr std::uint8_t kFileSplit = 1;  // continues from or into another volume
inline constexpr std::uint8_t kFileEncrypted = 2;

// Bits of TArchiveInfo::Flags.
inline constexpr std::uint8_t kArchiveMultiVolume = 1;
inline constexpr std::uint8_t kArchiveComment = 2;
inline constexpr std::uint8_t kArchiveLocked = 4;
inline constexpr std::uint8_t kArchiveSolid = 8;
inline constexpr std::uint8_t kArchiveAuthenticity = 16;

// One stored file, as handed to OnFileInfo.
struct TFileInfo {
  bool IsDirectory = false;         // attribute bit 0x10 (RAR, ACE); always false for ZIP
  std::string Filename;             // the bytes of the header's name field, unconverted
  std::int64_t Size = 0;            // unpacked size in bytes
  std::uint8_t Flags = 0;           // kFileSplit, kFileEncrypted
  std::string HostOS;               // "DOS", "OS/2", "WIN", "UNIX", else "Unknown" (RAR) or "unknown"
  std::uint8_t ExtractVersion = 0;  // version needed to extract as stored; 0 for ACE
};

// The summary of the last examination.
struct TArchiveInfo {
  TArchiveKind Kind = TArchiveKind::None;
  std::string Filename;  // the viewer's Filename when the examination started
  std::uint8_t Error = aeNotAnArchive;
  std::uint8_t Flags = 0;  // kArchive... bits
  std::int64_t Size = 0;   // length of the file in bytes
};

// "OK", "not an archive", "corrupted", "truncated"; empty for any other value.
std::string_view ArchiveErrorText(std::uint8_t error);

class TArchiveViewer;
using TFileInfoEvent = std::function<void(TArchiveViewer& sender, const TFileInfo& info)>;

class TArchiveViewer {
 public:
  // Path of the local file to examine.
  std::string Filename;
  // Called for every file entry, in file order; the record is valid only
  // during the call. A handler that throws stops the walk (Examine: false).
  TFileInfoEvent OnFileInfo;

  // Examines Filename. True when the file is missing, empty, not one of the
  // three formats, or was walked to its end without fault; false when it
  // could not be opened or a walk stopped at a fault (ArchiveInfo().Error
  // says which).
  bool Examine();

  const TArchiveInfo& ArchiveInfo() const { return info_; }

 private:
  TArchiveInfo info_;
};

}  // namespace drelm::services

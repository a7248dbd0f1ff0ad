#pragma once
// A small archive library with the calls of the classic unrar library: open,
// read the next header, skip or unpack the entry, close, with a data callback,
// a volume callback and a password. It reads through libarchive, so a RAR
// archive (versions 1.5 to 5) works, and so do ZIP, 7-Zip, tar and cpio, plain
// or compressed.
//
// Unpacking writes only below the destination folder: an entry named with
// "..", an absolute name, a name reached through a symbolic link, a link that
// leads outside the folder, a device or a pipe is refused with code
// kRarCreateError and reported through the refusal callback, never written.
//
// One archive handle is used by one thread at a time; the callbacks run in
// that thread, inside the calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace drelm::setup {

// Result codes, as the classic library numbers them.
enum : int {
  kRarSuccess = 0,
  kRarEndArchive = 10,
  kRarNoMemory = 11,
  kRarBadData = 12,
  kRarBadArchive = 13,
  kRarUnknownFormat = 14,
  kRarOpenError = 15,
  kRarCreateError = 16,
  kRarCloseError = 17,
  kRarReadError = 18,
  kRarWriteError = 19,
  kRarSmallBuffer = 20,
  // Our own: the data callback asked to stop; the partial file was removed.
  kRarAborted = 255,
};

enum : int { kRarOpenList = 0, kRarOpenExtract = 1 };
enum : int { kRarSkip = 0, kRarTest = 1, kRarExtract = 2 };
// Header flag: the entry's data is encrypted. Attribute: the entry is a folder.
inline constexpr unsigned kRarFlagEncrypted = 0x04;
inline constexpr unsigned kRarAttrDirectory = 0x10;
inline constexpr unsigned kRarAttrArchive = 0x20;
// Volume callback modes.
enum : int { kRarVolumeAsk = 0, kRarVolumeNotify = 1 };

struct TRAROpenArchiveData {
  std::string ArcName;
  int OpenMode = kRarOpenList;
  int OpenResult = kRarSuccess;
  int CmtState = 0;  // 1 when a comment was read (never: libarchive does not offer RAR comments)
  std::string CmtBuf;
};

enum class TRarEntryKind { File, Directory, SymbolicLink, HardLink, Other };

struct RARHeaderData {
  std::string FileName;  // as stored, with "/" separators
  unsigned Flags = 0;
  std::int64_t UnpSize = 0;  // never negative
  unsigned FileAttr = 0;
  TRarEntryKind Kind = TRarEntryKind::File;
  std::string LinkTarget;  // of a symbolic or hard link
  int CmtState = 0;
  std::string CmtBuf;
};

// Called with each unpacked block; a negative result stops the entry.
using TRarDataCallback = std::function<int(const char* block, int size)>;
// Called with each further volume of a multi-volume archive when it is opened.
using TRarVolumeCallback = std::function<int(const std::string& volume, int mode)>;
// Told about every entry that is refused, with the reason.
using TRarRefusalCallback = std::function<void(const std::string& name, const std::string& why)>;

class TRarArchive;
struct TRarArchiveDeleter {
  void operator()(TRarArchive* archive) const;
};
using TRarHandle = std::unique_ptr<TRarArchive, TRarArchiveDeleter>;

// Opens the archive; OpenResult tells how it went. A volume named
// "NAME.partN.rar" brings the following volumes along. The handle is null
// when OpenResult is not kRarSuccess.
TRarHandle RAROpenArchive(TRAROpenArchiveData& data, const TRarVolumeCallback& volumes = {});
// kRarSuccess with `header` filled for the next entry, kRarEndArchive at the
// end, or an error code.
int RARReadHeader(TRarArchive& archive, RARHeaderData& header);
// Skips (kRarSkip, kRarTest) or unpacks (kRarExtract) the entry read last.
// `destination` is the folder it goes below; unpacking needs one.
int RARProcessFile(TRarArchive& archive, int operation, const std::string& destination);
void RARSetPassword(TRarArchive& archive, const std::string& password);
void RARSetProcessDataProc(TRarArchive& archive, TRarDataCallback callback);
void RARSetRefusalProc(TRarArchive& archive, TRarRefusalCallback callback);
void RARCloseArchive(TRarHandle& archive);

}  // namespace drelm::setup

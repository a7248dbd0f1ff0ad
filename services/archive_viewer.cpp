/*
 * Examine decides whether a regular, non-empty file is a RAR, ZIP or ACE archive from its first 14
 * bytes and runs the matching walk. The walk fills the summary and reports each entry through a
 * callback that forwards it to OnFileInfo. An EArchiveFault from the walk sets the summary's
 * Error, any other exception leaves Error unchanged, and both make Examine return false. TOpenFile
 * closes the descriptor on every return path, and the helpers below give the walks their error
 * texts, host names and directory test.
 */
#include "services/archive_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "services/archive_file_reader.h"
#include "services/archive_walk.h"

namespace drelm::services {

namespace {

constexpr unsigned char kRarMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr unsigned char kZipLocalHeader[4] = {'P', 'K', 0x03, 0x04};
constexpr unsigned char kAceSignature[7] = {'*', '*', 'A', 'C', 'E', '*', '*'};

// Closes the descriptor when the examination ends, however it ends.
class TOpenFile {
 public:
  explicit TOpenFile(int fd) : fd_(fd) {}
  ~TOpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string_view ArchiveErrorText(std::uint8_t error) {
  static constexpr std::array<std::string_view, 4> kTexts = {"OK", "not an archive", "corrupted",
                                                             "truncated"};
  // Any value past the table, such as 4, yields an empty view.
  return error < kTexts.size() ? kTexts[error] : std::string_view();
}

std::string_view HostOSName(std::uint8_t host, std::string_view unknown) {
  static constexpr std::array<std::string_view, 4> kNames = {"DOS", "OS/2", "WIN", "UNIX"};
  return host < kNames.size() ? kNames[host] : unknown;
}

bool IsDirectoryAttribute(std::uint32_t attributes, std::uint8_t host) {
  constexpr std::uint8_t kUnixHost = 3;
  // The file-type bits must equal the directory type: mode 040755 is 0x41ED, and 0x41ED & 0xF000
  // gives 0x4000.
  if (host == kUnixHost) return (attributes & 0xF000) == 0x4000;
  return (attributes & 0x10) != 0;
}

bool TArchiveViewer::Examine() {
  // Resetting first means the early true returns below leave Error at aeNotAnArchive and Kind at
  // None.
  info_ = TArchiveInfo{};
  info_.Filename = Filename;

  // A missing path, or one that names a folder, is no file to examine.
  struct stat status {};
  if (Filename.empty() || stat(Filename.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return true;

  // Non-blocking, so that a FIFO or device cannot hang the open; only
  // regular files are read.
  TOpenFile file(open(Filename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.Get() < 0) return false;
  if (fstat(file.Get(), &status) != 0) return false;
  if (!S_ISREG(status.st_mode)) return true;
  info_.Size = status.st_size;
  if (status.st_size <= 0) return true;

  TArchiveFileReader reader(file.Get(), static_cast<std::uint64_t>(status.st_size));
  unsigned char head[14] = {};
  // A file shorter than 14 bytes gives fewer bytes in got, which the checks below test before
  // comparing.
  const std::size_t got = reader.ReadSomeAt(0, head, sizeof head);

  void (*walkFormat)(TArchiveWalk&) = nullptr;
  if (got >= 7 && std::memcmp(head, kRarMarker, 7) == 0) {
    walkFormat = WalkRar;
  } else if (got >= 4 && std::memcmp(head, kZipLocalHeader, 4) == 0) {
    walkFormat = WalkZip;
  } else if (got >= 14 && std::memcmp(head + 7, kAceSignature, 7) == 0) {
    walkFormat = WalkAce;
  } else {
    return true;  // not an archive
  }

  TArchiveWalk walk{reader,
                    info_,
                    [this](const TFileInfo& entry) {
                      if (OnFileInfo) OnFileInfo(*this, entry);
                    },
                    {}};
  try {
    walkFormat(walk);
    return true;
  } catch (const EArchiveFault& fault) {
    info_.Error = fault.Error;
  } catch (...) {
    // A failing OnFileInfo handler stops the walk; Error keeps its value.
  }
  return false;
}

}  // namespace drelm::services

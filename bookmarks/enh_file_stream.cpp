/*
 * Reads and writes the client's data files through a C stdio FILE, with the typed fields built on
 * the Read and Write block calls. The two open modes use the named file directly. Create instead
 * makes a temporary file beside it, which Close hands to PutInPlace to flush, sync, close and
 * rename, while FailSave and the destructor remove it on failure. Every save step first asks
 * Injected, so a test hook can fail it with errno set as a full disk sets it.
 */
#include "bookmarks/enh_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace drelm::bookmarks {

namespace {

// Used both to scramble and to unscramble, since XOR with the same key undoes itself.
constexpr std::uint8_t kKey[4] = {0x5A, 0x1E, 0x93, 0x6C};

// Strings are read in pieces, so that a length field that claims more than
// the file holds fails with "eof" before it can make us allocate it.
constexpr std::size_t kStringPiece = std::size_t{64} * 1024;

// Reads errno, so callers that clean up first save errno and restore it before building the
// message.
std::string Reason() { return std::strerror(errno); }

}  // namespace

std::string ScrambleText(std::string_view text) {
  std::string result(text);
  // Byte k uses key index k % 4: the first byte takes kKey[1], the fourth kKey[0], and the fifth
  // kKey[1] again.
  for (std::size_t k = 1; k <= result.size(); ++k)
    result[k - 1] = static_cast<char>(result[k - 1] ^ kKey[k % 4]);
  return result;
}

TEnhFileStream::TEnhFileStream(const std::string& fileName, TFileMode mode, TSaveFault fault)
    : name_(fileName), fault_(std::move(fault)) {
  if (mode == TFileMode::Create) {
    CreateTemporary();
    return;
  }
  file_ = std::fopen(fileName.c_str(), mode == TFileMode::OpenRead ? "rb" : "r+b");
  if (file_ == nullptr) throw EStreamError("Cannot open file \"" + fileName + "\". " + Reason());
}

// The files hold passwords (scrambled, not encrypted): the temporary file is
// readable by its owner alone from the moment it exists, whatever the umask.
// It lies beside the file it replaces, so that the rename stays on one file
// system and is atomic.
void TEnhFileStream::CreateTemporary() {
  std::string pattern = name_ + ".XXXXXX";
  // mkostemp rewrites the X's of pattern in place, so pattern then holds the temporary file's real
  // name. An injected fault gives -1 with errno set to ENOSPC.
  const int fd = Injected(TSaveStep::CreateTemporary) ? -1 : ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw EStreamError("Cannot create file \"" + name_ + "\". " + Reason());
  std::FILE* file = nullptr;
  // Permissions are set on the descriptor before any byte is written. If this or fdopen fails, the
  // descriptor is closed and the half-made file removed.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) == 0) file = ::fdopen(fd, "w+b");
  if (file == nullptr) {
    const int savedErrno = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    errno = savedErrno;
    throw EStreamError("Cannot create file \"" + name_ + "\". " + Reason());
  }
  file_ = file;
  temporary_ = std::move(pattern);
}

TEnhFileStream::~TEnhFileStream() {
  if (file_ != nullptr) std::fclose(file_);
  // Only a file still being created has temporary_ set, so this removes an unsaved temporary and
  // never a file already renamed into place.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool TEnhFileStream::Injected(TSaveStep step) {
  if (!fault_ || !fault_(step)) return false;
  errno = ENOSPC;
  return true;
}

void TEnhFileStream::FailSave() {
  const int savedErrno = errno;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  errno = savedErrno;
  throw EStreamError("Cannot write file \"" + name_ + "\". " + Reason());
}

// Flushed, on disk, closed, then renamed over the old file: a crash at any
// moment leaves either the old file or the whole new one.
void TEnhFileStream::PutInPlace() {
  // Every failure goes to FailSave, which removes the temporary; the old file stays until the
  // rename succeeds.
  if (Injected(TSaveStep::Flush) || std::fflush(file_) != 0) FailSave();
  if (Injected(TSaveStep::Sync) || ::fsync(::fileno(file_)) != 0) FailSave();
  std::FILE* file = file_;
  // Cleared before closing, so that FailSave, called afterwards, does not close the same FILE a
  // second time.
  file_ = nullptr;
  if (Injected(TSaveStep::Close)) {
    const int savedErrno = errno;
    std::fclose(file);
    errno = savedErrno;
    FailSave();
  }
  if (std::fclose(file) != 0) FailSave();
  if (Injected(TSaveStep::Rename) || std::rename(temporary_.c_str(), name_.c_str()) != 0) FailSave();
  // Cleared right after the rename, so the destructor no longer tries to remove the temporary
  // name.
  temporary_.clear();
  // The rename itself reaches the disk with the folder.
  const std::string folder = std::filesystem::path(name_).parent_path().string();
  // A name without a folder part gives an empty parent, which is read as the current directory. A
  // failed open or fsync here is not reported, since the new file is already in place.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void TEnhFileStream::Close() {
  if (file_ == nullptr) return;
  if (!temporary_.empty()) {
    PutInPlace();
    return;
  }
  std::FILE* file = file_;
  file_ = nullptr;
  // The close runs even when the flush fails. In that case the flush's errno is restored, so the
  // message gives its reason rather than the close's.
  const bool flushed = std::fflush(file) == 0;
  const int savedErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed) errno = savedErrno;
  if (!flushed || !closed) throw EStreamError("Cannot write file \"" + name_ + "\". " + Reason());
}

std::size_t TEnhFileStream::Read(void* buffer, std::size_t count) {
  if (count == 0) return 0;
  return std::fread(buffer, 1, count, file_);
}

void TEnhFileStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  // A file being created is thrown away by the destructor after this.
  if (Injected(TSaveStep::Write) || std::fwrite(buffer, 1, count, file_) != count)
    throw EStreamError("Cannot write file \"" + name_ + "\". " + Reason());
}

std::int64_t TEnhFileStream::Position() { return ftello(file_); }

std::int64_t TEnhFileStream::Size() {
  // Restores the position afterwards: at offset 10 in a 100-byte file it returns 100 and leaves
  // the position at 10.
  const off_t here = ftello(file_);
  fseeko(file_, 0, SEEK_END);
  const off_t size = ftello(file_);
  fseeko(file_, here, SEEK_SET);
  return size;
}

void TEnhFileStream::Seek(std::int64_t position) {
  if (fseeko(file_, position, SEEK_SET) != 0)
    throw EStreamError("Cannot seek in \"" + name_ + "\". " + Reason());
}

void TEnhFileStream::ReadExactly(void* buffer, std::size_t count) {
  if (Read(buffer, count) != count) throw EStreamError(kEofText);
}

void TEnhFileStream::WriteString(std::string_view text) {
  WriteInteger(static_cast<std::int32_t>(text.size()));
  if (!text.empty()) {
    const std::string scrambled = ScrambleText(text);
    Write(scrambled.data(), scrambled.size());
  }
}

void TEnhFileStream::WriteWord(std::uint16_t value) {
  // Low byte first: 0x1234 is written as 0x34, then 0x12.
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  Write(bytes, 2);
}

void TEnhFileStream::WriteInteger(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                 static_cast<std::uint8_t>(bits >> 16),
                                 static_cast<std::uint8_t>(bits >> 24)};
  Write(bytes, 4);
}

void TEnhFileStream::WriteByte(std::uint8_t value) { Write(&value, 1); }

std::string TEnhFileStream::ReadString() {
  std::int32_t length = 0;
  ReadInteger(length);
  // A negative length gives an empty string, as 0 does, and no further bytes are read.
  if (length <= 0) return {};
  std::string bytes;
  auto left = static_cast<std::size_t>(length);
  while (left > 0) {
    // A length of 200000 is read as 65536, 65536, 65536 and 3392 bytes, so the string grows only
    // as data actually arrives.
    const std::size_t piece = left < kStringPiece ? left : kStringPiece;
    const std::size_t old = bytes.size();
    bytes.resize(old + piece);
    ReadExactly(bytes.data() + old, piece);
    left -= piece;
  }
  return ScrambleText(bytes);
}

void TEnhFileStream::ReadWord(std::uint16_t& value) {
  std::uint8_t bytes[2];
  ReadExactly(bytes, 2);
  value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void TEnhFileStream::ReadInteger(std::int32_t& value) {
  std::uint8_t bytes[4];
  ReadExactly(bytes, 4);
  value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
}

void TEnhFileStream::ReadByte(std::uint8_t& value) {
  std::uint8_t byte;
  if (Read(&byte, 1) == 1) value = byte;
}

}  // namespace drelm::bookmarks

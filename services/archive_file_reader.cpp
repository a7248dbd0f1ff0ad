/*
 * Read serves small fields from one 16 KiB buffer that pread fills from the current position, and
 * reads fields longer than the buffer straight into the target. U8 to U64 decode little-endian
 * values through Read, and Bytes allocates its string only after a length check. The position is
 * kept apart from the descriptor's offset, since every read goes through pread.
 */
#include "services/archive_file_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace drelm::services {

namespace {
constexpr std::size_t kBufferSize = std::size_t{16} * 1024;
}

TArchiveFileReader::TArchiveFileReader(int fd, std::uint64_t length) : fd_(fd), length_(length) {}

void TArchiveFileReader::Skip(std::uint64_t count) {
  // Refuses a skip that would wrap the 64-bit position; a position beyond the end is allowed here.
  if (count > std::numeric_limits<std::uint64_t>::max() - position_) ArchiveFault(aeTruncated);
  position_ += count;
}

std::size_t TArchiveFileReader::ReadSomeAt(std::uint64_t position, void* target, std::size_t count) {
  auto* out = static_cast<unsigned char*>(target);
  std::size_t done = 0;
  while (done < count) {
    // Stops before an offset that off_t cannot express; the short count then makes Read fail as
    // truncated.
    if (position + done > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t got = pread(fd_, out + done, count - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void TArchiveFileReader::Fill() {
  buffer_.resize(kBufferSize);
  bufferStart_ = position_;
  bufferSize_ = ReadSomeAt(position_, buffer_.data(), buffer_.size());
}

void TArchiveFileReader::Read(void* target, std::size_t count) {
  if (count == 0) return;
  if (count > Remaining()) ArchiveFault(aeTruncated);
  auto* out = static_cast<unsigned char*>(target);
  if (count > kBufferSize) {
    // A long field (a name of up to 64 KiB): read straight into the target.
    if (ReadSomeAt(position_, out, count) != count) ArchiveFault(aeTruncated);
    position_ += count;
    return;
  }
  // The buffer is used only when the whole field lies within what it holds; otherwise it is
  // refilled from the current position.
  const bool inBuffer = position_ >= bufferStart_ && position_ - bufferStart_ + count <= bufferSize_;
  if (!inBuffer) {
    Fill();
    if (count > bufferSize_) ArchiveFault(aeTruncated);  // the file shrank meanwhile
  }
  std::memcpy(out, buffer_.data() + (position_ - bufferStart_), count);
  position_ += count;
}

std::uint8_t TArchiveFileReader::U8() {
  unsigned char b[1];
  Read(b, 1);
  return b[0];
}

std::uint16_t TArchiveFileReader::U16() {
  unsigned char b[2];
  Read(b, 2);
  // Little-endian: the bytes 0x34 0x12 give 0x1234.
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t TArchiveFileReader::U32() {
  unsigned char b[4];
  Read(b, 4);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint64_t TArchiveFileReader::U64() {
  const std::uint64_t low = U32();
  const std::uint64_t high = U32();
  // The low 32 bits come first, as stored in the file.
  return low | high << 32;
}

std::string TArchiveFileReader::Bytes(std::size_t count) {
  if (count > Remaining()) ArchiveFault(aeTruncated);
  std::string text(count, '\0');
  Read(text.data(), count);
  return text;
}

}  // namespace drelm::services

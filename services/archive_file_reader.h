#pragma once
// Reads header fields of an archive file for the walks of the archive viewer.
// Every read must deliver the full length asked for, or it fails as a
// truncated archive; a length taken from the file is checked against what the
// file can still hold before anything is allocated for it. Positions may be
// set beyond the end (a data area that runs past it); the next read then
// fails. Reads go through a small buffer, so one header costs one system call
// at most.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/archive_viewer.h"

namespace drelm::services {

// A fault met while walking an archive. The message is always "Archive Error";
// Error is one of TArchiveError.
class EArchiveFault : public std::runtime_error {
 public:
  explicit EArchiveFault(std::uint8_t error) : std::runtime_error("Archive Error"), Error(error) {}
  std::uint8_t Error;
};

[[noreturn]] inline void ArchiveFault(std::uint8_t error) { throw EArchiveFault(error); }

class TArchiveFileReader {
 public:
  // Reads `fd` (not owned, open for reading) whose length is `length`.
  TArchiveFileReader(int fd, std::uint64_t length);

  std::uint64_t Length() const { return length_; }
  std::uint64_t Position() const { return position_; }
  // Bytes between the position and the end; 0 when positioned beyond it.
  std::uint64_t Remaining() const { return position_ < length_ ? length_ - position_ : 0; }

  // Sets the position; any value, also beyond the end.
  void Seek(std::uint64_t position) { position_ = position; }
  // Moves forward; a sum that does not fit in 64 bits is a truncated archive.
  void Skip(std::uint64_t count);

  // Reads exactly `count` bytes or fails as truncated.
  void Read(void* target, std::size_t count);
  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  // `count` bytes as a string; fails as truncated, allocating nothing, when
  // the file does not hold that many more bytes.
  std::string Bytes(std::size_t count);

  // Reads up to `count` bytes at `position` without moving; returns how many.
  std::size_t ReadSomeAt(std::uint64_t position, void* target, std::size_t count);

 private:
  void Fill();

  int fd_;
  std::uint64_t length_;
  std::uint64_t position_ = 0;
  std::vector<unsigned char> buffer_;
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferSize_ = 0;
};

}  // namespace drelm::services

#pragma once
// The file stream of the client's own data files (queue and bookmark files):
// plain byte blocks plus typed fields at the current position. Numbers are
// little-endian; strings are a 4-byte length followed by their bytes
// scrambled with a fixed 4-byte key (the same routine scrambles and
// unscrambles).
//
// Used on the main thread only; one object per open file.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace drelm::bookmarks {

// A failure of the stream: "eof" for typed fields that end early, the file
// system's reason for opening, writing and closing failures.
class EStreamError : public std::runtime_error {
 public:
  explicit EStreamError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kEofText = "eof";

enum class TFileMode {
  Create,     // a new empty file, mode 0600; an existing one is replaced and narrowed to 0600
  OpenRead,   // an existing file, read only
  OpenReadWrite,
};

// XOR of byte k (counting from 1) with key byte k mod 4.
std::string ScrambleText(std::string_view text);

class TEnhFileStream {
 public:
  // Throws EStreamError ("Cannot create file ..." / "Cannot open file ...").
  TEnhFileStream(const std::string& fileName, TFileMode mode);
  // Closes the file; a failure to write the rest is lost here, so writers
  // call Close themselves.
  ~TEnhFileStream();
  TEnhFileStream(const TEnhFileStream&) = delete;
  TEnhFileStream& operator=(const TEnhFileStream&) = delete;

  // Writes what is buffered and closes; throws when that fails (disk full).
  void Close();

  // Plain blocks: Read returns how many bytes it read; Write writes all or throws.
  std::size_t Read(void* buffer, std::size_t count);
  void Write(const void* buffer, std::size_t count);
  std::int64_t Position();
  std::int64_t Size();
  void Seek(std::int64_t position);
  bool AtEnd() { return Position() >= Size(); }

  void WriteString(std::string_view text);
  void WriteWord(std::uint16_t value);
  void WriteInteger(std::int32_t value);
  void WriteByte(std::uint8_t value);

  // A length of 0 or below reads as ""; short data throws "eof".
  std::string ReadString();
  void ReadWord(std::uint16_t& value);
  void ReadInteger(std::int32_t& value);
  // At the end of the file nothing is read and `value` keeps what it had.
  void ReadByte(std::uint8_t& value);

 private:
  void ReadExactly(void* buffer, std::size_t count);
  static std::FILE* CreateOwnerOnly(const std::string& fileName);

  std::FILE* file_ = nullptr;
  std::string name_;
};

}  // namespace drelm::bookmarks

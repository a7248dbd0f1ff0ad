#pragma once
// The file stream of the client's own data files (queue and bookmark files):
// plain byte blocks plus typed fields at the current position. Numbers are
// little-endian; strings are a 4-byte length followed by their bytes
// scrambled with a fixed 4-byte key (the same routine scrambles and
// unscrambles).
//
// A file made with TFileMode::Create is written to a temporary file in the
// same folder (mode 0600 from its creation) and only Close puts it in place:
// it is flushed, synced to disk and renamed over the old file. A save that
// fails at any point, or a stream destroyed without Close, removes the
// temporary file and leaves the old file as it was.
//
// Used on the main thread only; one object per open file.
#include <cstdint>
#include <cstdio>
#include <functional>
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
  Create,    // a new file that replaces any old one at Close (see above)
  OpenRead,  // an existing file, read only
  OpenReadWrite,
};

// The steps of saving a file made with TFileMode::Create, each of which can
// fail on a full disk or a broken file system.
enum class TSaveStep { CreateTemporary, Write, Flush, Sync, Close, Rename };

// Asked before each step of a save; true makes the step fail as a full disk
// would. Lets tests fail a save at every point; empty in the program.
using TSaveFault = std::function<bool(TSaveStep step)>;

// XOR of byte k (counting from 1) with key byte k mod 4.
std::string ScrambleText(std::string_view text);

class TEnhFileStream {
 public:
  // Throws EStreamError ("Cannot create file ..." / "Cannot open file ...").
  TEnhFileStream(const std::string& fileName, TFileMode mode, TSaveFault fault = {});
  // Closes the file. A file being created that was not closed is thrown
  // away: the old file stays.
  ~TEnhFileStream();
  TEnhFileStream(const TEnhFileStream&) = delete;
  TEnhFileStream& operator=(const TEnhFileStream&) = delete;

  // Writes what is buffered and closes; a file being created is put in
  // place. Throws when that fails (disk full); the old file then stays.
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
  void CreateTemporary();
  void PutInPlace();
  // Closes and removes the temporary file, then throws "Cannot write file"
  // with the reason in errno.
  [[noreturn]] void FailSave();
  // Runs the fault hook for `step`; true when the step is to fail (errno is
  // then set as a full disk sets it).
  bool Injected(TSaveStep step);

  std::FILE* file_ = nullptr;
  std::string name_;
  // The temporary file of a file being created, until it is put in place.
  std::string temporary_;
  TSaveFault fault_;
};

}  // namespace drelm::bookmarks

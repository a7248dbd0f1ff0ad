#pragma once
// A local file opened with plain POSIX calls and closed with the object. Used
// by one thread at a time. Failures return false (or a short count) and keep
// the system's error number in LastError().
#include <cstdint>
#include <string>

namespace drelm::platform {

enum class TFileOpen {
  Read,             // an existing file, for reading
  ReadWrite,        // an existing file, for reading and writing; nothing truncated
  ReadWriteCreate,  // as ReadWrite, made (empty) when missing; nothing truncated
};

class TLocalFile {
 public:
  TLocalFile() = default;
  ~TLocalFile() { Close(); }
  TLocalFile(const TLocalFile&) = delete;
  TLocalFile& operator=(const TLocalFile&) = delete;

  // Closes any file open before. Only a regular file opens: a pipe, socket
  // or device fails at once (EINVAL) without blocking, a folder with EISDIR.
  // `created` (when given) tells whether ReadWriteCreate made the file.
  bool Open(const std::string& path, TFileOpen mode, bool* created = nullptr);
  bool IsOpen() const { return handle_ >= 0; }
  int Handle() const { return handle_; }
  void Close();

  // Up to `size` bytes from the current position; fewer only at the end of
  // the file. -1 on failure.
  std::int64_t Read(void* buffer, std::int64_t size);
  // Exactly `size` bytes at `offset`, the position untouched; false when the
  // file ends before or the read fails.
  bool ReadAt(void* buffer, std::int64_t size, std::int64_t offset);
  // Writes at the current position; returns the bytes written, fewer than
  // `size` only when the system refused the rest (a full disk, for instance).
  std::int64_t Write(const void* buffer, std::int64_t size);
  bool Seek(std::int64_t offset);
  bool Truncate(std::int64_t length);
  // -1 on failure.
  std::int64_t Size() const;

  int LastError() const { return lastError_; }
  // The system's text for LastError().
  std::string LastErrorText() const;

 private:
  int handle_ = -1;
  mutable int lastError_ = 0;
};

// The size of a file; 0 when it does not exist or cannot be asked.
std::int64_t LocalFileSize(const std::string& path);

}  // namespace drelm::platform

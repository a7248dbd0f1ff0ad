#pragma once
// Line ends of ASCII-type transfers. On the wire an ASCII file has CR LF line
// ends; on this system a text file has LF. Downloads turn CR LF into LF,
// uploads turn a bare LF into CR LF. Both keep their state across blocks, so
// a CR LF split between two reads is still recognised. Runs on the worker
// thread that owns the transfer.
#include <cstddef>
#include <string>

namespace drelm::engine {

// Wire to disk: CR LF becomes LF; any other CR stays as it is.
class TAsciiDownloadLineEnds {
 public:
  // Replaces out with the converted bytes of in. A CR at the end of a block is
  // held back until the next block (or Finish) shows what follows it.
  void Convert(const char* in, std::size_t count, std::string& out);
  // What is still held back when the data ends ("" or a lone CR).
  std::string Finish();

 private:
  bool heldCR_ = false;
};

// Disk to wire: an LF that does not follow a CR becomes CR LF.
class TAsciiUploadLineEnds {
 public:
  void Convert(const char* in, std::size_t count, std::string& out);

 private:
  bool lastWasCR_ = false;
};

}  // namespace drelm::engine

#pragma once
// Reads the lines of an HTTP answer from a service: the status line and the
// head through the engine's bounded head reader, then the body line by line.
// Every bound of the engine's HTTP code holds here too: a line may hold
// 16 KiB, the head 256 lines, and the body has caps of its own on the
// number of lines and the bytes in all, so that no server can make the
// client hold unbounded memory or read for ever. Crossing a cap closes the
// connection and throws EDrelmException with a text that says which.
//
// Runs in the thread that owns the socket (a service's worker).
#include <cstddef>
#include <optional>
#include <string>

#include "engine/http_head_reader.h"
#include "transport/blocking_client_socket.h"

namespace drelm::online {

// "answer line too long"
std::string AnswerLineTooLongText();
// "answer has too many lines"
std::string AnswerTooManyLinesText();
// "answer too large"
std::string AnswerTooLargeText();

struct TAnswerLimits {
  std::size_t MaxLineLength = engine::THttpHeadReader::kMaxLineLength;
  std::size_t MaxLines = 20000;
  std::size_t MaxBytes = std::size_t{4} << 20;
};

class TAnswerReader {
 public:
  explicit TAnswerReader(transport::TBlockingClientSocket& socket, TAnswerLimits limits = {})
      : socket_(socket), head_(socket), limits_(limits) {}

  // The status line; "connection closed by server" when there is none.
  std::string ReadStatusLine() { return head_.ReadStatusLine(); }
  // Reads and drops the header lines up to and including the empty line.
  void SkipHeaders();
  // The next body line without its line end (LF, or CR LF); nothing once
  // the server has closed the connection and every byte was returned. Text
  // after the last line end comes as a last line.
  std::optional<std::string> ReadBodyLine();

 private:
  [[noreturn]] void Fail(const std::string& text);
  bool Fill();

  transport::TBlockingClientSocket& socket_;
  engine::THttpHeadReader head_;
  TAnswerLimits limits_;
  std::string buffer_;
  std::size_t start_ = 0;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
  bool closed_ = false;
};

}  // namespace drelm::online

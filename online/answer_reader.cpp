/*
 * Holds the body bytes read past the head in buffer_, with start_ marking the first unread byte;
 * ReadBodyLine cuts lines from it and calls Fill when no line end is found. Fill counts every
 * received byte against MaxBytes and compacts the buffer before appending. Each returned line
 * counts against MaxLines, whether a line end or the server's close ended it. Fail closes the
 * socket before throwing, so no caller has to.
 */
#include "online/answer_reader.h"

#include "engine/ftp_strings.h"

namespace drelm::online {

std::string AnswerLineTooLongText() { return "answer line too long"; }
std::string AnswerTooManyLinesText() { return "answer has too many lines"; }
std::string AnswerTooLargeText() { return "answer too large"; }

void TAnswerReader::Fail(const std::string& text) {
  socket_.Close();
  throw engine::EDrelmException(text);
}

void TAnswerReader::SkipHeaders() {
  while (!head_.ReadHeaderLine().empty()) {
  }
}

bool TAnswerReader::Fill() {
  if (closed_) return false;
  char block[transport::TBlockingClientSocket::kLinePeekSize];
  const int count = socket_.ReceiveBuf(block, sizeof block);
  if (count <= 0) {
    closed_ = true;
    return false;
  }
  bytes_ += static_cast<std::size_t>(count);
  if (bytes_ > limits_.MaxBytes) Fail(AnswerTooLargeText());
  // Drops the text already returned before appending, so the buffer holds only unread bytes.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(block, static_cast<std::size_t>(count));
  return true;
}

std::optional<std::string> TAnswerReader::ReadBodyLine() {
  std::size_t searched = start_;
  for (;;) {
    const std::size_t end = buffer_.find('\n', searched);
    if (end != std::string::npos) {
      std::string line = buffer_.substr(start_, end - start_);
      start_ = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > limits_.MaxLineLength) Fail(AnswerLineTooLongText());
      if (++lines_ > limits_.MaxLines) Fail(AnswerTooManyLinesText());
      return line;
    }
    // The rest of the buffer may already be too long to be one line.
    if (buffer_.size() - start_ > limits_.MaxLineLength + 1) Fail(AnswerLineTooLongText());
    // Only the new bytes need searching next time. Example: buffer "abc\nxyz" with start_ 4 sets
    // searched to 7; Fill erases 4 bytes, so searched becomes 3, the end of "xyz".
    searched = buffer_.size();
    const std::size_t kept = start_;
    if (!Fill()) {
      // The server has closed and nothing unread is left.
      if (buffer_.size() <= start_) return std::nullopt;
      std::string last = buffer_.substr(start_);
      start_ = buffer_.size();
      if (++lines_ > limits_.MaxLines) Fail(AnswerTooManyLinesText());
      return last;
    }
    // Fill moved the unread bytes to the front.
    searched -= kept - start_;
  }
}

}  // namespace drelm::online

/*
 * Hands out one line at a time from a buffer filled by large socket reads. Each ReadLn first cuts
 * a line from the unreturned bytes; when no line feed is there yet, it drops the returned bytes,
 * appends one more block and tries again. Once the socket is closed, whatever remains is returned
 * as the last line.
 */
#include "transport/buffered_line_reader.h"

#include <string_view>

#include "transport/line_cut.h"

namespace drelm::transport {

// A block size of 0 becomes 1, so that each read asks for at least one byte.
TBufferedLineReader::TBufferedLineReader(TBlockingClientSocket& socket, std::size_t blockSize)
    : socket_(socket), blockSize_(blockSize == 0 ? 1 : blockSize) {}

std::string TBufferedLineReader::ReadLn() {
  for (;;) {
    const TCutLine cut = CutLine(std::string_view(buffer_).substr(start_));
    if (cut.Complete) {
      // Moves past the line feed: for buffer "ab\r\ncd" with start_ 0, Rest is "cd", so start_
      // becomes 6 - 2 = 4.
      start_ = buffer_.size() - cut.Rest.size();
      return std::string(cut.Line);
    }
    if (!socket_.Connected()) {
      std::string rest(cut.Line);
      buffer_.clear();
      start_ = 0;
      return rest;
    }
    if (cut.Line.size() > TBlockingClientSocket::kMaxLineLength) {
      socket_.Close();
      throw ESocketException(kLineTooLongText);
    }
    // Keep only the unreturned bytes, then read the next block behind them.
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t kept = buffer_.size();
    const std::size_t ask = socket_.SpeedLimit > 0 ? TBlockingClientSocket::kLinePeekSize : blockSize_;
    buffer_.resize(kept + ask);
    int count = 0;
    try {
      socket_.Read(buffer_.data() + kept, static_cast<int>(ask), count);
    } catch (...) {
      // On a failing Read the unfilled tail is cut off again, so that no unread bytes are ever
      // returned as data.
      buffer_.resize(kept);
      throw;
    }
    // A count of 0 (peer closed) leaves only the kept bytes, and the next pass returns them
    // through the not-connected branch.
    buffer_.resize(kept + static_cast<std::size_t>(count > 0 ? count : 0));
  }
}

}  // namespace drelm::transport

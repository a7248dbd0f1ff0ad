#include "transport/buffered_line_reader.h"

#include <cstring>

namespace drelm::transport {

TBufferedLineReader::TBufferedLineReader(TBlockingClientSocket& socket, std::size_t blockSize)
    : socket_(socket), blockSize_(blockSize == 0 ? 1 : blockSize) {}

std::string TBufferedLineReader::ReadLn() {
  std::size_t searched = start_;
  for (;;) {
    const char* begin = buffer_.data() + searched;
    const void* lineFeed = std::memchr(begin, '\n', buffer_.size() - searched);
    if (lineFeed) {
      const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - buffer_.data());
      std::size_t length = end - start_;
      if (length > 0 && buffer_[end - 1] == '\r') --length;
      std::string line = buffer_.substr(start_, length);
      start_ = end + 1;
      return line;
    }
    if (!socket_.Connected()) {
      std::string rest = buffer_.substr(start_);
      buffer_.clear();
      start_ = 0;
      return rest;
    }
    if (buffer_.size() - start_ > TBlockingClientSocket::kMaxLineLength) {
      socket_.Close();
      throw ESocketException(kLineTooLongText);
    }
    // Keep only the unreturned bytes, then read the next block behind them.
    buffer_.erase(0, start_);
    start_ = 0;
    searched = buffer_.size();
    const std::size_t ask = socket_.SpeedLimit > 0 ? TBlockingClientSocket::kLinePeekSize : blockSize_;
    buffer_.resize(searched + ask);
    int count = 0;
    try {
      socket_.Read(buffer_.data() + searched, static_cast<int>(ask), count);
    } catch (...) {
      buffer_.resize(searched);
      throw;
    }
    buffer_.resize(searched + static_cast<std::size_t>(count > 0 ? count : 0));
  }
}

}  // namespace drelm::transport

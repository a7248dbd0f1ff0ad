#pragma once
// Reads lines from a connection that carries nothing but lines, such as the
// data connection of a directory listing, in large blocks. Unlike ReadLn it
// reads ahead of the line end, so it must not be used where other data
// follows the lines on the same connection (the control connection).
//
// Runs in the thread that owns the socket.
#include <cstddef>
#include <string>

#include "transport/blocking_client_socket.h"

namespace drelm::transport {

class TBufferedLineReader {
 public:
  // `blockSize`: bytes asked for per read; with a speed limit in force the
  // reader asks for ReadLn's 4096 so that the pauses stay short.
  explicit TBufferedLineReader(TBlockingClientSocket& socket, std::size_t blockSize = std::size_t{64} * 1024);

  // The next line without its line feed and a carriage return before it.
  // When the peer closes after text without a line end, that text; once
  // everything is read, an empty text (AtEnd tells it from an empty line).
  // A line longer than ReadLn's cap closes the socket and throws
  // ESocketException "line too long"; socket failures throw as they come.
  std::string ReadLn();
  // True once the connection has closed and every byte has been returned.
  bool AtEnd() const { return start_ >= buffer_.size() && !socket_.Connected(); }

 private:
  TBlockingClientSocket& socket_;
  std::size_t blockSize_;
  std::string buffer_;
  std::size_t start_ = 0;  // first byte not yet returned
};

}  // namespace drelm::transport

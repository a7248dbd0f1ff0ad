#pragma once
// Reads the status line and header lines of an HTTP response from a
// connection whose body follows on the same connection: nothing beyond a
// line's end is consumed. Lines and the number of header lines are capped, so
// a server cannot make the reader hold unbounded memory or read for ever.
//
// Runs in the thread that owns the socket (a worker).
#include <cstddef>
#include <string>

#include "transport/blocking_client_socket.h"

namespace drelm::engine {

// "HTTP header line too long"
std::string HttpLineTooLongText();
// "too many HTTP header lines"
std::string HttpTooManyHeadersText();

class THttpHeadReader {
 public:
  // A line (without its line end) may hold this many bytes.
  static constexpr std::size_t kMaxLineLength = std::size_t{16} * 1024;
  // A response head may have this many header lines after its status line.
  static constexpr int kMaxHeaderLines = 256;

  explicit THttpHeadReader(transport::TBlockingClientSocket& socket) : socket_(socket) {}

  // The status line. Throws EDrelmException "connection closed by server"
  // when the server closed the connection without sending one.
  std::string ReadStatusLine();
  // The next header line; an empty text at the empty line that ends the
  // head. Throws EDrelmException when the server closes the connection
  // before that empty line or a cap is exceeded (the connection is then
  // closed); socket failures throw ESocketException.
  std::string ReadHeaderLine();

 private:
  std::string ReadLine();

  transport::TBlockingClientSocket& socket_;
  int headerLines_ = 0;
};

}  // namespace drelm::engine

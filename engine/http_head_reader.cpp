/*
 * Reads one line at a time. It peeks at what the socket has buffered, then reads exactly up to the
 * first line feed, so the body bytes that follow stay in the socket for the caller. Both public
 * readers share ReadLine. ReadHeaderLine also counts non-empty lines against the cap. Each cap
 * breach closes the socket before it throws.
 */
#include "engine/http_head_reader.h"

#include <cstring>

#include "engine/ftp_strings.h"

namespace drelm::engine {

std::string HttpLineTooLongText() { return "HTTP header line too long"; }
std::string HttpTooManyHeadersText() { return "too many HTTP header lines"; }

std::string THttpHeadReader::ReadLine() {
  std::string line;
  char peeked[transport::TBlockingClientSocket::kLinePeekSize];
  for (;;) {
    // The peek (third argument true) returns buffered bytes without consuming them, at most
    // kLinePeekSize at a time. A longer line is gathered over several passes.
    const int available = socket_.ReceiveBuf(peeked, sizeof peeked, true);
    // The server has gone before the line ended.
    if (available <= 0) throw EDrelmException(fsConnectionClosed);
    const void* lineFeed = std::memchr(peeked, '\n', static_cast<std::size_t>(available));
    const std::size_t take = lineFeed
                                 ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - peeked) + 1
                                 : static_cast<std::size_t>(available);
    // The two extra bytes allow for a CR LF that is counted in take but stripped below. The exact
    // limit is checked again once the line end is gone.
    if (line.size() + take > kMaxLineLength + (lineFeed ? 2 : 0)) {
      socket_.Close();
      throw EDrelmException(HttpLineTooLongText());
    }
    // Consume exactly the bytes looked at, up to and including the line feed.
    const std::size_t old = line.size();
    line.resize(old + take);
    std::size_t got = 0;
    while (got < take) {
      int count = 0;
      socket_.Read(line.data() + old + got, static_cast<int>(take - got), count);
      if (count <= 0) throw EDrelmException(fsConnectionClosed);
      got += static_cast<std::size_t>(count);
    }
    if (lineFeed) {
      line.pop_back();
      // A lone LF also ends a line. A CR before it is dropped only when present.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // This second check is needed because the two-byte allowance also lets a line ended by LF
      // alone through with one byte too many.
      if (line.size() > kMaxLineLength) {
        socket_.Close();
        throw EDrelmException(HttpLineTooLongText());
      }
      return line;
    }
  }
}

std::string THttpHeadReader::ReadStatusLine() { return ReadLine(); }

std::string THttpHeadReader::ReadHeaderLine() {
  std::string line = ReadLine();
  if (line.empty()) return line;
  // The ending empty line is not counted, so 256 header lines plus that empty line are accepted,
  // and the 257th non-empty line throws. The count is never reset, so a reader serves one response
  // only.
  if (++headerLines_ > kMaxHeaderLines) {
    socket_.Close();
    throw EDrelmException(HttpTooManyHeadersText());
  }
  return line;
}

}  // namespace drelm::engine

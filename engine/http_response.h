#pragma once
// Reading the head of an HTTP response: the status code and the header
// lines the retrieval acts on. Pure functions, any thread.
#include <cstdint>
#include <string_view>

namespace drelm::engine {

// The status code of a status line: the three characters from the tenth
// ("HTTP/1.0 200 OK" gives 200). Throws EConvertError when they are not
// three digits.
int HttpStatusCode(std::string_view statusLine);

enum class THttpHeader {
  Other,
  ContentLength,
  LastModified,
  Location,
};

struct THttpHeaderLine {
  THttpHeader Kind = THttpHeader::Other;
  // The text after the colon, without the blanks around it.
  std::string_view Value;
};

// Which header a line is: its name (without regard to case) at the start of
// the line, directly followed by a colon. A name found anywhere else in the
// line does not count.
THttpHeaderLine ClassifyHttpHeader(std::string_view line);

// A Content-Length value: decimal digits only, at most 10^18. Throws
// EConvertError otherwise.
std::int64_t HttpContentLength(std::string_view value);

}  // namespace drelm::engine

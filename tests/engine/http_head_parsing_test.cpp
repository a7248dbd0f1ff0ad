// Reading the head of an HTTP answer and writing the requests: status codes,
// the header lines the retrieval acts on, both Last-Modified forms, the proxy
// setting, the request texts with their Host and Range lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ftp_strings.h"
#include "engine/http_date.h"
#include "engine/http_request.h"
#include "engine/http_response.h"
#include "tests/engine/listing_test_support.h"

namespace drelm::engine {
namespace {

using listing_test::DateText;

// Builds a point in time as a date plus a time of day; seconds default to 0, matching the GMT
// forms that drop them.
TDateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
  return EncodeDate(year, month, day) + EncodeTime(hour, minute, second);
}

// The code is read only from a fixed position, characters ten to twelve, whatever the text is
// before it.
TEST(HttpStatusLine, TheCodeIsTheThreeCharactersFromTheTenth) {
  EXPECT_EQ(HttpStatusCode("HTTP/1.0 200 OK"), 200);
  EXPECT_EQ(HttpStatusCode("HTTP/1.1 302 Found"), 302);
  EXPECT_EQ(HttpStatusCode("HTTP/1.0 206"), 206);
  // Only the position counts, whatever stands before it.
  EXPECT_EQ(HttpStatusCode("HTTP/9.9 404 Not Found"), 404);
  // Each line fails the fixed-position read: too short, a non-digit, a sign, or an extra blank
  // that shifts the digits.
  for (const char* line : {"", "HTTP/1.0", "HTTP/1.0 20", "HTTP/1.0 2x0 OK", "HTTP/1.0 -20 OK",
                           "HTTP/1.0  200 OK", "garbage that is long enough", "HTTP/1.0 +12 OK"}) {
    SCOPED_TRACE(line);
    EXPECT_THROW(HttpStatusCode(line), EConvertError);
  }
}

// The name must start at the first character, match regardless of case and be followed by a colon.
// The value is trimmed of blanks and tabs on both sides, and Other carries no value.
TEST(HttpHeaderLines, NamesAreMatchedAtTheStartWithoutRegardToCase) {
  struct TCase {
    const char* Line;
    THttpHeader Kind;
    const char* Value;
  } cases[] = {
      {"Content-Length: 1234", THttpHeader::ContentLength, "1234"},
      {"content-length:1234", THttpHeader::ContentLength, "1234"},
      {"CONTENT-LENGTH: \t 1234 \t", THttpHeader::ContentLength, "1234"},
      {"Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT", THttpHeader::LastModified,
       "Sun, 06 Nov 1994 08:49:37 GMT"},
      {"LOCATION: http://Host/Dir/File.Zip", THttpHeader::Location, "http://Host/Dir/File.Zip"},
      {"Location:", THttpHeader::Location, ""},
      // Another header that merely contains a known name is another header.
      {"X-Content-Length: 12", THttpHeader::Other, ""},
      {"Link: <x>; content-length: 5", THttpHeader::Other, ""},
      {"Content-Length 12", THttpHeader::Other, ""},
      {" Content-Length: 12", THttpHeader::Other, ""},
      {"Content-Location: /a", THttpHeader::Other, ""},
      {"", THttpHeader::Other, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const THttpHeaderLine header = ClassifyHttpHeader(c.Line);
    EXPECT_EQ(header.Kind, c.Kind);
    EXPECT_EQ(header.Value, c.Value);
  }
}

TEST(HttpHeaderLines, ContentLengthIsDigitsOnly) {
  EXPECT_EQ(HttpContentLength("0"), 0);
  // Values beyond 32 bits are read as they stand; 10^18 is accepted and 10^18 + 1 is refused.
  EXPECT_EQ(HttpContentLength("5000000000"), 5000000000);  // beyond 32 bits
  EXPECT_EQ(HttpContentLength("1000000000000000000"), 1000000000000000000);
  for (const char* value :
       {"", "-5", "+5", "12x", "abc", " 5", "1 2", "1000000000000000001", "99999999999999999999999"}) {
    SCOPED_TRACE(value);
    EXPECT_THROW(HttpContentLength(value), EConvertError);
  }
}

struct TDateCase {
  const char* Text;
  // An empty Date means the text is expected to throw EConvertError.
  std::optional<TDateTime> Date;  // nothing: refused
};

TEST(HttpDate, BothFormsAsWrittenWithoutTimeZoneConversion) {
  // The GMT forms drop the seconds and convert no time zone. In the two-digit year form, 50
  // becomes 2050 and 51 becomes 1951.
  const TDateCase cases[] = {
      // Ending in GMT: seconds are dropped.
      {"Sun, 06 Nov 1994 08:49:37 GMT", At(1994, 11, 6, 8, 49)},
      {"Sunday, 06-Nov-94 08:49:37 GMT", At(1994, 11, 6, 8, 49)},
      {"Thursday, 31-Dec-50 23:59:59 GMT", At(2050, 12, 31, 23, 59)},
      {"Friday, 01-Jan-51 00:00:00 GMT", At(1951, 1, 1, 0, 0)},
      {"Tue, 29 Feb 2000 12:00:00 GMT", At(2000, 2, 29, 12, 0)},
      {"Wed, 01 jAN 2025 00:01:02 GMT", At(2025, 1, 1, 0, 1)},
      // The other form keeps its seconds; a single-digit day has a blank.
      {"Sun Nov  6 08:49:37 1994", At(1994, 11, 6, 8, 49, 37)},
      {"Mon Dec 31 23:59:59 2029", At(2029, 12, 31, 23, 59, 59)},
      // Refused.
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},  // not GMT: read as the other form
      {"Sun, 06 Xyz 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:60:00 GMT", std::nullopt},
      {"Sun, 06 Nov 19x4 08:49:37 GMT", std::nullopt},
      {"Sunday, 06-Nov-9 08:49:37 GMT", std::nullopt},
      {"Sun Nov 31 08:49:37 1994", std::nullopt},
      {"Sun Nov  6 08:49:37", std::nullopt},
      {"GMT", std::nullopt},
      {"x GMT", std::nullopt},
      {"Sun,GMT", std::nullopt},
      {"", std::nullopt},
      {"Sun", std::nullopt},
  };
  for (const TDateCase& c : cases) {
    SCOPED_TRACE(c.Text);
    if (c.Date) {
      // Compared through DateText, so a mismatch prints as readable dates.
      EXPECT_EQ(DateText(ReadHttpDate(c.Text)), DateText(*c.Date));
    } else {
      EXPECT_THROW(ReadHttpDate(c.Text), EConvertError);
    }
  }
}

TEST(HttpProxySetting, HostAndDecimalPort) {
  // An empty setting means no proxy; otherwise the port must be plain decimal digits from 1 to
  // 65535.
  EXPECT_EQ(ParseHttpProxy(""), std::nullopt);
  const std::optional<THttpTarget> proxy = ParseHttpProxy("proxy.example:3128");
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->Host, "proxy.example");
  EXPECT_EQ(proxy->Port, 3128);
  EXPECT_EQ(ParseHttpProxy("p:65535")->Port, 65535);
  for (const char* setting : {"proxy.example", "proxy.example:", "proxy.example:port", "p:0", "p:65536",
                              "p:99999999999", "p:-1", "p: 80"}) {
    SCOPED_TRACE(setting);
    EXPECT_THROW(ParseHttpProxy(setting), EConvertError);
  }
}

TEST(HttpRequests, HostLineAndRequestURLDirectAndThroughAProxy) {
  const THttpTarget standard{"www.example.com", 80};
  const THttpTarget other{"www.example.com", 8080};
  // Port 80 is left out of the Host line, and any other port is appended after a colon.
  EXPECT_EQ(HttpHostLine(standard), "Host: www.example.com");
  EXPECT_EQ(HttpHostLine(other), "Host: www.example.com:8080");
  EXPECT_EQ(HttpRequestURL(standard, "/pub/File.zip", false), "/pub/File.zip");
  EXPECT_EQ(HttpRequestURL(standard, "/pub/File.zip", true), "http://www.example.com/pub/File.zip");
  // The proxy must be told the port, or it would fetch from port 80.
  EXPECT_EQ(HttpRequestURL(other, "/pub/File.zip", true), "http://www.example.com:8080/pub/File.zip");
}

TEST(HttpRequests, HeadAndGetLinesInTheirOrder) {
  const THttpTarget target{"web", 8080};
  // HEAD puts Host last, while GET puts Host first; both end with a blank line.
  EXPECT_EQ(HttpHeadRequest("/a/b.bin", target),
            "HEAD /a/b.bin HTTP/1.0\r\nAccept: */*\r\nUser-Agent: DrelmFTP\r\nHost: web:8080\r\n\r\n");
  EXPECT_EQ(HttpGetRequest("/a/b.bin", target, std::nullopt),
            "GET /a/b.bin HTTP/1.0\r\nHost: web:8080\r\nAccept: */*\r\nUser-Agent: DrelmFTP\r\n\r\n");
  EXPECT_EQ(HttpGetRequest("/a/b.bin", target, 5000000000),
            "GET /a/b.bin HTTP/1.0\r\nHost: web:8080\r\nAccept: */*\r\nUser-Agent: DrelmFTP\r\n"
            "Range: bytes=5000000000-\r\n\r\n");
  // Offset 0 still writes a Range line: only an empty optional leaves it out, and the range is
  // open-ended as bytes=N-.
  EXPECT_THAT(HttpGetRequest("/a", target, 0), ::testing::HasSubstr("\r\nRange: bytes=0-\r\n\r\n"));
}

}  // namespace
}  // namespace drelm::engine

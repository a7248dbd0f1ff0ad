#pragma once
// Properties of reading an HTTP answer head from any bytes a server may
// send: the stream is cut into lines as the head reader cuts them; the first
// is the status line, the others header lines. Every reading either gives a
// value that agrees with the text or throws the conversion failure, never
// anything else. Shared by the libFuzzer target and the bounded random-input
// test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/date_time.h"
#include "engine/ftp_strings.h"
#include "engine/http_date.h"
#include "engine/http_response.h"
#include "transport/line_cut.h"

namespace drelm::fuzz {

namespace http_detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline const char* CheckStatus(std::string_view line) {
  try {
    const int code = engine::HttpStatusCode(line);
    if (line.size() < 12) return "a status code from a line shorter than twelve characters";
    for (std::size_t i = 9; i < 12; ++i)
      if (!IsDigit(line[i])) return "a status code from characters that are not digits";
    if (code != (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0'))
      return "a status code that is not the three characters from the tenth";
  } catch (const engine::EConvertError&) {
    if (line.size() >= 12 && IsDigit(line[9]) && IsDigit(line[10]) && IsDigit(line[11]))
      return "three digits from the tenth character refused";
  }
  return nullptr;
}

inline const char* CheckDate(std::string_view text) {
  try {
    const engine::TDateTime date = engine::ReadHttpDate(text);
    const engine::TCivilDate day = engine::DecodeDate(date);
    const engine::TTimeOfDay time = engine::DecodeTime(date);
    if (!engine::IsValidDate(day.Year, day.Month, day.Day)) return "a date that is no calendar date";
    if (day.Year < 0 || day.Year > 9999) return "a year of more than four digits";
    if (time.Hour > 23 || time.Minute > 59 || time.Second > 59) return "a time of day out of range";
    const bool gmt = text.size() >= 3 && text.substr(text.size() - 3) == "GMT";
    if (gmt && time.Second != 0) return "seconds kept in the GMT form";
  } catch (const engine::EConvertError&) {
  }
  return nullptr;
}

inline const char* CheckHeader(std::string_view line) {
  const engine::THttpHeaderLine header = engine::ClassifyHttpHeader(line);
  if (header.Kind == engine::THttpHeader::Other) {
    if (!header.Value.empty()) return "a value for a header that is not acted on";
  } else {
    if (header.Value.data() < line.data() ||
        header.Value.data() + header.Value.size() > line.data() + line.size())
      return "a header value from outside its line";
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos ||
        colon >= static_cast<std::size_t>(header.Value.data() - line.data()))
      return "a header value that does not follow the colon";
  }
  if (header.Kind == engine::THttpHeader::ContentLength) {
    try {
      const std::int64_t length = engine::HttpContentLength(header.Value);
      if (length < 0) return "a negative Content-Length";
      for (char c : header.Value)
        if (!IsDigit(c)) return "a Content-Length read from text that is not all digits";
    } catch (const engine::EConvertError&) {
    }
  }
  // Every line is also tried as a date, whatever its name.
  if (const char* broken = CheckDate(header.Kind == engine::THttpHeader::Other ? line : header.Value))
    return broken;
  return nullptr;
}

}  // namespace http_detail

// Returns the name of a broken property, or null.
inline const char* CheckHttpHead(std::string_view stream) {
  bool first = true;
  while (!stream.empty()) {
    const transport::TCutLine cut = transport::CutLine(stream);
    stream = cut.Rest;
    const char* broken = first ? http_detail::CheckStatus(cut.Line) : http_detail::CheckHeader(cut.Line);
    if (broken) return broken;
    first = false;
  }
  return nullptr;
}

}  // namespace drelm::fuzz

/*
 * Converts with one iconv descriptor, opened by the constructor and closed by the destructor; a
 * null handle marks a set iconv could not open, and ToUtf8 then keeps ASCII and replaces every
 * other byte.
 */
#include "platform/charset_converter.h"

#include <iconv.h>

#include <cerrno>

namespace drelm::platform {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

iconv_t Handle(void* handle) { return static_cast<iconv_t>(handle); }

}  // namespace

TCharsetConverter::TCharsetConverter(const char* charset) {
  iconv_t opened = ::iconv_open("UTF-8", charset);
  if (opened != reinterpret_cast<iconv_t>(-1)) handle_ = opened;
}

TCharsetConverter::~TCharsetConverter() {
  if (handle_) ::iconv_close(Handle(handle_));
}

std::string TCharsetConverter::ToUtf8(std::string_view bytes) {
  std::string out;
  // Reserves one and a half times the input; longer output still grows the string.
  out.reserve(bytes.size() + bytes.size() / 2);
  if (!handle_) {
    for (const char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80)
        out += c;
      else
        out += kReplacement;
    }
    return out;
  }
  ::iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t done = ::iconv(Handle(handle_), &in, &inLeft, &to, &toLeft);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1)) continue;
    // E2BIG only means the buffer filled: what fit is appended, and the next pass starts with an
    // empty buffer.
    if (errno == E2BIG) continue;
    // A byte the set does not define (or cut short): one replacement, on.
    out += kReplacement;
    ++in;
    --inLeft;
    ::iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace drelm::platform

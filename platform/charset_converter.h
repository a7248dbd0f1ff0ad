#pragma once
// TCharsetConverter: 8-bit text of one character set (such as "CP1252" or
// "CP437") to UTF-8, through the C library's iconv. A byte the set does not
// define becomes U+FFFD; the result is always valid UTF-8. One converter per
// thread (iconv keeps state).
#include <string>
#include <string_view>

namespace drelm::platform {

class TCharsetConverter {
 public:
  // A set iconv does not know converts bytes below 0x80 as they are and
  // every other byte to U+FFFD.
  explicit TCharsetConverter(const char* charset);
  ~TCharsetConverter();
  TCharsetConverter(const TCharsetConverter&) = delete;
  TCharsetConverter& operator=(const TCharsetConverter&) = delete;

  bool Known() const { return handle_ != nullptr; }
  std::string ToUtf8(std::string_view bytes);

 private:
  void* handle_ = nullptr;
};

}  // namespace drelm::platform

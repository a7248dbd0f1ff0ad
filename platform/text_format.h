#pragma once
// A safe formatter for the format texts of the message tables and the
// language file ("%d Items queued.", "%.2n kb/s"). Such texts come from a file
// the user may edit, so they are never handed to printf.
//
// A directive is "%" [index ":"] ["-"] [width] ["." precision] type, as in the
// Delphi Format function:
//   %s  a string argument; a precision cuts it to that many bytes
//   %d  an integer argument; a precision is the least number of digits (zero padded)
//   %x  an integer argument in upper-case hexadecimal; a negative value that
//       fits 32 bits is written as its 32-bit two's complement
//   %f  a number in fixed notation; the precision (default 2) is the number of decimals
//   %n  as %f, with thousands separators
//   %%  a percent sign
// "index:" picks the argument by its 0-based position; the following
// directives continue after it. Width pads with blanks on the left, or on the
// right with "-". %f and %n take floating and integer arguments alike.
//
// Nothing here fails: a malformed directive (an unknown type, a lone "%", a
// "." without digits, a width or precision above kMaxFormatWidth), a directive
// whose argument is missing and one whose argument has the wrong type are all
// copied to the output as they stand. A literal directive with a missing or
// mismatched argument still uses up its argument position, so that the later
// directives meet the arguments meant for them. Pure functions; safe from any thread.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace drelm::platform {

// Largest width, precision or argument index a directive may name.
inline constexpr int kMaxFormatWidth = 999;

class TFormatArg {
 public:
  TFormatArg(std::string_view text) : value_(std::string(text)) {}
  TFormatArg(const char* text) : value_(std::string(text ? text : "")) {}
  TFormatArg(const std::string& text) : value_(text) {}
  TFormatArg(int value) : value_(static_cast<std::int64_t>(value)) {}
  TFormatArg(long value) : value_(static_cast<std::int64_t>(value)) {}
  TFormatArg(long long value) : value_(static_cast<std::int64_t>(value)) {}
  TFormatArg(unsigned value) : value_(static_cast<std::int64_t>(value)) {}
  TFormatArg(unsigned long value) : value_(Clamped(value)) {}
  TFormatArg(unsigned long long value) : value_(Clamped(value)) {}
  TFormatArg(double value) : value_(value) {}

  const std::string* Text() const { return std::get_if<std::string>(&value_); }
  const std::int64_t* Integer() const { return std::get_if<std::int64_t>(&value_); }
  const double* Floating() const { return std::get_if<double>(&value_); }

 private:
  static std::int64_t Clamped(unsigned long long value) {
    return value > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(value);
  }
  std::variant<std::string, std::int64_t, double> value_;
};

// The separators of %n and %f. The defaults are the English ones the
// built-in texts are written for: "1,234,567.89".
struct TNumberFormat {
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
};

std::string FormatText(std::string_view format, std::span<const TFormatArg> args,
                       const TNumberFormat& numbers = {});
std::string FormatText(std::string_view format, std::initializer_list<TFormatArg> args,
                       const TNumberFormat& numbers = {});

}  // namespace drelm::platform

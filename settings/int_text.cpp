/*
 * Parses a setting text into a signed 32-bit integer. TryStrToInt reports any unreadable text as
 * an empty optional, and StrToInt turns that into EConvertError with the text quoted.
 */
#include "settings/int_text.h"

#include <cctype>

namespace drelm::settings {

std::optional<std::int32_t> TryStrToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // Only one sign is taken, and "+" just clears negative; only spaces count as leading blanks, and
  // trailing blanks make the text invalid.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Nothing after the blanks, sign and "$" is an error, e.g. "", "  -" or "$".
  if (i >= text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c)) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c)) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checking after every digit keeps value below 16 * 0xFFFFFFFF + 16, so the uint64 never
    // overflows.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 16) {
    // A hexadecimal text names the 32 bits.
    const auto bits = static_cast<std::uint32_t>(value);
    const auto result = static_cast<std::int32_t>(bits);
    // The hex digits are taken as raw bits: "$FFFFFFFF" gives -1, and "-$1" gives 0u - 1 =
    // 0xFFFFFFFF, also -1.
    return negative ? static_cast<std::int32_t>(0u - bits) : result;
  }
  // Decimal keeps the signed range: "-2147483648" is accepted, "2147483648" is not.
  if (negative ? value > 2147483648ull : value > 2147483647ull) return std::nullopt;
  // Negating through int64 keeps 2147483648 from overflowing before it is narrowed.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(const std::string& text) {
  if (std::optional<std::int32_t> value = TryStrToInt(text)) return *value;
  throw EConvertError("'" + text + "' is not a valid integer value");
}

}  // namespace drelm::settings

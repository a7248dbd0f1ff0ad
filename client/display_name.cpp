/*
 * Decides whether a byte string is well-formed UTF-8 and, for display, turns any string that is
 * not into UTF-8 by reading each of its bytes as Latin-1, while a valid string passes through
 * untouched.
 */
#include "client/display_name.h"

namespace drelm::client {

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int follow = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
      min = 0x80;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      min = 0x800;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      min = 0x10000;
      code = lead & 0x07;
    } else {
      return false;
    }
    // Fewer than follow bytes remain after the lead byte, so the sequence is cut short; for
    // example, a lone 0xC3 at the end gives 1 <= 1 and fails.
    if (bytes.size() - i <= static_cast<std::size_t>(follow)) return false;
    for (int k = 1; k <= follow; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond the last code point.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += static_cast<std::size_t>(follow) + 1;
  }
  return true;
}

// Conversion applies to the whole string, so in mixed input even its valid multi-byte runs come
// out as Latin-1 pairs.
std::string DisplayName(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string shown;
  shown.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      shown += c;
    } else {
      // A byte from 0x80 to 0xFF takes two UTF-8 bytes, e.g. 0xE9 becomes 0xC3 0xA9, which is why
      // the reserve above is twice the input size.
      shown += static_cast<char>(0xC0 | (byte >> 6));
      shown += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return shown;
}

}  // namespace drelm::client

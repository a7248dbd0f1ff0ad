#pragma once
// Generated input for the bounded random-input tests of our readers: a run of
// pieces of the format (tags, separators, escapes) mixed with random bytes,
// or a valid file damaged at random.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <string>

namespace drelm::testing {

// Up to maxParts parts; about one in four is a random byte, the rest are
// pieces chosen at random.
inline std::string RandomTextOfPieces(std::mt19937& rng, std::span<const char* const> pieces, int maxParts) {
  std::string text;
  const int length = std::uniform_int_distribution<int>(0, maxParts)(rng);
  for (int i = 0; i < length; ++i) {
    if (rng() % 4 == 0) {
      text += static_cast<char>(rng() & 0xFF);
    } else {
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
  }
  return text;
}

// A name, now and then (one in eight) with a line break or a NUL that would
// break a command line.
inline std::string SometimesBrokenName(std::mt19937& rng, const std::string& base) {
  static const std::string kBreaks[] = {"\r\nDELE x", "\n", "\r", std::string(1, '\0')};
  if (rng() % 8 != 0) return base;
  return base + kBreaks[rng() % std::size(kBreaks)];
}

// A number, now and then (one in six) at the edges of a 32-bit field or at
// `fieldEdge`, the largest value the field itself takes.
inline std::int32_t SometimesEdgeNumber(std::mt19937& rng, std::int32_t usual, std::int32_t fieldEdge) {
  const std::int32_t edges[] = {0, -1, INT32_MIN, INT32_MAX, fieldEdge};
  return rng() % 6 != 0 ? usual : edges[rng() % std::size(edges)];
}

// A valid file damaged up to three times: cut short, a byte changed, a piece
// inserted (hostile length fields, say), or a few bytes taken out past the
// first `keepHead` bytes (so that the records behind a header get damaged).
inline std::string DamagedText(std::string text, std::mt19937& rng, std::span<const char* const> pieces,
                               std::size_t keepHead) {
  const int changes = static_cast<int>(rng() % 4);
  for (int c = 0; c < changes && !text.empty(); ++c) {
    const std::size_t at = rng() % text.size();
    switch (rng() % 4) {
      case 0:
        text.resize(at);
        break;
      case 1:
        text[at] = static_cast<char>(rng());
        break;
      case 2:
        text.insert(at, pieces[rng() % pieces.size()]);
        break;
      default:
        if (at >= keepHead) text.erase(at, rng() % 8);
        break;
    }
  }
  return text;
}

}  // namespace drelm::testing

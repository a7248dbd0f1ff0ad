#pragma once
// Generated input for the bounded random-input tests of our readers: a run of
// pieces of the format (tags, separators, escapes) mixed with random bytes.
#include <cstddef>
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

}  // namespace drelm::testing

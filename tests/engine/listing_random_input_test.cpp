// The listing parser on many damaged listings made from the real server
// lines: blanks inserted, lines cut short, characters replaced, formats mixed.
// The same property checks as the libFuzzer target; fixed seed, so every run
// sees the same inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/listing_parser.h"
#include "fuzz/listing_parser_fuzz_body.h"
#include "tests/engine/listing_server_lines.h"

namespace drelm::engine {
namespace {

using listing_test::kServerLines;

std::size_t Pick(std::mt19937& rng, std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng);
}

std::string Damage(std::string line, std::mt19937& rng) {
  static const std::string kAlphabet = " 0123456789-:.<>DIRAPMJanFebdlrwx/";
  const int mutations = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int i = 0; i < mutations; ++i) {
    const std::size_t at = Pick(rng, line.size() + 1);
    switch (Pick(rng, 4)) {
      case 0:  // blanks inserted
        line.insert(at, 1 + Pick(rng, 4), ' ');
        break;
      case 1:  // cut short
        line.resize(at);
        break;
      case 2:  // a character replaced
        if (at < line.size()) line[at] = kAlphabet[Pick(rng, kAlphabet.size())];
        break;
      default:  // a character removed
        if (at < line.size()) line.erase(at, 1);
        break;
    }
  }
  return line;
}

TEST(ListingRandomInput, DamagedListingsKeepEveryProperty) {
  std::mt19937 rng(20240615);
  std::size_t added = 0, errors = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text = Pick(rng, 4) == 0 ? "total 12\n" : "";
    // Mostly one format, sometimes any line of the table.
    const TListingFormat format = kServerLines[Pick(rng, std::size(kServerLines))].Format;
    const std::size_t lines = Pick(rng, 12);
    for (std::size_t l = 0; l < lines; ++l) {
      const listing_test::TServerLine* line = &kServerLines[Pick(rng, std::size(kServerLines))];
      while (Pick(rng, 8) != 0 && line->Format != format)
        line = &kServerLines[Pick(rng, std::size(kServerLines))];
      text += Damage(line->Line, rng);
      text += Pick(rng, 2) == 0 ? "\r\n" : "\n";
    }
    const TDateTime now =
        EncodeDate(2023, 1, 1) + static_cast<double>(Pick(rng, 1100)) + Pick(rng, 24) / 24.0;
    const char* broken = fuzz::CheckListingParser(text, now);
    ASSERT_TRUE(broken == nullptr) << broken << "\nlisting:\n" << text;
    const TParsedListing listing = ParseListing(text, [now] { return now; });
    added += listing.Entries.size() - 1;
    errors += listing.ErrorLines.size();
  }
  // The damage leaves many lines readable and makes many unreadable, or the
  // run above proves little.
  EXPECT_GT(added, 25000u) << errors;
  EXPECT_GT(errors, 40000u) << added;
}

TEST(ListingRandomInput, RandomBytesKeepEveryProperty) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string input(Pick(rng, 120), '\0');
    for (char& c : input) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    const char* broken = fuzz::CheckListingParserOnBytes(input);
    ASSERT_TRUE(broken == nullptr) << broken << "\ninput: " << ::testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace drelm::engine

// The bookmark file reader on many generated files, with the same property
// checks as the libFuzzer target: valid files damaged by cuts, flipped
// bytes, inserted pieces and hostile length fields. Fixed seed, so every run
// sees the same inputs.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "fuzz/bookmark_file_fuzz_body.h"
#include "tests/bookmarks/bookmark_file_bytes.h"
#include "tests/support/random_text.h"
#include "tests/support/temp_folder.h"

using namespace drelm::testing;

namespace {

std::string Name(std::mt19937& rng, const std::string& base) { return SometimesBrokenName(rng, base); }

std::int32_t Number(std::mt19937& rng, std::int32_t usual) { return SometimesEdgeNumber(rng, usual, 200); }

std::string ValidFile(std::mt19937& rng) {
  const std::uint16_t versions[] = {4096, 4097, 4098, 4099, 4100, 4101, 4101, 4200};
  const std::uint16_t version = versions[rng() % std::size(versions)];
  TBookmarkFileBytes bytes(version);
  const int folders = static_cast<int>(rng() % 5);
  int level = 0;
  for (int f = 0; f < folders; ++f) {
    level = std::max(0, level + static_cast<int>(rng() % 4) - 1);
    const int entries = static_cast<int>(rng() % 3);
    bytes.Folder(std::string(rng() % 6, static_cast<char>('a' + f)), Number(rng, level), entries);
    for (int e = 0; e < entries; ++e)
      bytes.Entry({Name(rng, "h" + std::to_string(e) + ".example"), Name(rng, "user"), Name(rng, "pw"),
                   Name(rng, "Desc"), Name(rng, "/local"), Name(rng, "/remote"), rng() % 3 ? "" : "guard",
                   static_cast<std::uint16_t>(rng()), static_cast<std::uint16_t>(rng() % 10), 60, 30, 120,
                   static_cast<std::uint16_t>(rng() % 3), static_cast<std::uint8_t>(rng() % 3)});
  }
  return bytes.Text();
}

std::string Damage(std::string text, std::mt19937& rng) {
  static const char* const kPieces[] = {
      "\x02\x00\x00\x00", "\xff\xff\xff\xff", "\xf0\xff\xff\x7f", "\x00\x00\x00\x00", "\x1A", "\xff"};
  return DamagedText(std::move(text), rng, kPieces, 27);
}

TEST(BookmarkFileRandomInput, PropertiesHoldForDamagedFiles) {
  // Each check saves and syncs a file: in memory, where a sync costs nothing.
  TTempFolder scratch("drelm-bookmark-random", MemoryTempRoot());
  std::mt19937 rng(20261213);
  for (int i = 0; i < 3000; ++i) {
    const std::string input = Damage(ValidFile(rng), rng);
    const char* broken = drelm::fuzz::CheckBookmarkFile(input, scratch.Path().string());
    ASSERT_EQ(broken, nullptr) << broken << " in " << ::testing::PrintToString(input);
  }
}

}  // namespace

// ParseURL and DecodeURL on many generated inputs, with the same property
// checks as the libFuzzer target; fixed seed, so every run sees the same inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/url_data.h"
#include "fuzz/parse_url_fuzz_body.h"

namespace {

std::string MakeInput(std::mt19937& rng) {
  static const char* const kPrefixes[] = {"ftp://", "FTP://", "fTp://", "http://", "HTTP:/",
                                          "http:/", "ftp:/",  "ftp:",   "",        "ftp://u:p@h:21/"};
  static const std::string kAlphabet = "aZ09:@/%.%-_ fF2G/:@%%";
  static const char* const kPieces[] = {"%41",          "%2F", "%3a", "%40",    "%25",    "%00",
                                        "%0d%0A",       "%0a", "%ff", ":65535", ":65536", ":0",
                                        ":99999999999", "@",   "//",  "%",      "%4"};
  std::uniform_int_distribution<int> pick(0, 99);
  std::string text = kPrefixes[std::uniform_int_distribution<std::size_t>(0, std::size(kPrefixes) - 1)(rng)];
  const int length = std::uniform_int_distribution<int>(0, 40)(rng);
  for (int i = 0; i < length; ++i) {
    const int p = pick(rng);
    if (p < 70) {
      text += kAlphabet[std::uniform_int_distribution<std::size_t>(0, kAlphabet.size() - 1)(rng)];
    } else if (p < 85) {
      text += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(rng)];
    } else {
      text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    }
  }
  return text;
}

TEST(URLRandomInput, PropertiesHoldForGeneratedInputs) {
  std::mt19937 rng(20240607);
  int accepted = 0;
  int rejectedWithScheme = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string input = MakeInput(rng);
    const char* broken = drelm::fuzz::CheckParseURL(input);
    ASSERT_TRUE(broken == nullptr) << broken << "\ninput: " << ::testing::PrintToString(input);
    drelm::engine::TURLData url;
    if (drelm::engine::ParseURL(input, url))
      ++accepted;
    else if (input.rfind("ftp://", 0) == 0)
      ++rejectedWithScheme;
  }
  // The generator reaches both outcomes often, or the run above proves little.
  EXPECT_GT(accepted, 20000);
  EXPECT_GT(rejectedWithScheme, 5000);
}

TEST(URLRandomInput, PropertiesHoldForRandomBytes) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string input(std::uniform_int_distribution<std::size_t>(0, 64)(rng), '\0');
    for (char& c : input) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    if (i % 2 == 0) input.insert(0, i % 4 == 0 ? "ftp://" : "http:/");
    const char* broken = drelm::fuzz::CheckParseURL(input);
    ASSERT_TRUE(broken == nullptr) << broken << "\ninput: " << ::testing::PrintToString(input);
  }
}

}  // namespace

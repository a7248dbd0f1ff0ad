// The language file reader on many generated inputs, with the same property
// checks as the libFuzzer target; fixed seed, so every run sees the same inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/language_file_fuzz_body.h"

namespace {

std::string MakeInput(std::mt19937& rng) {
  static const char* const kPieces[] = {"<VerInfo>",  "</verinfo>",  "<Strings>", "</Strings>",
                                        "<Mainform>", "</MAINFORM>", "\r\n",      "\n",
                                        "\r",         ";",           "=",         "@",
                                        "@@",         "#13#10",      "#13#1",     "Version=13207",
                                        "Label1=",    "%s",          "%.2n",      "%",
                                        "<",          ">",           "</"};
  std::string text;
  const int length = std::uniform_int_distribution<int>(0, 50)(rng);
  for (int i = 0; i < length; ++i) {
    if (rng() % 4 == 0) {
      text += static_cast<char>(rng() & 0xFF);
    } else {
      text += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(rng)];
    }
  }
  return text;
}

}  // namespace

TEST(LanguageRandomInput, PropertiesHoldForGeneratedInputs) {
  std::mt19937 rng(13207);
  for (int i = 0; i < 20000; ++i) {
    const std::string input = MakeInput(rng);
    const char* broken = drelm::fuzz::CheckLanguageFile(input);
    ASSERT_EQ(broken, nullptr) << broken << " in " << testing::PrintToString(input);
  }
}

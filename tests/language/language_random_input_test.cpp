// The language file reader on many generated inputs, with the same property
// checks as the libFuzzer target; fixed seed, so every run sees the same inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/language_file_fuzz_body.h"
#include "tests/support/random_text.h"

namespace {

std::string MakeInput(std::mt19937& rng) {
  static const char* const kPieces[] = {"<VerInfo>",  "</verinfo>",  "<Strings>", "</Strings>",
                                        "<Mainform>", "</MAINFORM>", "\r\n",      "\n",
                                        "\r",         ";",           "=",         "@",
                                        "@@",         "#13#10",      "#13#1",     "Version=13207",
                                        "Label1=",    "%s",          "%.2n",      "%",
                                        "<",          ">",           "</"};
  return drelm::testing::RandomTextOfPieces(rng, kPieces, 50);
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

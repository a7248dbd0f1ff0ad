// The settings store reader on many generated inputs, with the same property
// checks as the libFuzzer target; fixed seed, so every run sees the same inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/settings_store_fuzz_body.h"
#include "tests/support/random_text.h"

namespace {

// Joins random pieces from the table below, so section brackets, value prefixes, escapes and
// format directives show up far more often than they would in uniform random bytes.
std::string MakeInput(std::mt19937& rng) {
  static const char* const kPieces[] = {"[",          "]",
                                        "\n",         "\r\n",
                                        "=",          "sz:",
                                        "dword:",     "hex:",
                                        "hex(4):",    "hex(",
                                        "):",         "\\",
                                        "\\x",        "\\0",
                                        "\\n",        "00000100",
                                        "01,02",      ",",
                                        ";",          "%s",
                                        "%.2n",       "Software\\DrelmFTP",
                                        "ConTimeout", "ff",
                                        "\\xZZ",      "%"};
  return drelm::testing::RandomTextOfPieces(rng, kPieces, 60);
}

}  // namespace

TEST(SettingsStoreRandomInput, PropertiesHoldForGeneratedInputs) {
  // A fixed seed gives the same 20000 inputs on every run, so any failure can be repeated.
  std::mt19937 rng(20261212);
  for (int i = 0; i < 20000; ++i) {
    const std::string input = MakeInput(rng);
    // Null means every property held. Otherwise the returned text names the broken property, and
    // the assertion prints it with the quoted input, stopping at the first failure.
    const char* broken = drelm::fuzz::CheckSettingsStore(input);
    ASSERT_EQ(broken, nullptr) << broken << " in " << testing::PrintToString(input);
  }
}

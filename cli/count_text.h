#pragma once
// Counts in drelmftp-cli's messages, with the noun in the number it needs:
// "1 file", "0 files", "2 files". Pure functions; any thread.
#include <cstdint>
#include <string>

namespace drelm::cli {

// `one` for a count of 1, `many` for any other.
const char* CountNoun(std::int64_t count, const char* one, const char* many);

// The count in decimal digits, a blank and the noun.
std::string CountText(std::int64_t count, const char* one, const char* many);

}  // namespace drelm::cli

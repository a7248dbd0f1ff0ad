#pragma once
// Small text helpers shared by the engine: number conversion with the
// conversion failure message, fields of separated values, ASCII case.
// Pure functions.
#include <cstdint>
#include <string>
#include <string_view>

namespace drelm::engine {

// Reads a whole text as a decimal number (leading blanks and a sign allowed).
// Throws EConvertError "'<text>' is not a valid integer value" otherwise.
std::int64_t StrToInt(std::string_view text);
// As StrToInt, but gives `fallback` instead of throwing.
std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback);

// Field n (from 1) of a text separated by `separator`; empty when missing.
std::string SeparatedField(std::string_view text, int n, char separator = ':');

// ASCII case only: std::toupper and friends are locale-bound and undefined
// for negative char values, and protocol text may hold any byte.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A copy of `text` in ASCII lower case.
inline std::string AsciiLowerCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Whether `text` starts with `prefix`, written in upper case, in any case.
inline bool StartsWithUpper(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiUpper(text[i]) != prefix[i]) return false;
  return true;
}

}  // namespace drelm::engine

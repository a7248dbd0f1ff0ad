#pragma once
// Small text helpers shared by the engine: number conversion with the
// conversion failure message, fields of separated values. Pure functions.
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

}  // namespace drelm::engine

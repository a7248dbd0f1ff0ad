#pragma once
// Whole numbers read from setting texts the way the settings always read
// them: optional leading blanks, an optional sign, decimal digits or "$"
// followed by hexadecimal digits, 32 bits. Anything else is a conversion
// error with the text "'<text>' is not a valid integer value". Pure functions.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ftp_strings.h"

namespace drelm::settings {

// The engine's conversion error: one type for every "not a valid integer".
using engine::EConvertError;

std::optional<std::int32_t> TryStrToInt(const std::string& text);
// Throws EConvertError.
std::int32_t StrToInt(const std::string& text);

}  // namespace drelm::settings

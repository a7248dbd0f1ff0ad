#pragma once
// FormatByteSize: a byte count as the window shows it, e.g. "1.50 KB (1,536
// Bytes)"; below 1024 just "n Bytes". Pure function.
#include <cstdint>
#include <string>

#include "platform/text_format.h"

namespace drelm::client {

std::string FormatByteSize(std::int32_t bytes, const platform::TNumberFormat& numbers = {});
// The same for sums beyond 2 GiB (folder totals), with "TB" from 1 TiB on.
std::string FormatByteSize64(std::int64_t bytes, const platform::TNumberFormat& numbers = {});

}  // namespace drelm::client

/*
 * Picks the largest binary unit whose range holds the count and shows the count in it with two
 * decimals, next to the exact number of bytes.
 */
#include "client/byte_size.h"

namespace drelm::client {

std::string FormatByteSize(std::int32_t bytes, const platform::TNumberFormat& numbers) {
  return FormatByteSize64(bytes, numbers);
}

std::string FormatByteSize64(std::int64_t bytes, const platform::TNumberFormat& numbers) {
  // Negative counts also take this branch.
  if (bytes < 1024) return platform::FormatText("%d Bytes", {static_cast<long long>(bytes)}, numbers);
  double scaled;
  const char* unit;
  // Each bound is one below the next power of 1024, so 1,536 bytes gives 1.50 KB and exactly
  // 1,048,576 bytes gives 1.00 MB.
  if (bytes <= 1048575) {
    scaled = static_cast<double>(bytes) / 1024.0;
    unit = "KB";
  } else if (bytes <= 1073741823) {
    scaled = static_cast<double>(bytes) / 1048576.0;
    unit = "MB";
  } else if (bytes <= 1099511627775LL) {
    scaled = static_cast<double>(bytes) / 1073741824.0;
    unit = "GB";
  } else {
    scaled = static_cast<double>(bytes) / 1099511627776.0;
    unit = "TB";
  }
  return platform::FormatText("%.2n %s (%.0n Bytes)", {scaled, unit, static_cast<double>(bytes)}, numbers);
}

}  // namespace drelm::client

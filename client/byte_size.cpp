#include "client/byte_size.h"

namespace drelm::client {

std::string FormatByteSize(std::int32_t bytes, const platform::TNumberFormat& numbers) {
  if (bytes < 1024) return platform::FormatText("%d Bytes", {bytes}, numbers);
  double scaled;
  const char* unit;
  if (bytes <= 1048575) {
    scaled = bytes / 1024.0;
    unit = "KB";
  } else if (bytes > 1073741823) {
    scaled = bytes / 1073741824.0;
    unit = "GB";
  } else {
    scaled = bytes / 1048576.0;
    unit = "MB";
  }
  return platform::FormatText("%.2n %s (%.0n Bytes)", {scaled, unit, bytes}, numbers);
}

}  // namespace drelm::client

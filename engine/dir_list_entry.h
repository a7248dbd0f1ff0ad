#pragma once
// One parsed entry of a remote directory listing.
#include <cstdint>
#include <string>

#include "engine/date_time.h"

namespace drelm::engine {

enum TDirEntryKind : std::uint8_t { dkFile = 0, dkDirectory = 1, dkLink = 2 };

struct TDirListEntry {
  std::uint8_t Kind = dkFile;
  std::string Name;
  std::string Attributes;  // permission column; empty for formats without one
  std::int64_t Size = 0;   // bytes
  TDateTime Date = 0;
};

}  // namespace drelm::engine

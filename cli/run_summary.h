#pragma once
// The line that ends a run of drelmftp-cli:
// "3 files (1 already complete), 1,024 bytes, 0 failures, 2.5 s".
// Pure function; any thread.
#include <cstdint>
#include <string>

namespace drelm::cli {

struct TRunCounts {
  int Files = 0;    // transferred or found complete
  int Skipped = 0;  // of those, found complete
  std::int64_t Bytes = 0;
  int Failures = 0;
};

// `elapsed` is the time the run took, as it is to be shown.
std::string SummaryLine(const TRunCounts& counts, const std::string& elapsed);

}  // namespace drelm::cli

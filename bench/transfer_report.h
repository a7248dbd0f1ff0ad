#pragma once
// The closing line of the transfer benchmarks: the median wall time of the
// rounds, the rate it gives and the program's peak memory. The comparison
// scripts in bench/ read the "median N ms" part.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace drelm::bench {

// Peak resident memory of this process in KiB, from /proc.
inline long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Prints "<what> <bytes> bytes, block <block>: median <ms> ms over <rounds>
// rounds (<rate> MB/s), peak memory <kib> KiB".
inline void PrintTransferReport(const char* what, std::int64_t bytes, std::int32_t block,
                                std::vector<std::int64_t> times) {
  std::sort(times.begin(), times.end());
  const std::int64_t median = times.empty() ? 0 : times[times.size() / 2];
  std::printf(
      "%s %lld bytes, block %d: median %lld ms over %d rounds (%.1f MB/s), peak memory %ld KiB\n", what,
      static_cast<long long>(bytes), block, static_cast<long long>(median), static_cast<int>(times.size()),
      median > 0 ? static_cast<double>(bytes) / 1000.0 / static_cast<double>(median) : 0.0, PeakMemoryKb());
}

}  // namespace drelm::bench

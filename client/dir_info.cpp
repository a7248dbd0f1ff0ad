/*
 * Counts and sums a pane's rows. A row without a directory icon counts as a file, and a row with
 * one counts as a directory, except "..". Sizes below zero count as 0, and sums stop at the int64
 * maximum instead of overflowing.
 */
#include "client/dir_info.h"

#include <limits>

#include "client/pane_sort.h"

namespace drelm::client {

namespace {

std::int64_t SaturatedAdd(std::int64_t sum, std::int64_t size) {
  const std::int64_t clamped = size < 0 ? 0 : size;
  // With the sum at the maximum minus 5 and a size of 10, the result is the maximum rather than a
  // wrapped negative number.
  return sum > std::numeric_limits<std::int64_t>::max() - clamped ? std::numeric_limits<std::int64_t>::max()
                                                                  : sum + clamped;
}

}  // namespace

TDirInfoSums SumDirInfo(const std::vector<TDirInfoRow>& rows) {
  TDirInfoSums sums;
  for (const TDirInfoRow& row : rows) {
    if (!IsDirectoryIcon(row.Icon)) {
      sums.TotalSize = SaturatedAdd(sums.TotalSize, row.Size);
      ++sums.TotalFiles;
      if (row.Selected) {
        ++sums.SelectedFiles;
        sums.SelectedSize = SaturatedAdd(sums.SelectedSize, row.Size);
      }
    } else if (row.Name != "..") {
      ++sums.TotalDirectories;
      if (row.Selected) ++sums.SelectedDirectories;
    }
  }
  return sums;
}

}  // namespace drelm::client

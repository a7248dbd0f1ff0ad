#pragma once
// The sums the directory information dialog shows for a pane: files (rows
// with a file icon) with their total size, directories (directory-like rows
// but ".."), and the same for the selected rows. Sizes are summed in 64
// bits and saturate; the dialog shows them clamped to what its byte-size
// text counts. Pure function; any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace drelm::client {

struct TDirInfoRow {
  std::string Name;
  int Icon = 0;
  std::int64_t Size = 0;
  bool Selected = false;
};

struct TDirInfoSums {
  std::int64_t TotalSize = 0;
  int TotalFiles = 0;
  int TotalDirectories = 0;
  std::int64_t SelectedSize = 0;
  int SelectedFiles = 0;
  int SelectedDirectories = 0;
};

TDirInfoSums SumDirInfo(const std::vector<TDirInfoRow>& rows);

}  // namespace drelm::client

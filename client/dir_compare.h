#pragma once
// Comparing the two file panes: which rows of the source pane the target
// pane lacks, or holds with another size text. Names are compared whole,
// letter case ignored (ASCII); sizes as the texts the panes show. The
// parent entry ".." takes no part on either side. One pass over each side
// with a hash table, so 100,000 rows per side take a few milliseconds.
// Pure function; any thread.
#include <string>
#include <vector>

namespace drelm::client {

struct TCompareRow {
  std::string Name;
  std::string SizeText;
};

// For each source row: true when it is to be selected (missing from the
// target, or its size text differs); false for ".." and for matching rows.
std::vector<bool> CompareRows(const std::vector<TCompareRow>& source, const std::vector<TCompareRow>& target);

class TPaneModel;
// The rows of the source pane that CompareRows picks, by their "Filename"
// and "Size" texts, in ascending order.
std::vector<int> ComparePanes(const TPaneModel& source, const TPaneModel& target);

}  // namespace drelm::client

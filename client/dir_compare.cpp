/*
 * Puts each target name, lower-cased, into a hash table that points at its size text, then checks
 * each source row with one lookup. ComparePanes reads the two panes' first two columns and turns
 * the true marks into row numbers.
 */
#include "client/dir_compare.h"

#include <string_view>
#include <unordered_map>

#include "client/pane_model.h"

namespace drelm::client {

namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace

std::vector<bool> CompareRows(const std::vector<TCompareRow>& source,
                              const std::vector<TCompareRow>& target) {
  // The first target row of a name counts, as a search from the top finds it.
  std::unordered_map<std::string, const std::string*> sizes;
  sizes.reserve(target.size());
  for (const TCompareRow& row : target) {
    if (row.Name == "..") continue;
    // emplace leaves an existing key alone: with target rows "A.txt" of "10" and "a.txt" of "20",
    // the key "a.txt" keeps "10".
    sizes.emplace(Folded(row.Name), &row.SizeText);
  }
  std::vector<bool> selected(source.size(), false);
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i].Name == "..") continue;
    const auto found = sizes.find(Folded(source[i].Name));
    // Source "README" of "5" against target "readme" of "5" stays unselected; with a target size
    // text of "6", or with no "readme" at all, it is selected.
    selected[i] = found == sizes.end() || *found->second != source[i].SizeText;
  }
  return selected;
}

namespace {

std::vector<TCompareRow> RowsOf(const TPaneModel& pane) {
  std::vector<TCompareRow> rows;
  rows.reserve(static_cast<std::size_t>(pane.RowCount()));
  // Column 0 gives the name and column 1 the size text of each row.
  for (int row = 0; row < pane.RowCount(); ++row) rows.push_back({pane.Text(row, 0), pane.Text(row, 1)});
  return rows;
}

}  // namespace

std::vector<int> ComparePanes(const TPaneModel& source, const TPaneModel& target) {
  const std::vector<bool> picked = CompareRows(RowsOf(source), RowsOf(target));
  std::vector<int> rows;
  for (std::size_t row = 0; row < picked.size(); ++row)
    if (picked[row]) rows.push_back(static_cast<int>(row));
  return rows;
}

}  // namespace drelm::client

/*
 * Holds a vector of names and serves it through the client list-model interface; each mutator
 * first edits the vector and then makes the matching Announce call for the rows it touched, so the
 * call always sees the data as it now stands.
 */
#pragma once
// A small list model for the Qt list tests: names in the caption column,
// their length in a right-aligned second column.
#include <string>
#include <utility>
#include <vector>

#include "client/list_model.h"

namespace drelm::gui::test {

class TFakeListModel : public client::TListModel {
 public:
  explicit TFakeListModel(std::vector<std::string> names = {}) : names_(std::move(names)) {}

  int RowCount() const override { return static_cast<int>(names_.size()); }
  // Any column other than 0 shows the name's byte length, so "abc" gives "3"; at() throws for a
  // row outside the vector.
  std::string Text(int row, int column) const override {
    const std::string& name = names_.at(static_cast<std::size_t>(row));
    return column == 0 ? name : std::to_string(name.size());
  }
  // Alternates the icon by row parity: even rows 2, odd rows 3.
  int Icon(int row) const override { return row % 2 == 0 ? 2 : 3; }
  int ColumnCount() const override { return 2; }
  bool RightAligned(int column) const override { return column == 1; }

  // at may range from 0 to the current size; inserting at the size appends.
  void Insert(int at, std::vector<std::string> names) {
    const int count = static_cast<int>(names.size());
    names_.insert(names_.begin() + at, names.begin(), names.end());
    AnnounceInserted(at, count);
  }
  // at + count must not pass the size, or erase is undefined.
  void Remove(int at, int count) {
    names_.erase(names_.begin() + at, names_.begin() + at + count);
    AnnounceRemoved(at, count);
  }
  void Reset(std::vector<std::string> names) {
    names_ = std::move(names);
    AnnounceReset();
  }
  void Rename(int row, std::string name) {
    names_.at(static_cast<std::size_t>(row)) = std::move(name);
    AnnounceChanged(row, row);
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace drelm::gui::test

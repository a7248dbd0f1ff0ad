#pragma once
// A view of a list model for logic tests: it copies the rows' texts and
// icons when it attaches and afterwards only through what the model
// announces, as a view would. So comparing its rows with the expected ones
// checks the model's texts and its announcements together; a wrong or missing
// announcement leaves it behind (or fails at once for an impossible one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/list_model.h"

namespace drelm::client::test {

class TListMirror : public TListModelListener {
 public:
  struct TRow {
    std::vector<std::string> Texts;  // caption first
    int Icon = -1;
  };

  // Attaches to `model`, which must outlive every announcement the mirror
  // gets; the mirror never detaches (the model may go first).
  explicit TListMirror(TListModel& model) : model_(model) {
    model_.SetListener(this);
    RowsReset();
  }

  const std::vector<TRow>& Rows() const { return rows_; }
  std::vector<std::vector<std::string>> Texts() const {
    std::vector<std::vector<std::string>> texts;
    for (const TRow& row : rows_) texts.push_back(row.Texts);
    return texts;
  }
  // The column `column` of every row.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    for (const TRow& row : rows_) texts.push_back(row.Texts.at(static_cast<std::size_t>(column)));
    return texts;
  }
  int Resets = 0;
  int Inserts = 0;
  int Removes = 0;
  int SelectionChanges = 0;

  void RowsReset() override {
    ++Resets;
    rows_.clear();
    for (int row = 0; row < model_.RowCount(); ++row) rows_.push_back(Read(row));
  }
  void RowsInserted(int first, int count) override {
    ++Inserts;
    ASSERT_GE(first, 0);
    ASSERT_LE(static_cast<std::size_t>(first), rows_.size());
    for (int i = 0; i < count; ++i) rows_.insert(rows_.begin() + first + i, Read(first + i));
  }
  void RowsRemoved(int first, int count) override {
    ++Removes;
    ASSERT_GE(first, 0);
    ASSERT_LE(static_cast<std::size_t>(first + count), rows_.size());
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  }
  void RowsChanged(int first, int last) override {
    for (int row = first; row <= last && row < static_cast<int>(rows_.size()); ++row)
      rows_[static_cast<std::size_t>(row)] = Read(row);
  }
  void SelectionChanged() override { ++SelectionChanges; }

 private:
  TRow Read(int row) const {
    TRow read;
    for (int column = 0; column < model_.ColumnCount(); ++column)
      read.Texts.push_back(model_.Text(row, column));
    read.Icon = model_.Icon(row);
    return read;
  }

  TListModel& model_;
  std::vector<TRow> rows_;
};

}  // namespace drelm::client::test

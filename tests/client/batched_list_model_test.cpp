// A list model over rows kept elsewhere: single changes are announced one by
// one, a batch once at its outer end (one insertion when rows were only
// appended, else one reset, nothing without a change).
#include "client/batched_list_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/list_mirror.h"

using drelm::client::TBatchedListModel;
using drelm::client::test::TListMirror;

namespace {

// Rows "r0", "r1" ... in a vector; `Op` changes them the way the queue does.
class TVectorModel : public TBatchedListModel {
 public:
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string Text(int row, int) const override { return rows_.at(static_cast<std::size_t>(row)); }
  int Icon(int) const override { return -1; }
  int ColumnCount() const override { return 1; }

  // "+i" inserts a row at i ("+$" at the end), "-i" removes row i,
  // "[" and "]" open and close a batch.
  void Op(const std::string& op) {
    if (op == "[") return BeginBatch();
    if (op == "]") return EndBatch();
    if (op[0] == '+') {
      const int at = op == "+$" ? RowCount() : std::stoi(op.substr(1));
      rows_.insert(rows_.begin() + at, "r" + std::to_string(next_++));
      RowInserted(at);
    } else {
      const int at = std::stoi(op.substr(1));
      rows_.erase(rows_.begin() + at);
      RowRemoved(at);
    }
  }

 private:
  std::vector<std::string> rows_;
  int next_ = 0;
};

struct TBatchCase {
  const char* Name;
  std::vector<std::string> Ops;  // after three rows appended one by one
  int Inserts;                   // announcements after those three
  int Removes;
  int Resets;
};

TEST(BatchedListModel, ABatchIsOneAnnouncementOfTheRightKind) {
  const TBatchCase cases[] = {
      {"single changes", {"+0", "-1", "+$"}, 2, 1, 0},
      {"appends only", {"[", "+$", "+$", "+$", "]"}, 1, 0, 0},
      {"an insertion in the middle", {"[", "+$", "+1", "]"}, 0, 0, 1},
      {"a removal", {"[", "-0", "]"}, 0, 0, 1},
      {"appends after a removal", {"[", "-2", "+$", "]"}, 0, 0, 1},
      {"nested", {"[", "+$", "[", "+$", "]", "+$", "]"}, 1, 0, 0},
      {"nothing changed", {"[", "[", "]", "]"}, 0, 0, 0},
      {"an end without a begin", {"]", "+$"}, 1, 0, 0},
  };
  for (const TBatchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectorModel model;
    for (int i = 0; i < 3; ++i) model.Op("+$");
    TListMirror mirror(model);
    for (const std::string& op : c.Ops) model.Op(op);
    EXPECT_FALSE(model.InBatch());
    EXPECT_EQ(mirror.Inserts, c.Inserts);
    EXPECT_EQ(mirror.Removes, c.Removes);
    EXPECT_EQ(mirror.Resets - 1, c.Resets);
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < model.RowCount(); ++row) rows.push_back({model.Text(row, 0)});
    EXPECT_EQ(mirror.Texts(), rows) << "the view shows the rows the model keeps";
  }
}

}  // namespace

// The Downloads list keeps a bounded number of rows and tells its listener.
#include "client/download_list.h"

#include <gtest/gtest.h>

namespace drelm::client {
namespace {

class TCountingListener : public TListModelListener {
 public:
  int Inserted = 0, Removed = 0, Resets = 0;
  void RowsReset() override { ++Resets; }
  void RowsInserted(int, int count) override { Inserted += count; }
  void RowsRemoved(int, int count) override { Removed += count; }
  void RowsChanged(int, int) override {}
  void SelectionChanged() override {}
};

TEST(DownloadList, KeepsTheNewestRowsUpToItsLimitAndClearsOnRequest) {
  TDownloadList list;
  TCountingListener listener;
  list.SetListener(&listener);
  const int total = static_cast<int>(TDownloadList::kMostRows) + 2;
  for (int i = 0; i < total; ++i)
    list.Add({"file" + std::to_string(i), "OK", "ZIP", "1", kDownloadIconArchive});
  ASSERT_EQ(list.RowCount(), static_cast<int>(TDownloadList::kMostRows));
  EXPECT_EQ(list.Text(0, 0), "file2") << "the oldest rows went first";
  EXPECT_EQ(list.Text(list.RowCount() - 1, 0), "file" + std::to_string(total - 1));
  EXPECT_EQ(list.Text(0, 2), "ZIP");
  EXPECT_EQ(list.Text(0, 4), "") << "no fifth column";
  EXPECT_EQ(list.Text(-1, 0), "");
  EXPECT_EQ(list.Icon(list.RowCount()), -1);
  EXPECT_EQ(listener.Inserted, total);
  EXPECT_EQ(listener.Removed, 2);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(listener.Resets, 1);
}

}  // namespace
}  // namespace drelm::client

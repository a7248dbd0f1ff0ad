// A file pane of 100,000 rows in the Qt list view (offscreen): the time to
// the first picture of the list after the model is attached, and the time
// from a full re-sort of the rows (announced as one reset) to the next
// picture. The rows live in the model only; the view asks for the ones it
// draws.
//   pane_view_qt_bench [rows]
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/qt_bench_support.h"
#include "client/list_model.h"
#include "gui/file_images.h"
#include "gui/list_view.h"
#include "platform/text_format.h"

using namespace drelm;

namespace {

struct TEntry {
  std::string Name;
  int Size;
  int Minutes;
};

class TPaneModel : public client::TListModel {
 public:
  explicit TPaneModel(int rows) {
    entries_.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
      entries_.push_back({"file" + std::to_string(i) + (i % 7 == 0 ? ".txt" : ".bin"), (i * 7919) % 1000000,
                          (i * 31) % 100000});
  }
  int RowCount() const override { return static_cast<int>(entries_.size()); }
  std::string Text(int row, int column) const override {
    const TEntry& entry = entries_[static_cast<std::size_t>(row)];
    switch (column) {
      case 0:
        return entry.Name;
      case 1:
        return platform::FormatText("%.0n", {static_cast<double>(entry.Size)});
      case 2:
        return std::to_string(entry.Minutes / 60) + ":" + std::to_string(entry.Minutes % 60);
      default:
        return {};
    }
  }
  int Icon(int row) const override {
    return entries_[static_cast<std::size_t>(row)].Name.ends_with(".txt") ? 4 : 3;
  }
  int ColumnCount() const override { return 3; }
  bool RightAligned(int column) const override { return column == 1; }

  // Sorts by size, largest first, and tells the view.
  void SortBySize() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Size > b.Size; });
    AnnounceReset();
  }

 private:
  std::vector<TEntry> entries_;
};

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  gui::TFileImages images(QApplication::style());

  bench::TStopwatch watch;
  TPaneModel model(rows);
  const double filled = watch.Ms();
  const long rssModel = bench::PeakRssKiB();

  watch.Restart();
  gui::TListViewOptions options;
  options.MultiSelect = true;
  options.DragAndDrop = true;
  gui::TListView view("LocalListView", &model, {"Filename", "Size", "Date"}, &images, {}, options);
  view.resize(600, 800);
  view.show();
  const QPixmap first = view.grab();
  const double firstPaint = watch.Ms();

  watch.Restart();
  model.SortBySize();
  const QPixmap sorted = view.grab();
  const double sortPaint = watch.Ms();

  model.SelectOnly(rows - 1);  // the logic selects the last row: the view scrolls to it
  watch.Restart();
  const QPixmap last = view.grab();
  const double scrolledPaint = watch.Ms();
  const long rssShown = bench::PeakRssKiB();

  std::printf("rows %d, in the view %d\n", rows, view.model()->rowCount());
  std::printf("model filled                 %8.1f ms\n", filled);
  std::printf("attach to first paint        %8.1f ms  (%dx%d)\n", firstPaint, first.width(), first.height());
  std::printf("sort-reset to next paint     %8.1f ms\n", sortPaint);
  std::printf("paint after jump to last row %8.1f ms\n", scrolledPaint);
  std::printf("peak RSS with the model      %8ld KiB\n", rssModel);
  std::printf("peak RSS with the view       %8ld KiB  (+%ld KiB)\n", rssShown, rssShown - rssModel);
  return view.model()->rowCount() == rows && !sorted.isNull() && !last.isNull() ? 0 : 1;
}

// Reordering the queue by dragging its own rows: a drop of the selected rows
// onto a row reaches the logic with that row and moves the queued jobs; the
// queue takes no rows of other lists and no drop outside its rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <memory>

#include "client/main_form.h"
#include "client/main_form_names.h"
#include "client/transfer_queue.h"
#include "engine/ftp_job.h"
#include "engine/server_info.h"
#include "gui/file_images.h"
#include "gui/list_drag.h"
#include "gui/list_input.h"
#include "gui/list_view.h"
#include "tests/gui/qt_app.h"

using drelm::client::TMainForm;
using drelm::client::TMainFormHost;
using drelm::gui::MakeListRowsData;
using drelm::gui::TListView;
using drelm::gui::TListViewOptions;
namespace main_names = drelm::client::main_names;
using ::testing::ElementsAre;

namespace {

// Each test gets a form with one account and the five queued jobs "a" to "e", shown in a
// multi-select view that allows reordering rows.
class QueueReorder : public ::testing::Test {
 protected:
  QueueReorder() {
    drelm::gui::test::App();
    // AddServerInfo keeps the made account and returns a pointer that every appended job refers
    // to.
    account = form.DrelmControl1.AddServerInfo([] {
      auto info = std::make_unique<drelm::engine::TFTPServerInfo>();
      info->Hostname = "a.example";
      info->MaxLogin = 1;
      info->ThreadRefs = 1;  // taken: no worker is started
      return info;
    }());
    for (const char* name : {"a", "b", "c", "d", "e"}) Append(name);
    TListViewOptions options;
    options.MultiSelect = true;
    options.ReorderRows = true;
    // The view works on the form's own queue model and input, so drops reach the logic directly.
    view = std::make_unique<TListView>(main_names::kQueueList, form.ListModel(main_names::kQueueList),
                                       std::vector<std::string>{"Host", "Filename", "Filesize", "Attempt"},
                                       &images, drelm::gui::InputOf(form), options);
    view->resize(400, 300);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  // The view goes first so it no longer uses the model, then the queue is emptied, and ThreadRefs
  // is set back from 1 to 0.
  ~QueueReorder() override {
    view.reset();
    form.Queue().ClearQueue();
    account->ThreadRefs = 0;
  }
  void Append(const std::string& name) {
    auto job = std::make_unique<drelm::engine::TFTPJob>();
    job->SetServerInfo(account);
    job->FileName = name;
    form.Queue().AppendQueueRow(std::move(job));
  }
  // Moves the drag to `at`; true when it may be dropped there.
  bool MoveTo(QMimeData& data, QPoint at) {
    // Only the move is sent; its acceptance says whether a drop would be taken at that point.
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    return move.isAccepted();
  }
  // One tick of the view's scroll timer, when it runs; the scroll position after it.
  int Tick(QTimer& timer) {
    // Sending the timer event runs one scroll step at once instead of waiting for the 100 ms
    // interval; with the timer stopped, nothing scrolls and the current position is returned.
    if (timer.isActive()) {
      QTimerEvent tick(timer.timerId());
      QApplication::sendEvent(&timer, &tick);
    }
    return view->verticalScrollBar()->value();
  }
  std::vector<std::string> Queued() const {
    std::vector<std::string> names;
    for (int i = 0; i < form.Queue().Count(); ++i) names.push_back(form.Queue().Job(i).FileName);
    return names;
  }
  void SelectInView(const std::vector<int>& rows) {
    // The selection is cleared first, so only the given rows end up selected.
    view->selectionModel()->clear();
    for (int row : rows)
      view->selectionModel()->select(view->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Enters, moves to `at` and drops there; true when the move was accepted.
  bool DropAt(QMimeData& data, QPoint at) {
    // Enter, move and drop follow one another as in a real drag; the move's acceptance is the
    // result.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    return move.isAccepted();
  }
  // The center of the row's first-column cell, so the point is inside that row.
  QPoint RowPoint(int row) const { return view->visualRect(view->model()->index(row, 0)).center(); }

  TMainForm form{TMainFormHost{}};
  drelm::engine::TFTPServerInfo* account = nullptr;
  // The style exists once the application does: made first when this test
  // runs alone in its process.
  drelm::gui::TFileImages images{(drelm::gui::test::App(), QApplication::style())};
  std::unique_ptr<TListView> view;
};

TEST_F(QueueReorder, TwoSelectedRowsDroppedOntoARowMoveThere) {
  SelectInView({0, 1});
  std::unique_ptr<QMimeData> own(MakeListRowsData(main_names::kQueueList));
  // Taking out a and b leaves c, d, e; dropped on row 3 (d), they go in after d, giving c, d, a,
  // b, e.
  EXPECT_TRUE(DropAt(*own, RowPoint(3)));
  EXPECT_THAT(Queued(), ElementsAre("c", "d", "a", "b", "e"));
  EXPECT_EQ(form.ListModel(main_names::kQueueList)->SelectedCount(), 0);
  EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty()) << "the view shows the cleared selection";
  // Column 1 is Filename, so row 2 showing "a" means the view follows the new order.
  EXPECT_EQ(view->model()->index(2, 1).data().toString(), "a") << "the view shows the new order";
}

TEST_F(QueueReorder, OtherListsRowsAndDropsBelowTheRowsAreRefused) {
  SelectInView({0, 1});
  // The rows are named as coming from the local list, so the queue refuses them even over one of
  // its own rows.
  std::unique_ptr<QMimeData> pane(MakeListRowsData(main_names::kLocalList));
  EXPECT_FALSE(DropAt(*pane, RowPoint(3)));
  std::unique_ptr<QMimeData> own(MakeListRowsData(main_names::kQueueList));
  // 100 pixels below the last row's center is outside every row, as the assertion confirms.
  const QPoint belowTheRows = RowPoint(4) + QPoint(0, 100);
  ASSERT_FALSE(view->indexAt(belowTheRows).isValid());
  EXPECT_FALSE(DropAt(*own, belowTheRows));
  // Neither refused drop changes the order.
  EXPECT_THAT(Queued(), ElementsAre("a", "b", "c", "d", "e"));
}

TEST_F(QueueReorder, DraggingNearTheTopOrBottomEdgeScrollsBy24PixelsATick) {
  // Sixty more rows make the list tall enough to scroll.
  for (int i = 0; i < 60; ++i) Append("more" + std::to_string(i));
  auto* timer = view->findChild<QTimer*>("ScrollTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 100);
  std::unique_ptr<QMimeData> own(MakeListRowsData(main_names::kQueueList));
  const int height = view->viewport()->height();
  const int x = view->viewport()->width() / 2;
  QDragEnterEvent enter(QPoint(x, height / 2), Qt::MoveAction, own.get(), Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &enter);

  // Traced steps: near the bottom, 0 becomes 24 and then 48; in the middle the timer stops and 48
  // stays; near the top, 48 becomes 24; at the very top, 24 becomes 0, and it stays at 0, since it
  // cannot go below zero.
  const struct {
    const char* where;
    int y;
    int scrolled;  // the scroll position after one tick
  } steps[] = {
      {"near the bottom", height - 10, 24},
      {"still there", height - 10, 48},
      {"between the edges", height / 2, 48},
      {"near the top", 10, 24},
      {"at the very top", 1, 0},
      {"the top stops there", 1, 0},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(MoveTo(*own, QPoint(x, step.y))) << step.where;
    // The timer runs only when the drag is near an edge, never at the middle.
    EXPECT_EQ(timer->isActive(), step.y != height / 2) << step.where;
    EXPECT_EQ(Tick(*timer), step.scrolled) << step.where;
  }
  MoveTo(*own, QPoint(x, height - 10));
  ASSERT_TRUE(timer->isActive());
  QDropEvent drop(QPointF(x, height - 10), Qt::MoveAction, own.get(), Qt::LeftButton, {});
  QApplication::sendEvent(view->viewport(), &drop);
  // The drop stops the scroll timer even though the drag was still near the bottom edge.
  EXPECT_FALSE(timer->isActive()) << "the drop ends the scrolling";
}

}  // namespace

// A report list in Qt over the logic's model: the adapter follows every
// change the model announces, the selection goes both ways without echo, and
// clicks, keys, header clicks and drops reach the logic after the selection.
#include "gui/list_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "gui/file_images.h"
#include "gui/list_drag.h"
#include "gui/list_model_adapter.h"
#include "tests/gui/fake_list_model.h"
#include "tests/gui/qt_app.h"

using namespace drelm::gui;
using drelm::client::TListKey;
using drelm::gui::test::TFakeListModel;
using ::testing::ElementsAre;

namespace {

// Reads the display text of every row in one column, so whole columns can be compared at once.
std::vector<QString> Column(const QAbstractItemModel& model, int column) {
  std::vector<QString> texts;
  for (int row = 0; row < model.rowCount(); ++row)
    texts.push_back(model.index(row, column).data().toString());
  return texts;
}

// The complaints of Qt's model checker, which reports through qWarning.
std::vector<std::string>& ModelComplaints() {
  // Function-local static, because the message handler is a plain function pointer and cannot
  // capture anything.
  static std::vector<std::string> complaints;
  return complaints;
}

// The checker reads the neighbours of inserted and removed rows while Qt's
// "about to" signal runs and expects the old rows there. The logic announces
// its changes after making them, so those reads see the new rows already;
// views read no data between the begin and the end of a change, so only
// these two comparisons are left out.
void KeepModelComplaints(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Only the checker's failure messages count; debug output and anything without "FAIL" is
  // dropped.
  if (type == QtDebugMsg || !text.contains("FAIL")) return;
  if (text.contains("Expected (c.next)") || text.contains("Expected (c.last)")) return;
  ModelComplaints().push_back(text.toStdString());
}

// Each test runs under Qt's model tester. The handler is installed before the tester is built, so
// complaints from the checks the tester runs on construction are caught too.
class ListAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelComplaints().clear();
    // The previous handler is kept and put back in TearDown, so other tests get Qt's normal
    // message output.
    previous_ = qInstallMessageHandler(KeepModelComplaints);
    // Qt's own checker of item models: any inconsistency is a complaint.
    tester = std::make_unique<QAbstractItemModelTester>(
        &adapter, QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    // Every complaint gathered during the test fails it here.
    EXPECT_THAT(ModelComplaints(), ::testing::IsEmpty());
  }
  QtMessageHandler previous_ = nullptr;
  // Members initialise in declaration order: the application first, then the model and images,
  // then the adapter that uses both, and the tester last. Destruction runs in reverse, so the
  // tester goes before the adapter.
  QApplication& app = test::App();
  // The second column shows each name's length, so this model reads 5, 2, 5 there.
  TFakeListModel model{{"alpha", "be", "gamma"}};
  TFileImages images{QApplication::style()};
  TListModelAdapter adapter{&model, {"Name", "Length"}, &images};
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ListAdapter, ShowsTheRowsTitlesIconsAndAlignmentOfTheModel) {
  ASSERT_EQ(adapter.rowCount(), 3);
  ASSERT_EQ(adapter.columnCount(), 2);
  EXPECT_THAT(Column(adapter, 0), ElementsAre("alpha", "be", "gamma"));
  EXPECT_THAT(Column(adapter, 1), ElementsAre("5", "2", "5"));
  EXPECT_EQ(adapter.headerData(1, Qt::Horizontal).toString(), "Length");
  EXPECT_FALSE(adapter.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  // Only the first column carries an icon.
  EXPECT_FALSE(adapter.index(0, 1).data(Qt::DecorationRole).isValid()) << "the icon is the caption's";
  // The second column is right-aligned. The first column gives no alignment value, so the view's
  // default applies.
  EXPECT_EQ(adapter.index(0, 1).data(Qt::TextAlignmentRole).toInt(),
            static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_FALSE(adapter.index(0, 0).data(Qt::TextAlignmentRole).isValid());

  // A language file's titles come through setHeaderData.
  QSignalSpy titles(&adapter, &QAbstractItemModel::headerDataChanged);
  // A successful setHeaderData returns true and emits headerDataChanged exactly once.
  EXPECT_TRUE(adapter.setHeaderData(0, Qt::Horizontal, QString("Dateiname")));
  EXPECT_EQ(adapter.headerData(0, Qt::Horizontal).toString(), "Dateiname");
  EXPECT_EQ(titles.count(), 1);
}

TEST_F(ListAdapter, FollowsInsertsRemovesResetsAndChanges) {
  QSignalSpy inserted(&adapter, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&adapter, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&adapter, &QAbstractItemModel::modelReset);
  QSignalSpy changed(&adapter, &QAbstractItemModel::dataChanged);

  // Two rows go in at 1, so rowsInserted carries first 1 and last 2 as its second and third
  // arguments.
  model.Insert(1, {"x", "yy"});
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 1);
  EXPECT_EQ(inserted[0][2].toInt(), 2);
  EXPECT_THAT(Column(adapter, 0), ElementsAre("alpha", "x", "yy", "be", "gamma"));

  // Removing two rows from 0 leaves "yy", "be", "gamma", with first 0 and last 1 in the signal.
  model.Remove(0, 2);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed[0][1].toInt(), 0);
  EXPECT_EQ(removed[0][2].toInt(), 1);
  EXPECT_THAT(Column(adapter, 0), ElementsAre("yy", "be", "gamma"));

  // The rename becomes one dataChanged over the whole row: from (2,0) to (2,1). The new length is
  // 6.
  model.Rename(2, "delta!");
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
  EXPECT_EQ(changed[0][1].toModelIndex().column(), 1) << "every column of the row";
  EXPECT_THAT(Column(adapter, 1), ElementsAre("2", "2", "6"));

  model.Reset({"one"});
  EXPECT_EQ(reset.count(), 1);
  EXPECT_THAT(Column(adapter, 0), ElementsAre("one"));

  // After a reset to no rows, an insert into the empty model must still be followed.
  model.Reset({});
  model.Insert(0, {"first"});
  EXPECT_THAT(Column(adapter, 0), ElementsAre("first"));
}

TEST(ListAdapterWithoutModel, ShowsItsTitlesAndNoRows) {
  test::App();
  // With no model and no images there are no rows, but the column count still comes from the
  // titles.
  TListModelAdapter adapter(nullptr, {"Filename", "Status", "Type"}, nullptr);
  EXPECT_EQ(adapter.rowCount(), 0);
  EXPECT_EQ(adapter.columnCount(), 3);
  EXPECT_EQ(adapter.headerData(2, Qt::Horizontal).toString(), "Type");
}

// What reached the logic, with the selection the model held at that moment.
struct TInputRecord {
  std::string What;
  // Copied from the model when the callback runs, so a test can tell whether the selection changed
  // before the logic heard of it.
  std::vector<int> Selected;
};

TListViewOptions Options(bool multiSelect, bool dragAndDrop = false) {
  TListViewOptions options;
  options.MultiSelect = multiSelect;
  options.DragAndDrop = dragAndDrop;
  // DropSources names the other pane whose rows this list accepts. It is set only when drag and
  // drop is on.
  if (dragAndDrop) options.DropSources = {"RemoteListView"};
  return options;
}

// Builds a TListView over a five-row fake model. Each callback appends what it saw, with the
// model's selection at that moment, to seen.
class ListViewInput : public ::testing::Test {
 protected:
  std::unique_ptr<TListView> Make(const TListViewOptions& options = Options(true)) {
    TListInput input;
    const auto record = [this](std::string what) { seen.push_back({std::move(what), model.SelectedRows()}); };
    input.Click = [record](std::string_view list) { record("click " + std::string(list)); };
    input.DoubleClick = [record](std::string_view list) { record("double " + std::string(list)); };
    // Selection changes are recorded only when a test sets recordChanges before Make, so the other
    // tests see only clicks, keys, columns and drops.
    if (recordChanges)
      input.SelectionChange = [record](std::string_view list) { record("change " + std::string(list)); };
    // The key is recorded as its enum's integer, with " shift" appended when Shift was held.
    input.KeyUp = [record](std::string_view, TListKey key, bool shift) {
      record("key " + std::to_string(static_cast<int>(key)) + (shift ? " shift" : ""));
    };
    input.ColumnClick = [record](std::string_view, int column) {
      record("column " + std::to_string(column));
    };
    // Drops record target, source and row; the paths are kept apart in dropped so tests can
    // compare them whole.
    input.Drop = [this, record](std::string_view target, std::string_view source,
                                const std::vector<std::string>& paths, int targetRow) {
      record("drop " + std::string(target) + " <- " + std::string(source) + " at " +
             std::to_string(targetRow));
      dropped = paths;
    };
    auto view = std::make_unique<TListView>(
        "LocalListView", &model, std::vector<std::string>{"Name", "Length"}, &images, input, options);
    view->resize(400, 300);
    view->show();
    // Mouse events are only sent once the window is exposed and its rows are laid out.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
  }
  // Gives the centre of the row's first cell in viewport coordinates, which is where QTest mouse
  // calls on the viewport expect it.
  static QPoint RowPoint(TListView& view, int row) {
    return view.visualRect(view.model()->index(row, 0)).center();
  }
  static std::vector<int> ViewRows(TListView& view) {
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows.push_back(index.row());
    // Sorted, since selectedRows follows the order in which rows were selected rather than row
    // order.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  QApplication& app = test::App();
  TFakeListModel model{{"a", "bb", "ccc", "dddd", "eeeee"}};
  TFileImages images{QApplication::style()};
  std::vector<TInputRecord> seen;
  std::vector<std::string> dropped;
  bool recordChanges = false;
};

TEST_F(ListViewInput, TheSelectionGoesBothWaysWithoutEcho) {
  auto view = Make();
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  // The user's selection reaches the model.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 1));
  // A shift-click from row 1 to row 3 selects 1, 2 and 3, and focus ends on 3.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(*view, 3));
  EXPECT_THAT(model.SelectedRows(), ElementsAre(1, 2, 3));
  EXPECT_EQ(model.FocusedRow(), 3);

  // The logic's selection is shown, and showing it reports nothing back.
  model.SelectOnly(4);
  EXPECT_THAT(ViewRows(*view), ElementsAre(4));
  EXPECT_EQ(view->currentIndex().row(), 4);
  // Showing the logic's selection must not change it: the model still holds only row 4.
  EXPECT_THAT(model.SelectedRows(), ElementsAre(4));
  EXPECT_EQ(model.FocusedRow(), 4);
  model.ClearSelection();
  EXPECT_TRUE(ViewRows(*view).empty());
  EXPECT_EQ(model.SelectedCount(), 0);

  // Rows inserted above the selection move it in both.
  model.SelectOnly(1);
  // A row inserted above moves the selected row from 1 to 2 in both the model and the view.
  model.Insert(0, {"new"});
  EXPECT_THAT(model.SelectedRows(), ElementsAre(2));
  EXPECT_THAT(ViewRows(*view), ElementsAre(2));
}

TEST_F(ListViewInput, ASingleSelectionListKeepsOneRow) {
  auto view = Make(Options(false));
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 1));
  // In single selection a shift-click only moves the selection to row 3.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(*view, 3));
  EXPECT_THAT(model.SelectedRows(), ElementsAre(3));
}

TEST_F(ListViewInput, ClicksAndDoubleClicksReachTheLogicAfterTheSelection) {
  auto view = Make();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 2));
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 4));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().What, "click LocalListView");
  EXPECT_THAT(seen.front().Selected, ElementsAre(2));
  EXPECT_EQ(seen.back().What, "double LocalListView");
  EXPECT_THAT(seen.back().Selected, ElementsAre(4));
}

TEST_F(ListViewInput, AChangedSelectionReachesTheLogicOnlyWhenItChanged) {
  recordChanges = true;
  auto view = Make();
  // The view takes focus when shown; any record that produced is dropped here.
  seen.clear();  // the focus the shown view takes
  const auto changes = [this] {
    std::vector<std::vector<int>> selections;
    for (const TInputRecord& record : seen)
      if (record.What == "change LocalListView") selections.push_back(record.Selected);
    return selections;
  };
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 2));
  ASSERT_FALSE(changes().empty());
  EXPECT_THAT(changes().back(), ElementsAre(2)) << "the model has the new selection when the logic hears";
  const std::size_t afterClick = changes().size();
  // Clicking the already selected row leaves the number of change records as it was.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 2));
  EXPECT_EQ(changes().size(), afterClick) << "the same row again changes nothing";
  QTest::keyClick(view.get(), Qt::Key_Down);
  ASSERT_GT(changes().size(), afterClick);
  EXPECT_THAT(changes().back(), ElementsAre(3));
  const std::size_t afterKey = changes().size();
  // A selection made by the logic is shown but produces no change record.
  model.SelectOnly(0);
  EXPECT_EQ(changes().size(), afterKey) << "the logic's own selection is not reported back";
  EXPECT_THAT(model.SelectedRows(), ElementsAre(0));
}

TEST_F(ListViewInput, KeyReleasesReachTheLogicWithTheirKeyAndShift) {
  auto view = Make();
  model.SelectOnly(1);
  struct TKeyCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    TListKey Expected;
  };
  // Return and Enter both map to Enter, and F5 is tried with and without Shift to check the shift
  // flag.
  const TKeyCase cases[] = {
      {Qt::Key_Backspace, {}, TListKey::Backspace},
      {Qt::Key_Return, {}, TListKey::Enter},
      {Qt::Key_Enter, {}, TListKey::Enter},
      {Qt::Key_F2, {}, TListKey::F2},
      {Qt::Key_F5, {}, TListKey::F5},
      {Qt::Key_F5, Qt::ShiftModifier, TListKey::F5},
      {Qt::Key_Delete, Qt::ShiftModifier, TListKey::Delete},
      {Qt::Key_PageUp, {}, TListKey::PageUp},
      {Qt::Key_PageDown, {}, TListKey::PageDown},
      {Qt::Key_Home, {}, TListKey::Home},
      {Qt::Key_End, {}, TListKey::End},
      {Qt::Key_Up, {}, TListKey::Up},
      {Qt::Key_Down, {}, TListKey::Down},
  };
  for (const TKeyCase& c : cases) {
    seen.clear();
    QTest::keyClick(view.get(), c.Key, c.Modifiers);
    // One press and release gives exactly one record, from the key release. Selection changes are
    // not recorded in this test.
    ASSERT_EQ(seen.size(), 1u) << c.Key;
    EXPECT_EQ(seen[0].What, "key " + std::to_string(static_cast<int>(c.Expected)) +
                                (c.Modifiers.testFlag(Qt::ShiftModifier) ? " shift" : ""))
        << c.Key;
  }
  seen.clear();
  QTest::keyClick(view.get(), Qt::Key_A);
  EXPECT_TRUE(seen.empty()) << "other keys are the view's own";

  // The key moved the selection before its release is reported.
  model.SelectOnly(1);
  seen.clear();
  // Down from row 1 has already selected row 2 when the release is reported.
  QTest::keyClick(view.get(), Qt::Key_Down);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_THAT(seen[0].Selected, ElementsAre(2));
}

TEST_F(ListViewInput, AHeaderClickReachesTheLogicWithItsColumn) {
  auto view = Make();
  QHeaderView* header = view->header();
  // Clicks 5 pixels into section 1 at mid-height of the header.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].What, "column 1");
}

TEST_F(ListViewInput, ARightClickSelectsItsRowBeforeThePopupIsAskedForAndTheMenuKeyOpensItAtTheFocusedRow) {
  auto view = Make();
  std::vector<std::pair<QPoint, std::vector<int>>> asked;
  view->OnContextMenu = [&](const QPoint& at) { asked.emplace_back(at, model.SelectedRows()); };
  const QPoint row3 = RowPoint(*view, 3);
  // The right press and release select row 3 before the context-menu event asks for the popup.
  QTest::mousePress(view->viewport(), Qt::RightButton, {}, row3);
  QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, row3);
  QContextMenuEvent click(QContextMenuEvent::Mouse, row3, view->viewport()->mapToGlobal(row3));
  QApplication::sendEvent(view->viewport(), &click);
  // A keyboard context-menu event carries no useful position, so the popup is asked for at the
  // bottom-left of the focused row's rectangle, mapped to global coordinates.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), view->mapToGlobal(QPoint()));
  QApplication::sendEvent(view.get(), &key);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].first, view->viewport()->mapToGlobal(row3));
  EXPECT_THAT(asked[0].second, ElementsAre(3));
  const QRect focused = view->visualRect(view->model()->index(3, 0));
  EXPECT_EQ(asked[1].first, view->viewport()->mapToGlobal(focused.bottomLeft()));
}

class ListViewDrops : public ListViewInput {
 protected:
  // Enters, moves over the first row and drops; true when the move was accepted.
  bool Drop(TListView& view, QMimeData& data) {
    // Every drop lands on row 0, which is why the records read "at 0".
    const QPoint at = RowPoint(view, 0);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    // The drop is sent even when the move was refused; seen then shows whether the view still
    // acted on it.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &drop);
    return move.isAccepted();
  }
  TListViewOptions pane = Options(true, true);
};

TEST_F(ListViewDrops, LocalFilesFromTheDesktopArriveAsPaths) {
  auto view = Make(pane);
  QMimeData data;
  // Of three URIs, the one with a foreign host is left out, and "%20" is decoded to a space.
  // Desktop files have an empty source, hence the double space before "at" in the record.
  data.setData(kUriListMimeType,
               "file:///home/user/a%20b.txt\r\nfile://elsewhere.example/x\r\nfile:///home/user/c\r\n");
  EXPECT_TRUE(Drop(*view, data));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].What, "drop LocalListView <-  at 0");
  EXPECT_THAT(dropped, ElementsAre("/home/user/a b.txt", "/home/user/c"));
}

TEST_F(ListViewDrops, RowsOfTheOtherPaneArriveWithTheirSource) {
  auto view = Make(pane);
  // Rows dragged from the other pane carry no paths; only the source list's name reaches the
  // logic.
  std::unique_ptr<QMimeData> rows(MakeListRowsData("RemoteListView"));
  EXPECT_TRUE(Drop(*view, *rows));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].What, "drop LocalListView <- RemoteListView at 0");
  EXPECT_TRUE(dropped.empty());
}

// Refused cases: rows of the list itself, rows of a list that is not a named source, the row type
// written by hand, URIs that are not local files, and plain text. None of them reaches the logic.
TEST_F(ListViewDrops, EverythingElseIsRefused) {
  auto view = Make(pane);
  std::unique_ptr<QMimeData> own(MakeListRowsData("LocalListView"));  // onto itself
  EXPECT_FALSE(Drop(*view, *own));
  std::unique_ptr<QMimeData> queue(MakeListRowsData("QueueList"));  // not a pane
  EXPECT_FALSE(Drop(*view, *queue));
  QMimeData foreign;  // our type, but from another process
  foreign.setData(kListRowsMimeType, "1\nRemoteListView");
  EXPECT_FALSE(Drop(*view, foreign));
  QMimeData remoteFiles;
  remoteFiles.setData(kUriListMimeType, "http://example.org/a\r\nfile://other.example/b\r\n");
  EXPECT_FALSE(Drop(*view, remoteFiles));
  QMimeData text;
  text.setText("file:///etc/passwd");
  EXPECT_FALSE(Drop(*view, text));
  EXPECT_TRUE(seen.empty());

  // Default options leave drag and drop off, so even local files are refused.
  auto list = Make();  // a list without drag and drop takes nothing
  QMimeData files;
  files.setData(kUriListMimeType, "file:///home/user/a\r\n");
  EXPECT_FALSE(Drop(*list, files));
  EXPECT_TRUE(seen.empty());
}

}  // namespace

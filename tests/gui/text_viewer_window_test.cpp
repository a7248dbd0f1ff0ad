// The text viewer's window: lines shown through its list model, closing
// refused while a remote file is still arriving, and the menu's items.
#include "gui/text_viewer_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QTest>

#include "client/text_viewer.h"
#include "tests/gui/qt_app.h"

using namespace drelm::gui;
namespace names = drelm::client::viewer_names;

namespace {

// SetCanClose(false) makes close() return false, leaving the window visible and OnClosed unfired;
// only after EndOfLines and SetCanClose(true) does the second close() succeed, counting exactly
// one OnClosed call.
TEST(TextViewerWindow, ClosingIsRefusedUntilTheLastLineHasArrived) {
  test::App();
  drelm::client::TTextViewer viewer;
  int closed = 0;
  viewer.OnClosed = [&](drelm::client::TTextViewer&) { ++closed; };
  TTextViewerWindow window(viewer);
  viewer.SetCaption(viewer.Name(), "notes.txt");
  EXPECT_EQ(window.windowTitle(), "notes.txt");
  window.ShowViewer();
  viewer.SetCanClose(false);
  viewer.AddLine("one\ttab");
  viewer.AddLine("two");
  EXPECT_EQ(window.Lines()->model()->rowCount(), 2);
  // The model expands the tab: "one" takes three columns and five spaces follow, which puts "tab"
  // at column eight.
  EXPECT_EQ(window.Lines()->model()->index(0, 0).data().toString(), "one     tab");
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(closed, 0);
  viewer.EndOfLines();
  viewer.SetCanClose(true);
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(closed, 1);
}

TEST(TextViewerWindow, TheMenuCarriesTheViewersItemsAndTheirChecks) {
  test::App();
  drelm::client::TTextViewer viewer;
  // The bytes are loaded before the window is made, so the window shows them from the start; the
  // Windows item starts out checked.
  viewer.Load("\xB0\xB1\xB2");
  TTextViewerWindow window(viewer);
  QAction* dos = window.findChild<QAction*>(names::kDosItem);
  QAction* windows = window.findChild<QAction*>(names::kWindowsItem);
  QAction* wrap = window.findChild<QAction*>(names::kWordWrapItem);
  // Each action is looked up by object name; ASSERT stops the test before any of them is used if
  // one is missing.
  ASSERT_TRUE(dos && windows && wrap);
  EXPECT_EQ(dos->shortcut().toString(), "S");
  EXPECT_TRUE(windows->isChecked());
  // Triggering the Dos item switches the viewer's charset and moves the check off the Windows
  // item, so the two behave as one choice; the first row is then read again under the new charset.
  dos->trigger();
  EXPECT_EQ(viewer.Charset(), drelm::client::TViewerCharset::Dos);
  EXPECT_TRUE(dos->isChecked());
  EXPECT_FALSE(windows->isChecked());
  EXPECT_EQ(window.Lines()->model()->index(0, 0).data().toString(), "░▒▓");
  wrap->trigger();
  EXPECT_TRUE(window.Lines()->wordWrap());
  EXPECT_TRUE(wrap->isChecked());
}

}  // namespace

// The main window's layout on screen: the focused pane's header strip, the
// status bar panels under the panes, the autosize splitter, and the caption
// bars of the connect and options dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>

#include "bookmarks/password_form.h"
#include "gui/desktop_client.h"
#include "gui/form_dialog.h"
#include "gui/gradient_caption.h"
#include "gui/main_window.h"
#include "gui/status_panels.h"
#include "language/dialog_captions.h"
#include "tests/gui/qt_app.h"
#include "tests/support/temp_folder.h"

using namespace drelm::gui;
namespace main_names = drelm::client::main_names;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

class QtLayout : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-gui-layout"};
  std::unique_ptr<TDesktopClient> client;

  // Called before any widget is built, since Qt widgets need the QApplication that test::App hands
  // back.
  void SetUp() override { test::App(); }
  // The client is released first and the shared dialog captions are restored afterwards, so each
  // test starts from the same captions.
  void TearDown() override {
    client.reset();
    drelm::language::DialogCaptions().Restore();
  }
  // The settings text is appended after the section line, so each line the caller passes becomes
  // another value under that key. For example, Show("AutoSizeForm=dword:00000000\n") adds
  // AutoSizeForm next to AutoUpdateCheck.
  TMainWindow& Show(const std::string& settings = "") {
    TDesktopClientOptions options;
    options.ProgramDir = folder.Path().string() + "/";
    options.HelpFile = (folder / "help.html").string();
    options.SettingsFile = folder / "settings.store";
    options.ShowSplash = false;
    // The store is written before the client is constructed, so Start already sees these values.
    WriteFile(folder / "settings.store", "[Software\\DrelmFTP]\nAutoUpdateCheck=dword:00000000\n" + settings);
    client = std::make_unique<TDesktopClient>(options);
    client->Start({});
    TMainWindow& window = client->Window();
    window.show();
    window.activateWindow();
    // Layout and focus events are processed here, so the caller can read geometry and colours
    // without settling first.
    Settle();
    return window;
  }
  // Handling one event can post more (layout, focus, palette), so several passes are run rather
  // than one.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // The strip's colour is the palette entry for its background role, which is what the focus
  // colouring changes.
  static QColor StripColour(QLabel* strip) { return strip->palette().color(strip->backgroundRole()); }
};

TEST_F(QtLayout, FocusingAPaneColoursItsStripAndLeavingItGivesTheButtonFaceBack) {
  TMainWindow& window = Show();
  auto* local = window.findChild<QTreeView*>(main_names::kLocalList);
  auto* strip = window.findChild<QLabel*>(main_names::kLocalHeader);
  auto* log = window.findChild<QPlainTextEdit*>(main_names::kLogBox);
  ASSERT_TRUE(local && strip && log);
  // The unfocused colour is captured and must differ from the focus blue, so the later equality
  // checks actually distinguish the two states.
  const QColor face = StripColour(strip);
  ASSERT_NE(face, QColor(0, 128, 255));

  // The focus starts in the log, so focusing the local list afterwards is a real change of focus.
  log->setFocus(Qt::OtherFocusReason);
  Settle();
  local->setFocus(Qt::MouseFocusReason);
  Settle();
  ASSERT_TRUE(local->hasFocus()) << "the offscreen window takes the focus";
  EXPECT_EQ(StripColour(strip), QColor(0, 128, 255));
  EXPECT_EQ(strip->palette().color(strip->foregroundRole()), QColor(Qt::white))
      << "readable on the dark blue";

  log->setFocus(Qt::TabFocusReason);
  Settle();
  // Leaving the pane must restore exactly the colour captured at the start.
  EXPECT_EQ(StripColour(strip), face);

  // A click on the strip moves the focus into its pane.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), strip->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The release carries NoButton as its buttons, because no button is held any more once it is
  // released.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), strip->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers synchronously to the strip's own coordinates, so where the window sits on
  // screen does not matter.
  QApplication::sendEvent(strip, &press);
  QApplication::sendEvent(strip, &release);
  Settle();
  EXPECT_TRUE(local->hasFocus());
  EXPECT_EQ(StripColour(strip), QColor(0, 128, 255));
}

// The status panels follow the splitter: panel 0 is the local pane's width plus 2, panel 1 has a
// fixed width W, and panel 2 is the middle pane's width minus W plus 1. For example, sizes {400,
// 550, 550} give panel 0 = 402 and panel 2 = 551 - W.
TEST_F(QtLayout, StatusPanelsLieUnderTheTabAreaAndTheLocalPane) {
  TMainWindow& window = Show();
  // The panels' class has no meta-object of its own: find it by name.
  auto* panels = dynamic_cast<TStatusPanels*>(window.findChild<QWidget*>("StatusPanels"));
  auto* button = window.findChild<QToolButton*>(main_names::kLocalUpdatesButton);
  // The splitter is reached as the grandparent of the local list and is expected to hold three
  // panes.
  auto* splitter = window.findChild<QTreeView*>(main_names::kLocalList)->parentWidget()->parentWidget();
  ASSERT_TRUE(panels && button && splitter);
  const QList<int> sizes = static_cast<QSplitter*>(splitter)->sizes();
  ASSERT_EQ(sizes.size(), 3);
  EXPECT_EQ(panels->PanelWidth(0), sizes[0] + 2);
  EXPECT_EQ(panels->PanelWidth(1), drelm::client::kSpeedButtonPanelWidth);
  EXPECT_EQ(panels->PanelWidth(2), sizes[1] - drelm::client::kSpeedButtonPanelWidth + 1);
  // The speed button sits 3 pixels into panel 1.
  EXPECT_EQ(button->x(), panels->PanelWidth(0) + 3);
  EXPECT_EQ(panels->Panel(2)->x(), panels->PanelWidth(0) + panels->PanelWidth(1));
  EXPECT_LE(button->geometry().right(), panels->Panel(2)->x()) << "the button stays inside panel 1";
  // Autosize is on by default: the panes share their width evenly.
  EXPECT_LE(std::abs(sizes[1] - sizes[2]), 1);

  // An odd extra width cannot split evenly between the two panes, which is why the checks allow a
  // difference of 1.
  window.resize(window.width() + 301, window.height());
  Settle();
  const QList<int> wider = static_cast<QSplitter*>(splitter)->sizes();
  EXPECT_LE(std::abs(wider[1] - wider[2]), 1);
  EXPECT_EQ(panels->PanelWidth(2), wider[1] - drelm::client::kSpeedButtonPanelWidth + 1);
}

TEST_F(QtLayout, WithoutAutosizeAResizeLeavesTheSplitToTheSplitter) {
  TMainWindow& window = Show("AutoSizeForm=dword:00000000\n");
  auto* splitter = static_cast<QSplitter*>(
      window.findChild<QTreeView*>(main_names::kLocalList)->parentWidget()->parentWidget());
  QList<int> sizes = splitter->sizes();
  // The width taken from pane 1 is given to pane 2, so the total is unchanged. For example, {400,
  // 550, 550} becomes {400, 100, 1000}. Autosize would bring the two back to within 1 of each
  // other; without it, the difference must stay above 200.
  sizes[2] += sizes[1] - 100;
  sizes[1] = 100;
  splitter->setSizes(sizes);
  window.resize(window.width() + 200, window.height());
  Settle();
  EXPECT_GT(splitter->sizes()[2] - splitter->sizes()[1], 200);
}

TEST_F(QtLayout, ConnectAndOptionsDialogsCarryACaptionBarInTheMainWindowsColours) {
  Show("Gradient=sz:$00112233,$00445566,$00FFFFFF\n");
  drelm::client::TDrelmProgram& program = client->Program();
  for (drelm::forms::TForm* form :
       std::initializer_list<drelm::forms::TForm*>{&program.ConnectForm(), &program.OptionsForm()}) {
    auto* dialog = dynamic_cast<TFormDialog*>(form->View());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->CaptionBar(), nullptr) << form->Name();
    EXPECT_EQ(dialog->CaptionBar()->Caption(), dialog->windowTitle());
    // The main form's caption colours, read from the Gradient setting, are pushed to the dialog's
    // form. Its bar must then carry the first two of them.
    drelm::settings::ShowCaptionColors(*form, program.MainForm().CaptionColors());
    EXPECT_EQ(dialog->CaptionBar()->Colors().First, 0x00112233u);
    EXPECT_EQ(dialog->CaptionBar()->Colors().Second, 0x00445566u);
  }
  drelm::bookmarks::TPasswordForm password;
  // A dialog built directly for the password form gets no caption bar at all.
  TFormDialog passwordDialog(password, nullptr);
  EXPECT_EQ(passwordDialog.CaptionBar(), nullptr);
}

}  // namespace

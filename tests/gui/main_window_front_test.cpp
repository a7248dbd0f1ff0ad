// The main window's own operations for the event handlers: back into the
// tray, to the front again, and the desktop's beep.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>

#include "gui/desktop_client.h"
#include "gui/main_window.h"
#include "tests/gui/qt_app.h"
#include "tests/support/temp_folder.h"

using namespace drelm::gui;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

TEST(QtMainWindowFront, HiddenToTheTrayAndBroughtToTheFrontAgain) {
  test::App();
  TTempFolder folder{"drelm-gui-front"};
  TDesktopClientOptions options;
  options.ProgramDir = folder.Path().string() + "/";
  options.HelpFile = (folder / "help.html").string();
  options.SettingsFile = folder / "settings.store";
  options.ShowSplash = false;
  WriteFile(folder / "settings.store", "[Software\\DrelmFTP]\nAutoUpdateCheck=dword:00000000\n");
  TDesktopClient client(options);
  client.Start({});
  TMainWindow& window = client.Window();
  window.show();
  QApplication::processEvents();
  ASSERT_TRUE(window.isVisible());

  // Into the notification area, or minimized where the desktop has none
  // (the offscreen platform).
  window.HideToTray();
  if (QSystemTrayIcon::isSystemTrayAvailable())
    EXPECT_FALSE(window.isVisible());
  else
    EXPECT_TRUE(window.isMinimized());
  window.BringToFront();
  EXPECT_TRUE(window.isVisible());
  window.showMinimized();
  window.BringToFront();
  EXPECT_FALSE(window.isMinimized());
  window.Beep();  // must neither block nor throw on a platform without a bell
  EXPECT_TRUE(window.isVisible());
}

}  // namespace

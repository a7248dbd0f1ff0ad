// The main window's layout: header strips that follow the focus, the status
// bar panels that follow the tab area and the local pane, and the autosize
// splitter, driven through a recording view.
#include <gtest/gtest.h>

#include "platform/headless_event_loop.h"
#include "platform/registry_file.h"
#include "tests/client/recording_main_view.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_form_view.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::client;
using namespace drelm::client::test;
using drelm::testing::TScriptedFormView;
using drelm::testing::TTempFolder;

namespace {

// Cast once so the int values read back from the header strips compare directly with the button
// face colour.
constexpr int kFace = static_cast<int>(kButtonFaceColour);

class MainWindowLayout : public ::testing::Test {
 protected:
  // Holds the settings file and serves as the program folder.
  TTempFolder folder{"drelm-layout"};
  drelm::platform::THeadlessEventLoop loop;
  TRecordingDesktop desktop;
  // Set by MakeMainView when the program builds its window; it is null until Start.
  TRecordingMainView* view = nullptr;
  std::unique_ptr<TDrelmProgram> program;

  std::filesystem::path SettingsFile() const { return folder / "settings.store"; }

  // Loads, changes and saves the whole store, so earlier settings survive. It must run before
  // Start for the program to see the value.
  void StoreSetting(const std::string& name, drelm::platform::TRegValue value) {
    drelm::platform::TRegistryStore store;
    drelm::platform::LoadStoreFile(SettingsFile(), store);
    store.SetValue("Software\\DrelmFTP", name, std::move(value));
    drelm::platform::SaveStoreFile(SettingsFile(), store);
  }

  TMainForm& Start() {
    TProgramHost host;
    host.Loop = &loop;
    host.ProgramDir = folder.Path().string() + "/";
    host.Desktop = &desktop;
    // A no-op pause keeps the program from sleeping during tests.
    host.Pause = [](std::int64_t) {};
    host.SettingsFile = SettingsFile();
    // The recording view is kept in view so tests can set and read the widths and panels the form
    // lays out.
    host.MakeMainView = [this](TMainForm&) {
      auto made = std::make_unique<TRecordingMainView>();
      view = made.get();
      return made;
    };
    host.MakeOptionsView = [](drelm::settings::TOptionsForm& form) {
      return std::make_unique<TScriptedFormView>(form);
    };
    program = std::make_unique<TDrelmProgram>(host);
    program->Start({});
    return program->MainForm();
  }
};

TEST_F(MainWindowLayout, TheFocusedPanesStripTakesThePaneHeaderColourAndTheOtherTheButtonFace) {
  TMainForm& form = Start();
  // With no pane focused, both strips show the button face.
  EXPECT_EQ(form.Value(main_names::kLocalHeader), kFace);
  EXPECT_EQ(form.Value(main_names::kRemoteHeader), kFace);
  // Refresh is switched off by hand, so the checks below show entering a pane turning it on.
  form.SetEnabled(main_names::kRefreshButton, false);

  form.UserEnter(main_names::kLocalList);
  EXPECT_EQ(form.Value(main_names::kLocalHeader), 0x00FF8000) << "the caption bar's active begin colour";
  EXPECT_EQ(form.Value(main_names::kRemoteHeader), kFace);
  EXPECT_TRUE(form.Enabled(main_names::kRefreshButton));

  form.UserExit(main_names::kLocalList);
  form.UserEnter(main_names::kRemoteList);
  EXPECT_EQ(form.Value(main_names::kLocalHeader), kFace);
  EXPECT_EQ(form.Value(main_names::kRemoteHeader), 0x00FF8000);
  // Entering the remote pane without a main connection leaves refresh off.
  EXPECT_FALSE(form.Enabled(main_names::kRefreshButton)) << "no main connection";

  form.UserExit(main_names::kRemoteList);
  EXPECT_EQ(form.Value(main_names::kRemoteHeader), kFace);
  // Re-entering the local pane turns refresh on again, whatever the connection.
  form.UserEnter(main_names::kLocalList);
  EXPECT_TRUE(form.Enabled(main_names::kRefreshButton));
}

TEST_F(MainWindowLayout, TheStripTakesTheStoredGradientColour) {
  // The store is written before Start, and the strip takes the first of the three colours.
  StoreSetting("Gradient", drelm::platform::StringValue("$00112233,$00445566,$00FFFFFF"));
  TMainForm& form = Start();
  form.UserEnter(main_names::kRemoteList);
  EXPECT_EQ(form.Value(main_names::kRemoteHeader), 0x00112233);
}

TEST_F(MainWindowLayout, EnteringTheRemotePaneEnablesRefreshOnlyWithAMainConnection) {
  drelm::testing::TScriptedFtpServer server;
  // The server logs on and then stays silent, which is enough for the control to report itself
  // connected.
  server.SetFallbackConnection(drelm::testing::StandardLogOn().StaySilent());
  server.Start();
  TMainForm& form = Start();
  form.DrelmControl1.Hostname = server.Host();
  form.DrelmControl1.Port = server.Port();
  form.DrelmControl1.Username = "anonymous";
  form.DrelmControl1.Password = "guest@example.com";
  form.DrelmControl1.Connect();
  ASSERT_TRUE(form.DrelmControl1.Connected());
  // Refresh is turned off, so entering the pane must turn it on.
  form.SetEnabled(main_names::kRefreshButton, false);
  form.UserEnter(main_names::kRemoteList);
  EXPECT_TRUE(form.Enabled(main_names::kRefreshButton));

  // After the disconnect, leaving and re-entering the pane checks the connection again and leaves
  // refresh off.
  form.DrelmControl1.Disconnect();
  form.UserExit(main_names::kRemoteList);
  form.UserEnter(main_names::kRemoteList);
  EXPECT_FALSE(form.Enabled(main_names::kRefreshButton));
  // The control's threads are stopped before the server is.
  form.DrelmControl1.StopAllThreads();
  server.Stop();
}

TEST_F(MainWindowLayout, ClickingAStripFocusesItsPaneWhenThePaneCanTakeTheFocus) {
  TMainForm& form = Start();
  // Cleared so only the focus moves caused by the strip clicks are recorded.
  view->Focused.clear();
  form.UserClick(main_names::kLocalHeader);
  form.UserClick(main_names::kRemoteHeader);
  EXPECT_EQ(view->Focused, std::vector<std::string>{main_names::kLocalList})
      << "the remote pane is disabled at start";

  // Enabled but hidden: a click still gives no focus.
  form.SetEnabled(main_names::kRemoteList, true);
  form.SetVisible(main_names::kRemoteList, false);
  form.UserClick(main_names::kRemoteHeader);
  EXPECT_EQ(view->Focused.size(), 1u) << "a hidden pane takes no focus";

  form.SetVisible(main_names::kRemoteList, true);
  form.UserClick(main_names::kRemoteHeader);
  EXPECT_EQ(view->Focused, (std::vector<std::string>{main_names::kLocalList, main_names::kRemoteList}));
}

TEST_F(MainWindowLayout, StartUpLaysOutTheStatusBarUnderTheTabAreaAndTheLocalPane) {
  Start();
  // The recording view starts with a tab area of 250 and a local pane of 400.
  EXPECT_EQ(view->StatusPanels[0], 252);
  // Panel 0 is the tab area plus 2 (252). Panel 2 is the local pane less the speed button panel
  // plus 1. The button sits 5 right of the tab area (255).
  EXPECT_EQ(view->StatusPanels[1], kSpeedButtonPanelWidth);
  EXPECT_EQ(view->StatusPanels[2], 400 - kSpeedButtonPanelWidth + 1);
  EXPECT_EQ(view->ControlLefts[main_names::kLocalUpdatesButton], 255);
}

TEST_F(MainWindowLayout, StatusPanelsAndSpeedButtonFollowTheWidthsAboveThem) {
  struct TCase {
    int Tabs, Local, Remote;
    bool AutoSize;
    int Panel0, Panel2, Button, LocalAfter, RemoteAfter;
  };
  // Panel 0 is tabs + 2 and the button tabs + 5. Panel 2 is the local width after any split, less
  // kSpeedButtonPanelWidth plus 1, and never below 0: 400 gives 377, 350 gives 327, 200 gives 177,
  // and 0 gives 0. With autosize, 401 + 300 = 701 splits into 350 local and 351 remote, and 1 + 0
  // splits into 0 and 1.
  const TCase cases[] = {
      // Without autosize the panes keep their widths.
      {250, 400, 300, false, 252, 377, 255, 400, 300},
      {0, 0, 0, false, 2, 0, 5, 0, 0},  // a panel is never narrower than nothing
      // With it the local pane takes half the sum, rounded toward zero.
      {250, 400, 300, true, 252, 327, 255, 350, 350},
      {180, 401, 300, true, 182, 327, 185, 350, 351},
      {180, 1, 0, true, 182, 0, 185, 0, 1},
      {320, 200, 200, true, 322, 177, 325, 200, 200},
  };
  TMainForm& form = Start();
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.Tabs << "/" << c.Local << "/" << c.Remote << " autosize " << c.AutoSize);
    // Each case sets the checkbox and the view's widths, then a single FormResize applies the
    // rule.
    form.SetAutoSizeChecked(c.AutoSize);
    view->Splitters[0] = c.Tabs;
    view->Splitters[1] = c.Local;
    view->RemoteWidth = c.Remote;
    form.FormResize();
    EXPECT_EQ(view->StatusPanels[0], c.Panel0);
    EXPECT_EQ(view->StatusPanels[1], kSpeedButtonPanelWidth);
    EXPECT_EQ(view->StatusPanels[2], c.Panel2);
    EXPECT_EQ(view->ControlLefts[main_names::kLocalUpdatesButton], c.Button);
    EXPECT_EQ(view->Splitters[1], c.LocalAfter);
    EXPECT_EQ(view->RemoteWidth, c.RemoteAfter);
  }
}

TEST_F(MainWindowLayout, MovingASplitterLaysOutTheBarButResizesNoPane) {
  TMainForm& form = Start();
  ASSERT_TRUE(form.Checked(main_names::kAutosizeSplitterItem)) << "on by default";
  view->Splitters[0] = 300;
  view->Splitters[1] = 500;
  view->RemoteWidth = 100;
  // Autosize is on, yet moving the splitter keeps 500 and 100 as they are. The bar still follows:
  // panel 0 is 302, panel 2 is 477 from the local 500, and the button sits at 305.
  form.SplitterMoved();
  EXPECT_EQ(view->Splitters[1], 500);
  EXPECT_EQ(view->StatusPanels[0], 302);
  EXPECT_EQ(view->StatusPanels[2], 477);
  EXPECT_EQ(view->ControlLefts[main_names::kLocalUpdatesButton], 305);

  // A resize of the status bar alone only places the button.
  view->StatusPanels[0] = 90;
  view->StatusPanels[2] = 7;
  // The button sits at panel 0 plus 3 (90 gives 93), and panel 2 is left as it was set.
  form.StatusBar1Resize();
  EXPECT_EQ(view->ControlLefts[main_names::kLocalUpdatesButton], 93);
  EXPECT_EQ(view->StatusPanels[2], 7);
}

TEST_F(MainWindowLayout, TheAutosizeMenuItemSwitchesTheRuleOffAndOnAgain) {
  TMainForm& form = Start();
  view->Splitters[1] = 500;
  view->RemoteWidth = 100;
  // The first click turns the rule off, so a resize keeps 500 and 100.
  form.UserClick(main_names::kAutosizeSplitterItem);
  EXPECT_FALSE(form.Checked(main_names::kAutosizeSplitterItem));
  form.FormResize();
  EXPECT_EQ(view->Splitters[1], 500);

  form.UserClick(main_names::kAutosizeSplitterItem);
  EXPECT_TRUE(form.Checked(main_names::kAutosizeSplitterItem));
  // With the rule back on, the resize splits 500 + 100 into 300 each.
  form.FormResize();
  EXPECT_EQ(view->Splitters[1], 300);
  EXPECT_EQ(view->RemoteWidth, 300);
}

}  // namespace

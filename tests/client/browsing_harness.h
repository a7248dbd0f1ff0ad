#pragma once
// A main window started as the program starts it, with a recording view, a
// headless event loop and a scripted FTP server serving a small remote tree:
// the fixture of the browsing tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/program.h"
#include "platform/headless_event_loop.h"
#include "platform/registry_file.h"
#include "tests/client/recording_main_view.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_form_view.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

namespace drelm::client::test {

using drelm::testing::DirLine;
using drelm::testing::FileLine;
using drelm::testing::LinkLine;
using drelm::testing::LogOnAfterGreeting;
using drelm::testing::TFtpScript;
using drelm::testing::TRemoteTree;
using drelm::testing::TScriptedFtpServer;
using drelm::testing::TTempFolder;

inline constexpr std::int64_t kWaitMs = 10000;

class TBrowsingTest : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-browsing"};
  drelm::platform::THeadlessEventLoop loop;
  TRecordingDesktop desktop;
  TRecordingMainView* view = nullptr;
  drelm::testing::TScriptedFormView* connectView = nullptr;
  std::unique_ptr<TDrelmProgram> program;
  TRemoteTree tree;
  TScriptedFtpServer server;
  std::vector<std::string> sent;                  // commands of the main connection
  std::filesystem::path recentFiles;              // the desktop's recent files; empty: none kept
  std::function<void(TProgramHost&)> adjustHost;  // a test's own clocks and dialogs
  // The views of the file commands' small dialogs; none: they show nothing.
  std::function<std::unique_ptr<drelm::forms::TFormView>(drelm::forms::TForm&)> makeDialogView;

  void SetUp() override {
    // One logon attempt, short waits: a refusal ends at once.
    Store("ConRetries", 1);
    Store("RetryDelay", 0);
    Store("ConTimeout", 5);
    tree.AddDir("/", {DirLine(".."), DirLine("pub"), LinkLine("latest", "pub"), FileLine("readme.txt", 120)});
    tree.AddDir("/pub",
                {DirLine(".."), DirLine("sub"), FileLine("big.iso", 9000), FileLine("small.zip", 10)});
    tree.AddDir("/pub/sub", {DirLine("..")});
    tree.AddDir("/PUB", {});  // a server that takes names in any case
    tree.AddDir("/PUB/sub", {});
    tree.LinkDir("/pub/..", "/");
    tree.LinkDir("/pub/sub/..", "/pub");
    tree.LinkDir("/latest", "/pub");
  }
  void TearDown() override {
    program.reset();
    server.Stop();
  }

  void Store(const std::string& name, std::uint32_t value) {
    drelm::platform::TRegistryStore store;
    drelm::platform::LoadStoreFile(folder / "settings.store", store);
    store.SetValue("Software\\DrelmFTP", name, drelm::platform::DwordValue(value));
    drelm::platform::SaveStoreFile(folder / "settings.store", store);
  }

  TMainForm& Start() {
    TProgramHost host;
    host.Loop = &loop;
    host.ProgramDir = folder.Path().string() + "/";
    host.Desktop = &desktop;
    host.Pause = [](std::int64_t) {};
    host.SettingsFile = folder / "settings.store";
    host.RecentFiles = recentFiles;
    host.MakeDialogView = [this](drelm::forms::TForm& form) -> std::unique_ptr<drelm::forms::TFormView> {
      return makeDialogView ? makeDialogView(form) : nullptr;
    };
    host.MakeMainView = [this](TMainForm&) {
      auto made = std::make_unique<TRecordingMainView>();
      view = made.get();
      return made;
    };
    host.MakeConnectView = [this](drelm::settings::TConnectForm& form) {
      auto made = std::make_unique<drelm::testing::TScriptedFormView>(form);
      connectView = made.get();
      return made;
    };
    if (adjustHost) adjustHost(host);
    program = std::make_unique<TDrelmProgram>(host);
    program->Start({});
    TMainForm& form = program->MainForm();
    form.DrelmControl1.WorkerTimings.SecondMs = 10;
    form.DrelmControl1.OnSendCommand = [this](drelm::engine::TDrelm& worker) {
      sent.push_back(worker.Report().LastCommand);
    };
    return form;
  }

  void ServeTree(std::size_t times = 1) {
    server.AddConnection(
        // A server without TLS: a session that asks for it goes on plainly.
        LogOnAfterGreeting(TFtpScript().AutoReply("AUTH", "502 TLS not available").Reply("220 Ready"),
                           "anonymous", "257 \"/\" is current")
            .Serve(tree.Handler()),
        times);
  }
  std::string Url() const {
    return "ftp://anonymous:guest%40example.com@127.0.0.1:" + std::to_string(server.Port()) + "/";
  }

  bool Wait(const std::function<bool()>& done) { return loop.RunUntil(done, kWaitMs); }
  std::string Panel(int index) { return program->MainForm().Element(main_names::kStatusBar).Items.at(index); }
  std::vector<std::string> Rows() {
    TPaneModel& pane = program->MainForm().RemotePane();
    std::vector<std::string> rows;
    for (int row = 0; row < pane.RowCount(); ++row) rows.push_back(pane.Text(row, 0));
    return rows;
  }
  bool Logged(const std::string& line) const {
    return std::any_of(view->LogLines.begin(), view->LogLines.end(),
                       [&](const auto& l) { return l.first == line; });
  }
  int Lists() const { return static_cast<int>(std::count(sent.begin(), sent.end(), "LIST")); }
  void Pick(TMainForm& form, const std::string& name) {
    const int row = form.RemotePane().FindName(name);
    ASSERT_GE(row, 0) << name;
    form.RemotePane().ViewSelected({row}, row);
    form.ListClick(main_names::kRemoteList);
  }
  TMainForm& Connected() {
    ServeTree();
    server.Start();
    TMainForm& form = Start();
    form.ConnectToURL(Url());
    EXPECT_TRUE(Wait([&] { return form.ConnectedShown() && !Rows().empty(); })) << server.WaitDone();
    return form;
  }
};

}  // namespace drelm::client::test

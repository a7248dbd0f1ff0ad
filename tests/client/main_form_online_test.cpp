// The web services as the main window reaches them, against a scripted web
// server on 127.0.0.1 that plays both the search service and the update
// server: the weekly check at start-up (silent for an older release, shown
// for a newer one, the date stamped only when a check ran), "Check for
// update" with a failing server, the usage report and its log line, the
// search window from the menus with the proxy of the settings, and a hit
// queued and connected to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/date_time.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "platform/headless_event_loop.h"
#include "platform/registry_file.h"
#include "tests/client/list_mirror.h"
#include "tests/client/online_views.h"
#include "tests/client/recording_main_view.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::client;
using namespace drelm::client::test;
using drelm::platform::StringValue;
using drelm::testing::HttpAnswer;
using drelm::testing::THttpAnswer;
using drelm::testing::THttpRequestSeen;
using drelm::testing::TScriptedHttpServer;
using drelm::testing::TTempFolder;
using ::testing::HasSubstr;

namespace {

// A search answer whose hits point at 127.0.0.1, so that queueing or
// connecting to one never leaves the machine.
std::string SearchPage(std::uint16_t ftpPort) {
  const std::string host = "127.0.0.1:" + std::to_string(ftpPort);
  return "<HTML><BODY>\r\n<PRE>     1 -rw  <B> 2048</B> 1998 Dec 12  <A HREF=\"ftp://" + host + "\">" + host +
         "</A> <A HREF=\"ftp://" + host + "/pub\">/pub</A> <A HREF=\"ftp://" + host +
         "/pub/x.zip\">x.zip</A>\r\n     2 drwx  <B> 512</B> 1999 Jan 02  <A HREF=\"h\">" + host +
         "</A> <A HREF=\"p\">/mirror</A>\r\n</PRE>\r\n</BODY></HTML>\r\n";
}

// One scripted HTTP server plays both services. Search requests get SearchPage, a POST (the usage
// report) gets "ok", and any other request gets the published version text. SetUp stores the
// server's address under both UpdateServer and FTPSearchServer.
class MainWindowOnline : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-online"};
  drelm::platform::THeadlessEventLoop loop;
  TRecordingMainView* view = nullptr;
  std::unique_ptr<TListMirror> queueList;
  std::vector<TRecordingSearchView*> searchViews;
  TRecordingCheckView* checkView = nullptr;
  // Each check view adds to this fixture counter through a pointer, so the count outlives the
  // windows that closed.
  int checkShows = 0;  // of every check window, also of those gone
  std::int64_t tick = 5'000'000;
  // The settings clock reads 2026-06-01, so a check that runs stamps "20260601".
  drelm::settings::TLocalDateTime now{2026, 6, 1, 10, 0, 0};
  drelm::engine::TDateTime engineNow = drelm::engine::EncodeDate(2026, 6, 1);
  // The version text served by default. The failure test shows that its first line is read as an
  // integer.
  std::string published = "13207\r\n1.3\r\n2\r\n";
  // Where the hits point: a loopback port nobody listens on.
  std::uint16_t ftpPort = drelm::testing::UnusedLoopbackPort();
  std::unique_ptr<TScriptedHttpServer> server;
  std::unique_ptr<TDrelmProgram> program;

  void SetUp() override {
    // The handler reads published and ftpPort at each request, so a test may change either value
    // after SetUp.
    server = std::make_unique<TScriptedHttpServer>([this](const THttpRequestSeen& request) -> THttpAnswer {
      if (request.Target().find("/cgi-bin/search?") != std::string::npos)
        return HttpAnswer("HTTP/1.0 200 OK", {}, SearchPage(ftpPort));
      if (request.Method() == "POST") return HttpAnswer("HTTP/1.0 200 OK", {}, "ok\r\n");
      return HttpAnswer("HTTP/1.0 200 OK", {}, published);
    });
    server->Start();
    const std::string address = "127.0.0.1:" + std::to_string(server->Port());
    StoreSetting("UpdateServer", StringValue(address));
    StoreSetting("FTPSearchServer", StringValue(address));
  }
  // The program is destroyed before the server stops, so that its work ends while the server still
  // answers.
  void TearDown() override {
    program.reset();
    server->Stop();
  }

  std::filesystem::path SettingsFile() const { return folder / "settings.store"; }
  // Loads the settings file, changes one value under "Software\\DrelmFTP", and saves the file
  // again, so values stored earlier are kept. It only takes effect for a program started
  // afterwards.
  void StoreSetting(const std::string& name, drelm::platform::TRegValue value) {
    drelm::platform::TRegistryStore store;
    drelm::platform::LoadStoreFile(SettingsFile(), store);
    store.SetValue("Software\\DrelmFTP", name, std::move(value));
    drelm::platform::SaveStoreFile(SettingsFile(), store);
  }
  // Reads the value the running program holds, not the file on disk.
  std::string Setting(const std::string& name) { return Form().DataModule1->Str(name).Value(); }

  // Builds the host: pauses do nothing, both clocks are fixed, web services are on, and the
  // self-closing check window waits only 1 ms. Each factory records the view it makes, so the
  // tests can inspect what the windows showed.
  TMainForm& Start() {
    TProgramHost host;
    host.Loop = &loop;
    host.ProgramDir = folder.Path().string() + "/";
    host.Pause = [](std::int64_t) {};
    host.SettingsFile = SettingsFile();
    host.Clock = {[this] { return tick; }, [this] { return now; }};
    host.Now = [this] { return engineNow; };
    host.WebServices = true;
    host.OnlineCheckCloseDelayMs = 1;
    host.MakeMainView = [this](TMainForm& form) {
      auto made = std::make_unique<TRecordingMainView>();
      view = made.get();
      // The queue list mirror is created together with the main view, from the form's queue list
      // model.
      queueList = std::make_unique<TListMirror>(*form.ListModel(main_names::kQueueList));
      return made;
    };
    host.MakeSearchView = [this](TFTPSearchForm&) -> std::unique_ptr<TFTPSearchView> {
      auto made = std::make_unique<TRecordingSearchView>();
      searchViews.push_back(made.get());
      return made;
    };
    host.MakeOnlineCheckView = [this](TOnlineCheckForm&) -> std::unique_ptr<TOnlineCheckView> {
      auto made = std::make_unique<TRecordingCheckView>();
      made->ShowsSeen = &checkShows;
      checkView = made.get();
      return made;
    };
    program = std::make_unique<TDrelmProgram>(host);
    program->Start({});
    return program->MainForm();
  }
  TMainForm& Form() { return program->MainForm(); }
  // Drives the headless event loop until done returns true or the limit of 20000 is reached, and
  // returns which of the two happened.
  bool RunUntil(const std::function<bool()>& done) { return loop.RunUntil(done, 20000); }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : view->Boxes) texts.push_back(box.Text);
    return texts;
  }
};

TEST_F(MainWindowOnline, TheWeeklyCheckIsSilentForAnOlderReleaseAndStampsTheDate) {
  TMainForm& form = Start();
  EXPECT_EQ(view->LogLines.back().first, "Checking for program update...");
  ASSERT_NE(form.OnlineCheck(), nullptr);
  EXPECT_TRUE(form.OnlineCheck()->AutoMode());
  EXPECT_EQ(Setting("LastUpdateCheck"), "20260601") << "a check that runs counts as this week's";
  ASSERT_TRUE(RunUntil([&form] { return form.OnlineCheck() == nullptr; })) << "the window closes by itself";
  EXPECT_TRUE(view->Boxes.empty());
  EXPECT_EQ(checkShows, 0);
  ASSERT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(server->Requests()[0].RequestLine, "GET /~drelm/drelmftp/verinfo.dat HTTP/1.0");
}

// A newer release, with lines ending in "\n", makes the check show a box and its window once. The
// window fills in the version, the category "unknown" and one note line. The empty line at the end
// of the text adds no note.
TEST_F(MainWindowOnline, TheWeeklyCheckShowsANewerRelease) {
  published = "13400\n2.0\n5\nEverything is new\n\n";
  TMainForm& form = Start();
  ASSERT_TRUE(RunUntil([this] { return !view->Boxes.empty(); }));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"A new release is available !"});
  ASSERT_NE(form.OnlineCheck(), nullptr);
  const TOnlineCheckForm& check = *form.OnlineCheck();
  EXPECT_EQ(checkView->Shows, 1);
  EXPECT_EQ(check.Text(online_check_names::kVersionEdit), "2.0");
  EXPECT_EQ(check.Text(online_check_names::kCategoryEdit), "unknown");
  EXPECT_EQ(check.Element(online_check_names::kNotesMemo).Items,
            std::vector<std::string>{"Everything is new"});
  EXPECT_TRUE(check.Enabled(online_check_names::kVersionEdit));
  EXPECT_EQ(check.StatusText(), "Received version information");
}

// A stamp of 20260528 is four days before 2026-06-01, so no check starts and the server gets no
// request. A second program started without WebServices starts no check either, and the older
// stamp 20260101 stays as it was.
TEST_F(MainWindowOnline, NoWeeklyCheckWithinTheWeekAndNoStampWhenNoCheckRan) {
  StoreSetting("LastUpdateCheck", StringValue("20260528"));
  TMainForm& form = Start();
  EXPECT_EQ(form.OnlineCheck(), nullptr);
  EXPECT_TRUE(server->Requests().empty());
  program.reset();

  // Without the web services no check can start: the date stays.
  StoreSetting("LastUpdateCheck", StringValue("20260101"));
  TProgramHost host;
  host.Loop = &loop;
  host.ProgramDir = folder.Path().string() + "/";
  host.Pause = [](std::int64_t) {};
  host.SettingsFile = SettingsFile();
  host.Clock = {[this] { return tick; }, [this] { return now; }};
  program = std::make_unique<TDrelmProgram>(host);
  program->Start({});
  EXPECT_EQ(program->MainForm().OnlineCheck(), nullptr);
  EXPECT_EQ(Setting("LastUpdateCheck"), "20260101");
}

// In each case the setting names no usable server: it is empty, has a port above 65535, holds a
// line break, or holds a space. The start-up check is only logged with "! " and leaves the stamp
// alone. Both menu items then show a box, and the server is never contacted.
TEST_F(MainWindowOnline, AServiceSettingThatNamesNoUsableServerContactsNothing) {
  struct TCase {
    std::string Server;
    std::string Text;
  };
  const TCase cases[] = {
      {"", "No server is set for this service (UpdateServer in the settings)"},
      {"127.0.0.1:99999", "invalid UpdateServer setting"},
      {"update.invalid\r\nX-Injected: 1", "invalid UpdateServer setting"},
      {"bad host", "invalid UpdateServer setting"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Server);
    StoreSetting("LastUpdateCheck", StringValue("20260101"));
    StoreSetting("UpdateServer", StringValue(c.Server));
    StoreSetting("FTPSearchServer", StringValue(c.Server));
    TMainForm& form = Start();
    // The weekly check that cannot start is logged, not shown, and not stamped.
    EXPECT_EQ(form.OnlineCheck(), nullptr);
    EXPECT_TRUE(view->Boxes.empty());
    EXPECT_EQ(view->LogLines.back().first, "! " + c.Text);
    EXPECT_EQ(Setting("LastUpdateCheck"), "20260101");
    // Asked for from the menus, the windows tell why they cannot work.
    form.Click(main_names::kCheckForUpdateItem);
    EXPECT_EQ(form.OnlineCheck(), nullptr);
    form.Click(main_names::kFtpSearchItem);
    EXPECT_TRUE(form.SearchForms().empty());
    const std::string search = c.Server.empty()
                                   ? "No server is set for this service (FTPSearchServer in the settings)"
                                   : "invalid FTPSearchServer setting";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.Text, search}));
    EXPECT_TRUE(server->Requests().empty());
    program.reset();
  }
}

// Asked for from the menu, the check is not in automatic mode and shows its window with
// "Connecting...". On success the window closes and a box reports the latest version. When the
// first line is not an integer, the error text goes into the box, and the window stays with the
// status "Error".
TEST_F(MainWindowOnline, CheckForUpdateTellsOfTheLatestVersionOrOfAFailure) {
  StoreSetting("LastUpdateCheck", StringValue("20260530"));
  TMainForm& form = Start();
  form.Click(main_names::kCheckForUpdateItem);
  ASSERT_NE(form.OnlineCheck(), nullptr);
  EXPECT_FALSE(form.OnlineCheck()->AutoMode());
  EXPECT_EQ(checkView->Shows, 1);
  EXPECT_EQ(form.OnlineCheck()->StatusText(), "Connecting...");
  ASSERT_TRUE(RunUntil([&form] { return form.OnlineCheck() == nullptr; }));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You already have the latest version !"});

  view->Boxes.clear();
  published = "not a build\n";
  form.Click(main_names::kCheckForUpdateItem);
  ASSERT_TRUE(RunUntil([this] { return !view->Boxes.empty(); }));
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"An error occurred while connecting to the server. Error Message:"
                                     "'not a build' is not a valid integer value"});
  ASSERT_NE(form.OnlineCheck(), nullptr) << "a failed check's window stays";
  EXPECT_EQ(form.OnlineCheck()->StatusText(), "Error");
}

// The stored counters are 4 starts, uptime 100, since 19990101, and the engine date is 1999-05-20.
// The report goes first with starts=5, because this start is counted, followed by the version
// check. The counters then restart at 1 start and 0 uptime, dated from the settings clock.
TEST_F(MainWindowOnline, TheUsageReportGoesWhenDueAndStartsTheCountersAgain) {
  StoreSetting("Statistics", StringValue("4,100,19990101"));
  engineNow = drelm::engine::EncodeDate(1999, 5, 20);
  TMainForm& form = Start();
  ASSERT_TRUE(RunUntil([&form] { return form.OnlineCheck() == nullptr; }));
  ASSERT_EQ(server->Requests().size(), 2u);
  EXPECT_EQ(server->Requests()[0].Body, "starts=5&uptime=100&since=19990101");
  EXPECT_EQ(form.DataModule1->Starts(), 1);
  EXPECT_EQ(form.DataModule1->Uptime(), 0);
  EXPECT_EQ(form.DataModule1->Since(), "20260601");
  EXPECT_EQ(view->LogLines.back().first, "Usage statistics sent to 127.0.0.1");
}

TEST_F(MainWindowOnline, TheSearchWindowFromTheMenuUsesTheProxyOfTheSettings) {
  StoreSetting("LastUpdateCheck", StringValue("20260530"));
  TMainForm& form = Start();
  form.DrelmControl1.HTTPProxyServer = "127.0.0.1:" + std::to_string(server->Port());
  form.Click(main_names::kFtpSearchItem);
  ASSERT_EQ(form.SearchForms().size(), 1u);
  TFTPSearchForm& search = *form.SearchForms()[0];
  EXPECT_EQ(searchViews.at(0)->Shows, 1);
  EXPECT_EQ(search.Search1.HTTPProxyPort, server->Port());
  search.SearchButtonClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Filename must not be empty"});
  search.SetText(search_names::kFilenameEdit, "x.zip");
  search.SearchButtonClick();
  // While the search runs its button is disabled, and it is enabled again when the search
  // finishes.
  EXPECT_FALSE(search.Enabled(search_names::kSearchButton));
  ASSERT_TRUE(RunUntil([&search] { return search.Enabled(search_names::kSearchButton); }));
  ASSERT_EQ(search.Rows().size(), 2u);
  EXPECT_EQ(search.StatusText(0), "Search complete");
  EXPECT_EQ(search.StatusText(1), "2 files found");
  EXPECT_THAT(server->Requests().back().Target(), HasSubstr("http://127.0.0.1:"));

  // A proxy port that is no number: no window.
  form.DrelmControl1.HTTPProxyServer = "proxy.invalid:web";
  form.Click(main_names::kFtpSearchItem);
  EXPECT_EQ(form.SearchForms().size(), 1u);
  EXPECT_EQ(BoxTexts().back(), "invalid proxy server port setting");
}

TEST_F(MainWindowOnline, AHitIsQueuedConnectedToAndCopied) {
  StoreSetting("LastUpdateCheck", StringValue("20260530"));
  TMainForm& form = Start();
  form.SetQueueProcessing(false);
  form.Click(main_names::kFtpSearchItem);
  TFTPSearchForm& search = *form.SearchForms().at(0);
  search.SetText(search_names::kFilenameEdit, "x.zip");
  search.SearchButtonClick();
  ASSERT_TRUE(RunUntil([&search] { return search.Enabled(search_names::kSearchButton); }));
  ASSERT_EQ(search.Rows().size(), 2u);
  EXPECT_EQ(search.Rows()[0].Host, "127.0.0.1");
  EXPECT_EQ(search.Rows()[0].Path, "/pub/x.zip");
  EXPECT_FALSE(search.Rows()[0].IsDirectory);
  EXPECT_TRUE(search.Rows()[1].IsDirectory);

  search.SearchPopupPopup();
  EXPECT_FALSE(search.Enabled(search_names::kQueueItem)) << "no row selected";
  search.SelectRow(0);
  search.SearchPopupPopup();
  EXPECT_TRUE(search.Enabled(search_names::kQueueItem));
  search.UserDoubleClick(search_names::kResultList);
  ASSERT_EQ(form.Queue().Count(), 1);
  const drelm::engine::TFTPJob& job = form.Queue().Job(0);
  EXPECT_EQ(job.Kind, drelm::engine::jkDownload);
  EXPECT_EQ(job.RemoteDir, "/pub/");
  EXPECT_EQ(job.FileName, "x.zip");
  ASSERT_NE(job.ServerInfo(), nullptr);
  EXPECT_EQ(job.ServerInfo()->Hostname, "127.0.0.1");
  EXPECT_EQ(job.ServerInfo()->Port, ftpPort);

  // A directory hit is no file to queue: a double click opens it on its server.
  search.SelectRow(1);
  search.SearchPopupPopup();
  EXPECT_FALSE(search.Enabled(search_names::kQueueItem));
  EXPECT_TRUE(search.Enabled(search_names::kConnectItem));
  search.UserDoubleClick(search_names::kResultList);
  EXPECT_EQ(form.Queue().Count(), 1);
  EXPECT_EQ(form.StartRemoteDir, "/mirror/");

  search.SelectRow(0);
  search.Click(search_names::kCopyItem);
  EXPECT_EQ(searchViews.at(0)->Clipboard, "ftp://127.0.0.1:" + std::to_string(ftpPort) + "/pub/x.zip");
  search.Click(search_names::kConnectItem);
  EXPECT_EQ(form.DrelmControl1.Hostname, "127.0.0.1");
  EXPECT_EQ(form.DrelmControl1.Port, ftpPort);
  EXPECT_EQ(form.StartRemoteDir, "/pub/");
}

// The search window is closed while its search runs, and the check window is closed while it
// checks. Both leave the form's lists, and neither shows a box afterwards.
TEST_F(MainWindowOnline, ClosingTheWindowsEndsTheirWork) {
  StoreSetting("LastUpdateCheck", StringValue("20260530"));
  TMainForm& form = Start();
  form.Click(main_names::kFtpSearchItem);
  TFTPSearchForm& search = *form.SearchForms().at(0);
  search.SetText(search_names::kFilenameEdit, "x.zip");
  search.SearchButtonClick();
  search.FormClose();
  ASSERT_TRUE(RunUntil([&form] { return form.SearchForms().empty(); }));
  form.Click(main_names::kCheckForUpdateItem);
  form.OnlineCheck()->FormClose();
  ASSERT_TRUE(RunUntil([&form] { return form.OnlineCheck() == nullptr; }));
  EXPECT_TRUE(view->Boxes.empty()) << "no event reaches a closed window";
}

}  // namespace

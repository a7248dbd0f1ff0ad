// The main window's answers to the controller's events: the session log
// lines, the command, download and upload logs, the event sounds, the low
// disk space warning and the Downloads list. Most events are fired by hand
// on workers that never run; one test runs real transfers against a scripted
// server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "client/program.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/proxy_mode.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/headless_event_loop.h"
#include "platform/registry_file.h"
#include "platform/text_format.h"
#include "tests/client/memory_file_server.h"
#include "tests/client/recording_main_view.h"
#include "tests/services/archive_test_support.h"
#include "tests/support/scripted_form_view.h"
#include "tests/support/temp_folder.h"

using namespace drelm::client;
using namespace drelm::client::test;
using drelm::engine::TDrelm;
using drelm::engine::TDrelmControl;
using drelm::testing::ReadFile;
using drelm::testing::TMemoryFiles;
using drelm::testing::TScriptedFormView;
using drelm::testing::TScriptedFtpServer;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Records what the window asked to play; a file that exists counts as played.
class TRecordingSoundPlayer : public drelm::platform::TSoundPlayer {
 public:
  // Every requested file in call order, whether or not it exists.
  std::vector<std::string> Played;
  // A false result for a missing file is what makes the window beep instead, as the sounds test
  // checks.
  bool Play(const std::string& waveFile) override {
    Played.push_back(waveFile);
    return std::filesystem::is_regular_file(waveFile);
  }
};

// Builds a whole program on a headless loop, with recording views and sounds, a fixed clock and a
// settings file in a temporary folder.
class MainWindowEvents : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-events"};
  // The tests with real workers run this loop with RunUntil until their condition holds or the
  // limit passes.
  drelm::platform::THeadlessEventLoop loop;
  TRecordingDesktop desktop;
  TRecordingSplash splash;
  TRecordingSoundPlayer sounds;
  // Set by MakeMainView when the form makes its view; it is valid only while program lives.
  TRecordingMainView* view = nullptr;
  // Reset to end one window before the next Start, so that settings stored in between are read.
  std::unique_ptr<TDrelmProgram> program;
  drelm::engine::TFTPServerInfo* account = nullptr;

  std::string Dir() const { return folder.Path().string() + "/"; }

  // Settings must be stored before this call, because the program is built from settings.store
  // here.
  TMainForm& Start() {
    TProgramHost host;
    host.Loop = &loop;
    host.ProgramDir = Dir();
    host.Desktop = &desktop;
    // Pauses return at once, so no test waits on a delay.
    host.Pause = [](std::int64_t) {};
    host.Splash = &splash;
    host.SettingsFile = folder / "settings.store";
    // A fixed tick count and local time, so nothing depends on when the test runs.
    host.Clock = {[] { return std::int64_t{5'000'000}; },
                  [] { return drelm::settings::TLocalDateTime{2026, 6, 1, 10, 0, 0}; }};
    host.Sounds = &sounds;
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
    // Every Worker is built for this account, and its hostname is the host the log lines name.
    auto info = std::make_unique<drelm::engine::TFTPServerInfo>();
    info->Hostname = "files.example.org";
    account = program->MainForm().DrelmControl1.AddServerInfo(std::move(info));
    return program->MainForm();
  }
  // Loads the whole store, changes one value under the program's key and saves it again, so values
  // stored earlier are kept.
  void StoreSetting(const std::string& name, drelm::platform::TRegValue value) {
    drelm::platform::TRegistryStore store;
    drelm::platform::LoadStoreFile(folder / "settings.store", store);
    store.SetValue("Software\\DrelmFTP", name, std::move(value));
    drelm::platform::SaveStoreFile(folder / "settings.store", store);
  }
  // A switch is stored as a DWORD made from the bool.
  void StoreSwitch(const std::string& name, bool on) { StoreSetting(name, drelm::platform::DwordValue(on)); }
  // A worker that never runs: its events are fired by hand.
  std::unique_ptr<TDrelm> Worker() {
    // The job is chosen so that messages join "/pub/" and "dir" into "/pub/dir". Its 1536 bytes
    // show as "1.50 KB (1,536 Bytes)", since 1536 / 1024 = 1.5.
    auto worker = std::make_unique<TDrelm>(account, &program->MainForm().DrelmControl1);
    worker->Job.RemoteDir = "/pub/";
    worker->Job.FileName = "dir";
    worker->Job.LocalDir = "/home/user/up/";
    worker->Job.Size = 1536;
    return worker;
  }
  // "(absent)" tells a missing file apart from an empty one.
  std::string FileText(const char* name) {
    return std::filesystem::exists(folder / name) ? ReadFile(folder / name) : "(absent)";
  }
};

using TFire = std::function<void(TDrelmControl&, TDrelm&)>;

TEST_F(MainWindowEvents, EachEventLogsItsOneLineWithTheWorkersHostAndJob) {
  TMainForm& form = Start();
  // Each case names itself, adjusts a fresh worker, fires one event and gives the single line
  // expected.
  struct TCase {
    const char* Name;
    std::function<void(TDrelm&)> Prepare;
    TFire Fire;
    std::string Line;
  };
  const auto none = [](TDrelm&) {};
  // Makes a Prepare step that sets the worker's proxy mode and use-proxy flag before the event
  // fires.
  const auto proxy = [](drelm::engine::TProxyMode mode, bool use) {
    return [=](TDrelm& w) {
      w.EditSettings().ProxyMode = mode;
      w.EditSettings().UseProxy = use;
    };
  };
  const std::string connectedToHost = "~ Connected to files.example.org, waiting for response...";
  const std::string connectedToProxy = "~ Connected to proxy server, waiting for response...";
  // Only pmUSER and pmUSERLogin with the flag set report a connection to the proxy; without the
  // flag, or in passive mode with it, the host is named. The last case gives a size of 2^40, and
  // the line shows 2,147,483,647 bytes, which rounds to 2.00 GB.
  const TCase cases[] = {
      {"user mode through the proxy", proxy(drelm::engine::pmUSER, true),
       [](TDrelmControl& c, TDrelm& w) { c.OnConnect(w); }, connectedToProxy},
      {"user-login mode through the proxy", proxy(drelm::engine::pmUSERLogin, true),
       [](TDrelmControl& c, TDrelm& w) { c.OnConnect(w); }, connectedToProxy},
      {"user mode without the use-proxy flag", proxy(drelm::engine::pmUSER, false),
       [](TDrelmControl& c, TDrelm& w) { c.OnConnect(w); }, connectedToHost},
      {"passive mode with the flag", proxy(drelm::engine::pmPASV, true),
       [](TDrelmControl& c, TDrelm& w) { c.OnConnect(w); }, connectedToHost},
      {"connecting", none, [](TDrelmControl& c, TDrelm& w) { c.OnConnecting(w); }, "~ Connecting..."},
      {"no login", none, [](TDrelmControl& c, TDrelm& w) { c.OnNoLogin(w); }, "! All login attempts failed."},
      {"abend of a worker", none, [](TDrelmControl& c, TDrelm& w) { c.OnAbend(w); },
       "! An unrecoverable error occured on files.example.org"},
      {"auth fail", none, [](TDrelmControl& c, TDrelm& w) { c.OnAuthFail(w); },
       "!  Invalid username or password for files.example.org"},
      {"socket error", [](TDrelm& w) { w.EditReportBeforeStart().ErrorMessage = "Connection refused"; },
       [](TDrelmControl& c, TDrelm& w) { c.OnSocketError(w); }, "! Socket Error: Connection refused "},
      {"login attempt", none, [](TDrelmControl& c, TDrelm& w) { c.OnLoginAttempt(w); },
       "~ Could not login to files.example.org"},
      {"no mkdir", none, [](TDrelmControl& c, TDrelm& w) { c.OnNoMkDir(w); },
       "~ No permission to create directory /pub/dir on files.example.org"},
      {"end explore", none, [](TDrelmControl& c, TDrelm& w) { c.OnEndExplore(w); },
       "~ Finished exploring /pub/dir on files.example.org. Total Size: 1.50 KB (1,536 Bytes)"},
      {"end local explore", none, [](TDrelmControl& c, TDrelm& w) { c.OnEndLocExplore(w); },
       "~ Local directory /home/user/up/ prepared for upload. Total Size: 1.50 KB (1,536 Bytes)"},
      {"rest mismatch", none, [](TDrelmControl& c, TDrelm& w) { c.OnRestMismatch(w); },
       "! Resuming aborted: Files differ (/home/user/up/dir)"},
      {"download skip", none, [](TDrelmControl& c, TDrelm& w) { c.OnDownloadSkip(w); },
       "~ Download skipped for /pub/dir on files.example.org (identical file size)"},
      {"explore fail", none, [](TDrelmControl& c, TDrelm& w) { c.OnExploreFail(w); },
       "Thread on files.example.org failed to explore /pub/ "},
      {"disk full", none, [](TDrelmControl& c, TDrelm& w) { c.OnDiskFull(w); },
       "! Download canceled, no more space on /home/user/up/"},
      {"a size beyond 32 bits", [](TDrelm& w) { w.Job.Size = std::int64_t{1} << 40; },
       [](TDrelmControl& c, TDrelm& w) { c.OnEndLocExplore(w); },
       "~ Local directory /home/user/up/ prepared for upload. Total Size: 2.00 GB (2,147,483,647 Bytes)"},
  };
  // Every case gets a new worker, so one case's settings cannot carry over into the next.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TDrelm> worker = Worker();
    c.Prepare(*worker);
    // The view's line count before the event, used to prove that exactly one line is added.
    const std::size_t before = view->LogLines.size();
    c.Fire(form.DrelmControl1, *worker);
    ASSERT_EQ(view->LogLines.size(), before + 1) << "one line, however many handlers the event has";
    EXPECT_EQ(view->LogLines.back().first, c.Line);
    // The colour must be the one LogLineColor picks for that very text.
    EXPECT_EQ(view->LogLines.back().second, LogLineColor(c.Line));
  }
  EXPECT_EQ(form.DrelmControl1.ThreadCount(), 0) << "a worker's abend does not touch the controller";
}

TEST_F(MainWindowEvents, AfterOneHundredAndFiftyEventsTheLogHoldsTheLastOneHundredAndOne) {
  TMainForm& form = Start();
  std::unique_ptr<TDrelm> worker = Worker();
  // 150 socket errors, numbered 0 to 149, each with its own message.
  for (int i = 0; i < 150; ++i) {
    worker->EditReportBeforeStart().ErrorMessage = "error " + std::to_string(i);
    form.DrelmControl1.OnSocketError(*worker);
  }
  // 150 - 101 = 49 lines are dropped from the front, so error 49 is the oldest line kept and error
  // 149 the newest.
  ASSERT_EQ(form.LogLines().size(), 101u);
  EXPECT_EQ(form.LogLines().front(), "! Socket Error: error 49 ");
  EXPECT_EQ(form.LogLines().back(), "! Socket Error: error 149 ");
  ASSERT_EQ(view->LogLines.size(), 101u) << "the view deletes what the logic drops";
  EXPECT_EQ(view->LogLines.front().first, "! Socket Error: error 49 ");
  // The view keeps each line's colour as well; this error line is red.
  EXPECT_EQ(view->LogLines.front().second, kLogRed);
}

TEST_F(MainWindowEvents, WorkersCommandsGoToTheCommandLogOnlyWhileItIsOn) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "LogCommands on" : "LogCommands off");
    // Ending the previous window and deleting its command log makes each pass start with no file.
    program.reset();
    std::filesystem::remove(folder / "ftpcmds.txt");
    StoreSwitch("LogCommands", on);
    TMainForm& form = Start();
    EXPECT_EQ(form.CmdLogfile.Active(), on);
    std::unique_ptr<TDrelm> worker = Worker();
    const std::size_t shown = view->LogLines.size();
    // The thread id 0xBEEF is written as 0x0000BEEF, padded to eight hex digits.
    worker->EditSettings().ThreadId = 0xBEEF;
    worker->EditReportBeforeStart().LastCommand = "RETR a.txt";
    // A sent command is logged with ">" and a reply with "<".
    form.DrelmControl1.OnSendCommand(*worker);
    // A reply that carries a line break of its own stays one line.
    worker->EditReportBeforeStart().LastResponse = "226 Transfer complete\r\n550 injected";
    form.DrelmControl1.OnResponse(*worker);
    EXPECT_EQ(view->LogLines.size(), shown) << "a worker's steps never reach the session log";
    if (!on) {
      EXPECT_EQ(FileText("ftpcmds.txt"), "(absent)");
      continue;
    }
    const std::string text = FileText("ftpcmds.txt");
    // Without a multiline flag "^" matches only at the start of the text, so the command entry
    // must be the first one in the file, with a bracketed time stamp of this shape.
    EXPECT_TRUE(std::regex_search(
        text, std::regex(R"(^\[\d\d:\d\d@\d\d\.\d\d\.\d\d\] 0x0000BEEF > RETR a\.txt\r\n)")))
        << text;
    // The reply's "\r\n" became two spaces, so the file holds exactly two line ends, one per
    // entry.
    EXPECT_THAT(text, HasSubstr("] 0x0000BEEF < 226 Transfer complete  550 injected\r\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  }
}

TEST_F(MainWindowEvents, CancelInTheLowDiskSpaceBoxStopsThatWorkerOnly) {
  TMainForm& form = Start();
  std::unique_ptr<TDrelm> first = Worker();
  std::unique_ptr<TDrelm> second = Worker();
  first->Job.LocalDir = "/home/user/dl/";
  // Answers are used in order: OK for the first warning box and Cancel for the second.
  view->BoxAnswers = {drelm::forms::mrOK, drelm::forms::mrCancel};

  // OK leaves the first worker running; one box is shown, along with a warning line in the log.
  form.DrelmControl1.OnSpaceWarn(*first);
  EXPECT_FALSE(first->Terminated()) << "OK lets the transfer go on";
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(
      view->Boxes[0].Text,
      "Low disk space warning for /home/user/dl/ ! Press \"OK\" to continue the transfer after creating some "
      "free space or press \"Cancel\" to abort the transfer.");
  EXPECT_EQ(view->Boxes[0].Caption, "Error");
  EXPECT_EQ(view->Boxes[0].Buttons, drelm::forms::bsOKCancel);
  EXPECT_EQ(view->LogLines.back().first, "! WARNING ! Free space running low in /home/user/dl/");
  // The window comes to the front and beeps; unlocked, it is not sent back to the tray.
  EXPECT_EQ(view->WindowCalls, (std::vector<std::string>{"front", "beep"})) << "not locked: it stays shown";

  // The second box gets Cancel, which terminates only the worker that the warning was for.
  form.DrelmControl1.OnSpaceWarn(*second);
  EXPECT_TRUE(second->Terminated());
  EXPECT_FALSE(first->Terminated()) << "the other transfer goes on";
}

TEST_F(MainWindowEvents, TheLockedProgramGoesBackToTheTrayAfterTheLowDiskSpaceBox) {
  TMainForm& form = Start();
  std::unique_ptr<TDrelm> worker = Worker();
  // A non-empty lock password locks the program.
  form.SetLockPassword("secret");
  ASSERT_TRUE(form.Locked());
  view->BoxAnswers = {drelm::forms::mrOK, drelm::forms::mrCancel};
  form.DrelmControl1.OnSpaceWarn(*worker);
  // Locked, the window goes back to the tray after the box.
  EXPECT_EQ(view->WindowCalls, (std::vector<std::string>{"front", "beep", "tray"}));
  EXPECT_EQ(view->Boxes.size(), 1u) << "one box";
  EXPECT_FALSE(worker->Terminated());

  form.DrelmControl1.OnSpaceWarn(*worker);
  EXPECT_TRUE(worker->Terminated()) << "Cancel, and back to the tray all the same";
  EXPECT_EQ(view->WindowCalls.back(), "tray");
  // Two warnings of three window calls each: front, beep and tray.
  EXPECT_EQ(view->WindowCalls.size(), 6u);

  // An empty password unlocks the program, so the window stays shown after the box.
  form.SetLockPassword("");
  view->WindowCalls.clear();
  form.DrelmControl1.OnSpaceWarn(*worker);
  EXPECT_EQ(view->WindowCalls, (std::vector<std::string>{"front", "beep"})) << "unlocked: it stays shown";
}

TEST_F(MainWindowEvents, SoundsPlayTheirFilesWhenSwitchedOnAndBeepWhenAFileIsMissing) {
  WriteFile(folder / "fail.wav", "RIFF");
  // Failure is switched on with a file that exists and Connect with one that does not. The
  // Download file is set, but its switch is never stored, so it stays off.
  StoreSwitch("wavFailure", true);
  StoreSetting("wavFailureFilename", drelm::platform::StringValue((folder / "fail.wav").string()));
  StoreSwitch("wavConnect", true);
  StoreSetting("wavConnectFilename", drelm::platform::StringValue((folder / "missing.wav").string()));
  StoreSetting("wavDownloadFilename", drelm::platform::StringValue((folder / "fail.wav").string()));
  TMainForm& form = Start();
  std::unique_ptr<TDrelm> worker = Worker();

  // A disk-full event plays the failure sound; the file exists, so there is no beep.
  form.DrelmControl1.OnDiskFull(*worker);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{(folder / "fail.wav").string()});
  EXPECT_TRUE(view->WindowCalls.empty());

  // The player reports the missing file as not played, and the window beeps once instead.
  form.PlayEventSound(TEventSound::Connect);
  EXPECT_EQ(sounds.Played.back(), (folder / "missing.wav").string());
  EXPECT_EQ(view->WindowCalls, std::vector<std::string>{"beep"}) << "a missing file beeps instead";

  sounds.Played.clear();
  // All three sounds are off, so nothing is played and no further beep is added.
  for (TEventSound off : {TEventSound::Download, TEventSound::Upload, TEventSound::URLSnatch})
    form.PlayEventSound(off);
  EXPECT_TRUE(sounds.Played.empty()) << "switched off, whatever the file";
  EXPECT_EQ(view->WindowCalls.size(), 1u);
}

// A completed download: log line, archive check and Downloads row.
struct TDownloadCase {
  std::string Dir;
  std::string File;
  std::vector<std::string> Row;  // caption, "Status", "Type", "Size"
  // The icon expected on the new Downloads row.
  int Icon;
  // Whether the archive check marks the file corrupted, which adds a second log line and a tag in
  // downloads.txt.
  bool Damaged;
};

class MainWindowDownloads : public MainWindowEvents {
 protected:
  // Download and upload logging are stored before Start, so both log files are written during the
  // tests.
  void SetUp() override {
    StoreSwitch("LogDownloads", true);
    StoreSwitch("LogUploads", true);
    Start();
  }
  // Fires one completed download, then checks the new last row, the completion log line and the
  // downloads.txt entry.
  void ExpectListed(const TDownloadCase& c) {
    SCOPED_TRACE(c.File);
    TMainForm& form = program->MainForm();
    std::unique_ptr<TDrelm> worker = Worker();
    worker->Job.Kind = drelm::engine::jkDownload;
    worker->Job.LocalDir = c.Dir;
    worker->Job.FileName = c.File;
    // The first new line will sit at index before, so the completion line is read from there.
    const std::size_t before = view->LogLines.size();
    form.DrelmControl1.OnEndDownload(*worker);
    const TDownloadList& list = form.Downloads();
    const int row = list.RowCount() - 1;
    ASSERT_GE(row, 0);
    EXPECT_EQ((std::vector<std::string>{list.Text(row, 0), list.Text(row, 1), list.Text(row, 2),
                                        list.Text(row, 3)}),
              c.Row);
    EXPECT_EQ(list.Icon(row), c.Icon);
    EXPECT_EQ(view->LogLines.at(before).first,
              "~ Download complete on files.example.org (/pub/" + c.File + ").");
    // Each downloads.txt entry is the local path, then "<-", then the host and remote path.
    const std::string logged = c.Dir + c.File + " <- files.example.org:/pub/" + c.File;
    // A damaged archive adds a corruption line after the completion line and tags its
    // downloads.txt entry with "[Invalid Archive!]".
    if (c.Damaged) {
      ASSERT_EQ(view->LogLines.size(), before + 2);
      EXPECT_EQ(view->LogLines.back().first, "! Archive " + c.File + " from files.example.org is corrupted.");
      EXPECT_THAT(FileText("downloads.txt"), HasSubstr("] " + logged + " [Invalid Archive!]\r\n"));
    } else {
      EXPECT_EQ(view->LogLines.size(), before + 1);
      EXPECT_THAT(FileText("downloads.txt"), HasSubstr("] " + logged + "\r\n"));
    }
  }
};

TEST_F(MainWindowDownloads, APlainFileAndACutArchiveAreListedAndAnUploadIsLogged) {
  TMainForm& form = program->MainForm();
  TTempFolder local{"drelm-downloads"};
  const std::string dir = local.Path().string() + "/";
  WriteFile(local / "notes.txt", "plain text");
  // The explicit length of 6 keeps the zero bytes, which would otherwise end the string early.
  // Only the start of a member header is written.
  WriteFile(local / "cut.zip", std::string("PK\x03\x04\x14\x00", 6));
  // A plain file gets status "not an archive", type "Normal", its 10 bytes, the plain icon and no
  // corruption line.
  ExpectListed(
      {dir, "notes.txt", {dir + "notes.txt", "not an archive", "Normal", "10"}, kDownloadIconPlain, false});
  // The cut archive is still typed ZIP, with status "truncated", its 6 bytes and the damaged icon.
  ExpectListed({dir, "cut.zip", {dir + "cut.zip", "truncated", "ZIP", "6"}, kDownloadIconDamaged, true});
  EXPECT_EQ(form.ListModel(main_names::kDownloadList), &form.Downloads());

  // An upload is logged to uploads.txt with "->", from the worker's local dir /home/user/up/.
  std::unique_ptr<TDrelm> worker = Worker();
  worker->Job.Kind = drelm::engine::jkUpload;
  worker->Job.FileName = "up.bin";
  form.DrelmControl1.OnEndUpload(*worker);
  EXPECT_EQ(view->LogLines.back().first, "~ Upload complete on files.example.org (/pub/up.bin).");
  EXPECT_THAT(FileText("uploads.txt"),
              HasSubstr("] /home/user/up/up.bin -> files.example.org:/pub/up.bin\r\n"));
}

TEST_F(MainWindowDownloads, RealZipRarAndAceArchivesAreListedWithTheirType) {
  const std::filesystem::path fixtures = drelm::services::archive_test::FixtureFolder();
  if (fixtures.empty()) GTEST_SKIP() << "the folder of real archives is absent";
  // The size column shows the file's own size in bytes, formatted the way the list formats
  // numbers.
  const auto size = [](const std::string& path) {
    return drelm::platform::FormatText("%.0n", {static_cast<double>(std::filesystem::file_size(path))});
  };
  const std::pair<const char*, const char*> archives[] = {
      {"libarchive/test_read_format_zip.zip", "ZIP"},
      {"libarchive/test_read_format_rar.rar", "RAR"},
      {"sflock/ace_plain.ace", "ACE"},
  };
  for (const auto& [relative, type] : archives) {
    const std::filesystem::path path = fixtures / relative;
    // The local dir ends with "/" as elsewhere, so the row's caption is the fixture's full path.
    const std::string dir = path.parent_path().string() + "/";
    const std::string name = path.filename().string();
    ExpectListed({dir, name, {path.string(), "OK", type, size(path.string())}, kDownloadIconArchive, false});
  }
}

// Real workers against a scripted server: the main connection's steps go to
// the session log, the transfer worker's to the command log with its number;
// the download's log line, sound and row follow their settings.
TEST_F(MainWindowEvents, MainConnectionStepsGoToTheSessionLogAndWorkerStepsToTheCommandLog) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "logs and sound on" : "logs and sound off");
    // Each pass starts with a new window, no log files, no download folder and no recorded sounds,
    // so the off pass cannot see what the on pass left.
    program.reset();
    for (const char* name : {"ftpcmds.txt", "downloads.txt", "in"})
      std::filesystem::remove_all(folder / name);
    sounds.Played.clear();
    // A fresh server for each pass serves one four-byte file from memory.
    auto files = std::make_shared<TMemoryFiles>();
    files->Put("/pub/a.txt", "data");
    TScriptedFtpServer server;
    server.SetFallbackConnection(MemoryFileScript(files));
    server.Start();
    WriteFile(folder / "done.wav", "RIFF");
    StoreSwitch("LogCommands", on);
    StoreSwitch("LogDownloads", on);
    // Both sound files exist on disk, so with their switches on both are played and neither beeps.
    StoreSwitch("wavDownload", on);
    StoreSetting("wavDownloadFilename", drelm::platform::StringValue((folder / "done.wav").string()));
    WriteFile(folder / "hello.wav", "RIFF");
    StoreSwitch("wavConnect", on);
    StoreSetting("wavConnectFilename", drelm::platform::StringValue((folder / "hello.wav").string()));
    TMainForm& form = Start();
    std::filesystem::create_directories(folder / "in");
    TDrelmControl& control = form.DrelmControl1;
    control.Hostname = server.Host();
    control.Port = server.Port();
    control.Username = "anonymous";
    control.Password = "guest-pw-77";
    // Passive mode with the proxy flag set connects to the host itself, as in the first test, so
    // the scripted server is reached directly.
    control.Mode = drelm::engine::pmPASV;
    control.UseProxy = true;
    control.Connect();
    // Searches the form's own log lines, not the view's copy.
    const auto logged = [&](const std::string& line) {
      return std::find(form.LogLines().begin(), form.LogLines().end(), line) != form.LogLines().end();
    };
    // The log-on is complete (and its sound played) only after the steps
    // that follow the server's 230.
    ASSERT_TRUE(loop.RunUntil([&] { return logged("~ Login completed."); }, 20000));
    EXPECT_TRUE(logged("< 230 Logged on"));
    EXPECT_TRUE(logged("> USER anonymous"));
    // A positive reply is green, a command blue.
    const auto shown = [&](char first) {
      return std::find_if(view->LogLines.begin(), view->LogLines.end(), [&](const auto& line) {
        return line.first.rfind(std::string("< ") + first, 0) == 0;
      });
    };
    ASSERT_NE(shown('2'), view->LogLines.end());
    EXPECT_EQ(shown('2')->second, kLogGreen) << shown('2')->first;
    const auto user = std::find_if(view->LogLines.begin(), view->LogLines.end(),
                                   [](const auto& line) { return line.first == "> USER anonymous"; });
    ASSERT_NE(user, view->LogLines.end());
    EXPECT_EQ(user->second, kLogBlue);

    auto job = std::make_unique<drelm::engine::TFTPJob>();
    job->SetServerInfo(control.ServerInfo());
    job->Kind = drelm::engine::jkDownload;
    job->RemoteDir = "/pub/";
    job->FileName = "a.txt";
    job->LocalDir = Dir() + "in/";
    job->MaxAttempts = 1;
    form.Queue().AppendQueueRow(std::move(job));
    // The Downloads row appears once the transfer worker reports the download complete.
    ASSERT_TRUE(loop.RunUntil([&] { return form.Downloads().RowCount() == 1; }, 20000));
    EXPECT_TRUE(logged("~ Download complete on 127.0.0.1 (/pub/a.txt)."));
    EXPECT_EQ(ReadFile(folder / "in" / "a.txt"), "data");
    // Neither the transfer worker's commands nor the password ever reach the session log, whether
    // the switches are on or off.
    for (const std::string& line : form.LogLines()) {
      EXPECT_THAT(line, Not(HasSubstr("RETR"))) << "the worker's commands stay out of the session log";
      EXPECT_THAT(line, Not(HasSubstr("guest-pw-77")));
    }
    if (on) {
      const std::string commands = FileText("ftpcmds.txt");
      // The transfer worker is 0x00000002; the main connection is 0x00000001.
      EXPECT_THAT(commands, HasSubstr("] 0x00000002 > RETR"));
      EXPECT_THAT(commands, HasSubstr("] 0x00000002 < 226 Transfer complete\r\n"));
      EXPECT_THAT(commands, Not(HasSubstr("0x00000001"))) << "the main connection is not in the file";
      EXPECT_THAT(commands, Not(HasSubstr("guest-pw-77")));
      EXPECT_THAT(FileText("downloads.txt"),
                  HasSubstr("] " + Dir() + "in/a.txt <- 127.0.0.1:/pub/a.txt\r\n"));
      // The log-on's sound, then the download's.
      EXPECT_EQ(sounds.Played,
                (std::vector<std::string>{(folder / "hello.wav").string(), (folder / "done.wav").string()}));
      // An unrecoverable error of the main connection ends it.
      control.OnAbend(*control.MainThread());
      const std::vector<std::string>& lines = form.LogLines();
      const auto abend =
          std::find(lines.begin(), lines.end(), "! An unrecoverable error occured on 127.0.0.1");
      ASSERT_NE(abend, lines.end());
      // The disconnection the window then shows follows the error.
      ASSERT_NE(abend + 1, lines.end());
      // The disconnection line comes right after the abend line, and the control is no longer
      // connected.
      EXPECT_EQ(*(abend + 1), "~ Disconnected");
      EXPECT_FALSE(control.Connected());
    } else {
      // With the switches off no log file is created and nothing is played.
      EXPECT_EQ(FileText("ftpcmds.txt"), "(absent)");
      EXPECT_EQ(FileText("downloads.txt"), "(absent)");
      EXPECT_TRUE(sounds.Played.empty());
    }
    program.reset();  // its workers go before the server
  }
}

// Two downloads run at once; the disk of one is about to run out. Cancel in
// its warning box ends that transfer and the other one completes.
TEST_F(MainWindowEvents, CancelInTheLowDiskSpaceBoxEndsThatTransferAndTheOtherGoesOn) {
  auto files = std::make_shared<TMemoryFiles>();
  // Two files of 4 << 20 = 4,194,304 bytes each.
  const std::string big(std::size_t{4} << 20, 'x');
  files->Put("/pub/low.bin", big);
  files->Put("/pub/ok.bin", big);
  TScriptedFtpServer server;
  server.SetFallbackConnection(MemoryFileScript(files));
  server.Start();
  TMainForm& form = Start();
  for (const char* name : {"low", "ok"}) std::filesystem::create_directories(folder / name);
  TDrelmControl& control = form.DrelmControl1;
  // Every transfer block checks the disk; the "low" folder has no room left.
  control.WorkerTimings.ProgressMs = -1;
  const std::string lowDir = Dir() + "low/";
  // The "low" folder reports 0 bytes free and every other folder 2^40, so only the low.bin
  // transfer warns.
  control.FreeSpaceQuery = [lowDir](const std::string& dir) -> std::optional<std::uint64_t> {
    return dir == lowDir ? std::uint64_t{0} : std::uint64_t{1} << 40;
  };
  // A single answer: the first warning box gets Cancel.
  view->BoxAnswers = {drelm::forms::mrCancel};
  // The jobs take their connection settings from this account, so it is pointed at the scripted
  // server.
  account->Hostname = server.Host();
  account->Port = server.Port();
  account->Username = "anonymous";
  account->Password = "guest";
  account->Mode = drelm::engine::pmPASV;
  account->UseProxy = true;
  account->Timeout = 20;
  for (const char* name : {"low", "ok"}) {
    auto job = std::make_unique<drelm::engine::TFTPJob>();
    job->SetServerInfo(account);
    job->Kind = drelm::engine::jkDownload;
    job->RemoteDir = "/pub/";
    job->FileName = std::string(name) + ".bin";
    job->LocalDir = Dir() + name + "/";
    job->MaxAttempts = 1;
    form.Queue().AppendQueueRow(std::move(job));
  }
  // The wait ends once ok.bin is listed and low.bin has failed; on a timeout the log lines are
  // printed.
  ASSERT_TRUE(loop.RunUntil(
      [&] { return form.Downloads().RowCount() == 1 && form.Queue().FailureCount() == 1; }, 30000))
      << ::testing::PrintToString(form.LogLines());
  EXPECT_EQ(form.Downloads().Text(0, 0), Dir() + "ok/ok.bin");
  EXPECT_EQ(ReadFile(folder / "ok" / "ok.bin"), big);
  // The failure records the full remote path, not only the file name.
  EXPECT_EQ(form.Queue().Failure(0).FileName, "/pub/low.bin");
  // At least one box was shown, and the first one names the low folder.
  ASSERT_FALSE(view->Boxes.empty());
  EXPECT_THAT(view->Boxes[0].Text, HasSubstr("Low disk space warning for " + lowDir + " !"));
  EXPECT_TRUE(std::find(form.LogLines().begin(), form.LogLines().end(),
                        "! WARNING ! Free space running low in " + lowDir) != form.LogLines().end());
  program.reset();  // its workers go before the server
}

// A refused log-on of the main connection: the refusal is maroon in the log
// and the window says whose account failed.
TEST_F(MainWindowEvents, ARefusedLogOnOfTheMainConnectionIsMaroonAndNamesTheHost) {
  TScriptedFtpServer server;
  // The server refuses the log-on; its reply is the 530 line checked below.
  server.SetFallbackConnection(MemoryFileScript(std::make_shared<TMemoryFiles>(), {.refuseLogOn = true}));
  server.Start();
  TMainForm& form = Start();
  TDrelmControl& control = form.DrelmControl1;
  control.Hostname = server.Host();
  control.Port = server.Port();
  control.Username = "anonymous";
  control.Password = "wrong";
  control.Connect();
  // Two spaces follow the "!", the same text as the auth fail case of the first test, here with
  // the server's address.
  const std::string refused = "!  Invalid username or password for 127.0.0.1";
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        return std::find(form.LogLines().begin(), form.LogLines().end(), refused) != form.LogLines().end();
      },
      20000));
  // The server's refusal as the view shows it, with its colour.
  const auto reply = std::find_if(view->LogLines.begin(), view->LogLines.end(),
                                  [](const auto& line) { return line.first == "< 530 Login incorrect"; });
  ASSERT_NE(reply, view->LogLines.end());
  EXPECT_EQ(reply->second, kLogMaroon);
  program.reset();  // its workers go before the server
}

}  // namespace

// The main window's start-up, close, "Shutdown", session log and window-wide
// commands, driven through a recording view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "bookmarks/enh_file_stream.h"
#include "client/byte_size.h"
#include "engine/job_kinds.h"
#include "engine/proxy_mode.h"
#include "engine/server_info.h"
#include "platform/headless_event_loop.h"
#include "platform/registry_file.h"
#include "tests/client/list_mirror.h"
#include "tests/client/memory_file_server.h"
#include "tests/client/queue_file_bytes.h"
#include "tests/client/recording_main_view.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_form_view.h"
#include "tests/support/temp_folder.h"

using namespace drelm::client;
using namespace drelm::client::test;
namespace connect_names = drelm::settings::connect_names;
namespace options_names = drelm::settings::options_names;
using drelm::forms::mrCancel;
using drelm::forms::mrOK;
using drelm::testing::ReadFile;
using drelm::testing::TMemoryFiles;
using drelm::testing::TQueueFileBytes;
using drelm::testing::TScriptedFormView;
using drelm::testing::TScriptedFtpServer;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

// A queue file of three downloads from one server, built from the format
// itself. The password is stored scrambled, which is why the file must be
// readable by its owner alone.
std::string ThreeJobQueueFile(const std::string& host, std::uint16_t port,
                              const std::string& localDir = "/home/user/") {
  TQueueFileBytes file;
  file.Server({.address = "",
               .hostname = host,
               .username = "anonymous",
               .password = "guest@example.com",
               .mode = drelm::engine::pmPASV,
               .proxyServer = "",
               .useProxy = 1,
               .retryDelay = 0,
               .timeout = 5,
               .idleTimeout = 30,
               .port = port,
               .conRetries = 1});
  const std::pair<const char*, std::int32_t> files[] = {
      {"a.txt", 0}, {"b.bin", 2048}, {"c.iso", 5 * 1024 * 1024}};
  for (const auto& [name, size] : files) {
    file.Job({.localDir = localDir,
              .remoteDir = "/pub/",
              .fileName = name,
              .size = size,
              .attempt = 1,
              .maxAttempts = 3,
              .viewPhase = 0,
              .flags = drelm::engine::jfBinary,
              .kind = drelm::engine::jkDownload,
              .date = 46000.25});
  }
  return file.Text();
}

std::filesystem::perms Permissions(const std::filesystem::path& file) {
  return std::filesystem::status(file).permissions() & std::filesystem::perms::all;
}

class MainWindow : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-client"};
  drelm::platform::THeadlessEventLoop loop;
  TRecordingDesktop desktop;
  TRecordingSplash splash;
  TRecordingMainView* view = nullptr;
  // What the queue's and the failure list's views would show. Made after
  // each start; they go after the program.
  std::unique_ptr<TListMirror> queueList;
  std::unique_ptr<TListMirror> failureList;
  TScriptedFormView* optionsView = nullptr;
  std::int64_t tick = 5'000'000;
  drelm::settings::TLocalDateTime now{2026, 6, 1, 10, 0, 0};
  std::unique_ptr<TDrelmProgram> program;

  std::string Dir() const { return folder.Path().string() + "/"; }
  std::filesystem::path SettingsFile() const { return folder / "settings.store"; }

  TDrelmProgram& Start(std::vector<std::string> arguments = {}) {
    TProgramHost host;
    host.Loop = &loop;
    host.ProgramDir = Dir();
    host.HelpFile = "/usr/share/doc/drelmftp/help/index.html";
    host.Desktop = &desktop;
    host.Pause = [](std::int64_t) {};
    host.Splash = &splash;
    host.SettingsFile = SettingsFile();
    host.Clock = {[this] { return tick; }, [this] { return now; }};
    host.MakeMainView = [this](TMainForm& form) {
      auto made = std::make_unique<TRecordingMainView>();
      view = made.get();
      queueList = std::make_unique<TListMirror>(*form.ListModel(main_names::kQueueList));
      failureList = std::make_unique<TListMirror>(*form.ListModel(main_names::kFailureList));
      return made;
    };
    host.MakeOptionsView = [this](drelm::settings::TOptionsForm& form) {
      auto made = std::make_unique<TScriptedFormView>(form);
      optionsView = made.get();
      return made;
    };
    program = std::make_unique<TDrelmProgram>(host);
    program->Start(arguments);
    return *program;
  }
  void StoreSetting(const std::string& name, drelm::platform::TRegValue value) {
    drelm::platform::TRegistryStore store;
    drelm::platform::LoadStoreFile(SettingsFile(), store);
    store.SetValue("Software\\DrelmFTP", name, std::move(value));
    drelm::platform::SaveStoreFile(SettingsFile(), store);
  }
  std::string StoredText(const std::string& name) {
    drelm::platform::TRegistryStore store;
    drelm::platform::LoadStoreFile(SettingsFile(), store);
    auto value = store.Value("Software\\DrelmFTP", name);
    return value ? value->Data.substr(0, value->Data.size() - 1) : "(absent)";
  }
};

TEST_F(MainWindow, FirstStartStepsTheSplashSevenTimesAndSwitchesProcessingOnForAnEmptyQueue) {
  TMainForm& form = Start().MainForm();
  EXPECT_EQ(splash.Steps, kSplashSteps);
  EXPECT_TRUE(splash.Closed);
  EXPECT_TRUE(form.QueueProcessingOn());
  EXPECT_EQ(view->Title, "DrelmFTP [not connected]");
  EXPECT_EQ(form.Element(main_names::kForm).Caption, "not connected");
  EXPECT_EQ(form.Value(main_names::kThreadCountSpinner), 5);
  EXPECT_EQ(form.Text(main_names::kThreadCountEdit), "5");
  EXPECT_EQ(form.DrelmControl1.MaxThreads, 5);
  EXPECT_EQ(form.Text(main_names::kAttemptsEdit), "3");
  EXPECT_EQ(form.DrelmControl1.Timeout, 120);
  EXPECT_TRUE(form.Element(main_names::kAutoTypeButton).Down);
  EXPECT_EQ(form.CmdLogfile.Filename(), Dir() + "ftpcmds.txt");
  EXPECT_FALSE(form.CmdLogfile.Active());
  EXPECT_TRUE(view->Boxes.empty());
  ASSERT_FALSE(view->LogLines.empty());
  EXPECT_EQ(view->LogLines.back().first, "Checking for program update...");
}

TEST_F(MainWindow, StartUpLoadsTheDefaultQueueShowsItsRowsAndCloseWritesItBackUnchanged) {
  const std::string stored = ThreeJobQueueFile("files.example.org", 2121);
  WriteFile(folder / "default.lfq", stored);
  TMainForm& form = Start().MainForm();
  EXPECT_FALSE(form.QueueProcessingOn()) << "a loaded queue leaves processing off";
  EXPECT_EQ(form.DrelmControl1.ThreadCount(), 0);
  ASSERT_EQ(form.Queue().Count(), 3);
  EXPECT_EQ(queueList->Texts(), (std::vector<std::vector<std::string>>{
                                    {"files.example.org", "a.txt", "unknown", "1/3"},
                                    {"files.example.org", "b.bin", "2 KB", "1/3"},
                                    {"files.example.org", "c.iso", "5,120 KB", "1/3"},
                                }));
  EXPECT_EQ(queueList->Rows()[0].Icon, qiDownload);
  EXPECT_EQ(queueList->Inserts, 1) << "the loaded jobs come to the view in one announcement";
  EXPECT_EQ(form.Element(main_names::kStatusBar).Items.at(0), "3 Items queued.");

  form.Exit1Click();
  ASSERT_TRUE(form.Closed());
  EXPECT_EQ(ReadFile(folder / "default.lfq"), stored);
  EXPECT_EQ(Permissions(folder / "default.lfq"),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(queueList->Rows().empty()) << "closing destroys every queued job";
}

TEST_F(MainWindow, ADamagedDefaultQueueKeepsTheJobsBeforeTheDamageAndProcessingOff) {
  const std::string stored = ThreeJobQueueFile("files.example.org", 2121);
  WriteFile(folder / "default.lfq", stored.substr(0, stored.size() - 20));  // the third job is cut short
  TMainForm& form = Start().MainForm();
  EXPECT_TRUE(view->Boxes.empty()) << "no message at start-up";
  EXPECT_FALSE(form.QueueProcessingOn());
  EXPECT_EQ(queueList->Rows().size(), 2u);
}

TEST_F(MainWindow, TheQueueSettingsReachTheQueue) {
  StoreSetting("NumThreads", drelm::platform::DwordValue(7));
  StoreSetting("MaxAttempts", drelm::platform::DwordValue(9));
  StoreSetting("RemoveFailedJobs", drelm::platform::DwordValue(1));
  StoreSetting("ASCIIFiles", drelm::platform::StringValue(".log.csv"));
  TDrelmProgram& started = Start();
  TTransferQueue& queue = started.MainForm().Queue();
  EXPECT_EQ(queue.MaxThreads(), 7);
  EXPECT_EQ(queue.MaxAttempts(), 9);
  EXPECT_TRUE(queue.RemoveFailedJobs);
  EXPECT_EQ(queue.Switches.ASCIIFiles, ".log.csv");
  EXPECT_TRUE(queue.Processing());

  // The spinners and the options dialog change them afterwards.
  started.MainForm().UserSetValue(main_names::kThreadCountSpinner, 2);
  started.MainForm().UserSetValue(main_names::kAttemptsSpinner, 4);
  optionsView->Script.push_back([](drelm::forms::TForm& f) {
    f.UserSetChecked(options_names::kRemoveFailedJobsCheckBox, false);
    f.UserSetText(options_names::kAsciiTypesEdit, ".txt");
    f.UserClick(options_names::kAcceptButton);
  });
  started.MainForm().UserClick(main_names::kOptionsItem);
  EXPECT_EQ(queue.MaxThreads(), 2);
  EXPECT_EQ(queue.MaxAttempts(), 4);
  EXPECT_FALSE(queue.RemoveFailedJobs);
  EXPECT_EQ(queue.Switches.ASCIIFiles, ".txt");
  started.MainForm().UserClick(main_names::kQueueProcessingButton);
  EXPECT_FALSE(queue.Processing());
}

TEST_F(MainWindow, TheTransferSwitchesOfTheToolBarSetTheQueuesFlags) {
  TMainForm& form = Start().MainForm();
  TTransferQueue& queue = form.Queue();
  ASSERT_EQ(queue.Switches.Type, TTransferType::Auto);
  struct TCase {
    const char* Button;
    TTransferType Type;
  };
  const TCase cases[] = {{main_names::kBinaryTypeButton, TTransferType::Binary},
                         {main_names::kAsciiTypeButton, TTransferType::ASCII},
                         {main_names::kAsciiTypeButton, TTransferType::ASCII},
                         {main_names::kAutoTypeButton, TTransferType::Auto}};
  for (const TCase& c : cases) {
    form.UserClick(c.Button);
    EXPECT_EQ(queue.Switches.Type, c.Type) << c.Button;
    for (const char* button :
         {main_names::kBinaryTypeButton, main_names::kAsciiTypeButton, main_names::kAutoTypeButton})
      EXPECT_EQ(form.Element(button).Down, std::string(button) == c.Button) << c.Button << " then " << button;
  }
  form.UserClick(main_names::kResumeButton);
  EXPECT_TRUE(queue.Switches.NoResume);
  EXPECT_TRUE(form.Element(main_names::kResumeButton).Down);
  form.UserClick(main_names::kResumeButton);
  EXPECT_FALSE(queue.Switches.NoResume);
}

TEST_F(MainWindow, ARefusedLogOnMovesTheServersJobsToTheFailuresWhenRemoveFailedJobsIsOn) {
  TScriptedFtpServer server;
  server.SetFallbackConnection(MemoryFileScript(std::make_shared<TMemoryFiles>(), {.refuseLogOn = true}));
  server.Start();
  StoreSetting("RemoveFailedJobs", drelm::platform::DwordValue(1));
  WriteFile(folder / "default.lfq", ThreeJobQueueFile(server.Host(), server.Port()));
  TMainForm& form = Start().MainForm();
  ASSERT_EQ(queueList->Rows().size(), 3u);
  form.UserClick(main_names::kQueueProcessingButton);  // processing on: workers start and are refused
  ASSERT_TRUE(loop.RunUntil([&] { return failureList->Rows().size() == 3; }, 20000));
  EXPECT_EQ(failureList->Texts(), (std::vector<std::vector<std::string>>{
                                      {"127.0.0.1", "/pub/c.iso", "", ""},
                                      {"127.0.0.1", "/pub/b.bin", "", ""},
                                      {"127.0.0.1", "/pub/a.txt", "", ""},
                                  }));
  EXPECT_TRUE(queueList->Rows().empty());
  EXPECT_EQ(form.Element(main_names::kStatusBar).Items.at(0), "0 Items queued.");
  EXPECT_THAT(form.LogLines(), ::testing::Contains("! All login attempts failed for thread on 127.0.0.1"));
  EXPECT_THAT(form.LogLines(), ::testing::Contains("! Removing all jobs related to 127.0.0.1"));
  program.reset();  // its workers go before the server
}

TEST_F(MainWindow, JobsRunningWhenTheWindowClosesAreSavedWithTheQueue) {
  auto files = std::make_shared<TMemoryFiles>();
  for (const char* name : {"/pub/a.txt", "/pub/b.bin", "/pub/c.iso"}) files->Put(name, "data");
  TScriptedFtpServer server;
  server.SetFallbackConnection(MemoryFileScript(files, {.stallRetr = true}));
  server.Start();
  std::filesystem::create_directories(folder / "in");
  WriteFile(folder / "default.lfq", ThreeJobQueueFile(server.Host(), server.Port(), Dir() + "in/"));
  TMainForm& form = Start().MainForm();
  form.UserClick(main_names::kQueueProcessingButton);  // processing on: three workers take the three jobs
  ASSERT_TRUE(loop.RunUntil([&] { return files->Retrieved().size() == 3; }, 20000));
  ASSERT_TRUE(queueList->Rows().empty());

  form.Exit1Click();
  ASSERT_TRUE(form.Closed());
  // Nothing a transfer was busy with is lost: the next start finds all three.
  program.reset();
  Start();
  const std::vector<std::string> names = queueList->Column(1);
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("a.txt", "b.bin", "c.iso"));
  program.reset();  // its workers go before the server
}

// A close refused because the queue file cannot be written leaves the
// running jobs with their workers: when those transfers then fail, each job
// comes back to the queue once, and the next close saves each once.
TEST_F(MainWindow, AfterARefusedCloseEveryJobIsInTheQueueExactlyOnce) {
  auto files = std::make_shared<TMemoryFiles>();
  for (const char* name : {"/pub/a.txt", "/pub/b.bin", "/pub/c.iso"}) files->Put(name, "data");
  auto gate = std::make_shared<drelm::testing::TRetrGate>();
  TScriptedFtpServer server;
  server.SetFallbackConnection(MemoryFileScript(files, {.holdRetr = gate}));
  server.Start();
  std::filesystem::create_directories(folder / "in");
  WriteFile(folder / "default.lfq", ThreeJobQueueFile(server.Host(), server.Port(), Dir() + "in/"));
  TMainForm& form = Start().MainForm();
  // The server's 426 is a transient failure: each worker tries again on a
  // new connection before the job fails, here without the real pauses.
  form.DrelmControl1.WorkerTimings.TransientPauseMs = 1;
  form.DrelmControl1.WorkerTimings.MostTransientPauseMs = 1;
  form.UserClick(main_names::kQueueProcessingButton);  // processing on: three workers take the three jobs
  ASSERT_TRUE(loop.RunUntil([&] { return files->Retrieved().size() == 3; }, 20000));

  std::filesystem::remove(folder / "default.lfq");
  std::filesystem::create_directory(folder / "default.lfq");  // the queue file cannot be written
  form.Exit1Click();
  ASSERT_FALSE(form.Closed());
  EXPECT_EQ(form.Queue().Count(), 0) << "the running jobs stay with their workers";
  EXPECT_EQ(form.Queue().RunningCount(), 3);

  form.UserClick(main_names::kQueueProcessingButton);  // processing off: failed jobs wait in the queue
  gate->Open();
  const auto failures = [&] {
    return std::count_if(form.LogLines().begin(), form.LogLines().end(),
                         [](const std::string& line) { return line.starts_with("! Download failed"); });
  };
  ASSERT_TRUE(loop.RunUntil([&] { return failures() == 3 && form.Queue().RunningCount() == 0; }, 20000));
  std::vector<std::string> queued;
  for (int i = 0; i < form.Queue().Count(); ++i) queued.push_back(form.Queue().Job(i).FileName);
  EXPECT_THAT(queued, ::testing::UnorderedElementsAre("a.txt", "b.bin", "c.iso"));

  std::filesystem::remove(folder / "default.lfq");
  form.Exit1Click();
  ASSERT_TRUE(form.Closed());
  program.reset();
  Start();
  const std::vector<std::string> saved = queueList->Column(1);
  EXPECT_THAT(saved, ::testing::UnorderedElementsAre("a.txt", "b.bin", "c.iso"));
  program.reset();  // its workers go before the server
}

TEST_F(MainWindow, StoredSettingsReachTheViewAndTheirEdgeCasesBehave) {
  StoreSetting("WindowSize", drelm::platform::DwordValue(0x80000000u | (900u << 16) | 650u));
  StoreSetting("MainFormFont", drelm::platform::StringValue("DejaVu Sans, 100"));
  StoreSetting("Gradient", drelm::platform::StringValue("$00112233,$00445566,$00FFFFFF"));
  StoreSetting("ListColumns", drelm::platform::StringValue("150,70,100,160,bad,90,"));
  StoreSetting("IdleTimeout", drelm::platform::DwordValue(99));
  TDrelmProgram& started = Start();
  EXPECT_TRUE(view->Size.Maximized);
  EXPECT_EQ(view->Size.Width, 1024) << "a maximized window keeps its size";
  ASSERT_EQ(view->Fonts.size(), 1u);
  EXPECT_EQ(view->Fonts[0].Size, 10);
  EXPECT_EQ(view->Colors.First, 0x00112233u);
  EXPECT_EQ(started.MainForm().PaneHeaderColour(), 0x00112233u);
  EXPECT_EQ(view->Columns[main_names::kLocalList][0], 150);
  EXPECT_EQ(view->Columns[main_names::kRemoteList][0], 160);
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(view->Boxes[0].Text, "'bad' is not a valid integer value");
  EXPECT_EQ(view->Boxes[0].Caption, "Error");
  EXPECT_EQ(started.MainForm().DrelmControl1.Idletimeout, 30) << "values after the error keep their defaults";
  EXPECT_EQ(started.ConnectForm().Value(connect_names::kIdleTimeoutEdit), 30);
}

TEST_F(MainWindow, CloseWritesTheQueueFileStatisticsAndEverySettingThenQuits) {
  TMainForm& form = Start().MainForm();
  auto info = std::make_unique<drelm::engine::TFTPServerInfo>();
  info->Hostname = "files.example.org";
  info->Port = 21;
  form.DrelmControl1.AddServerInfo(std::move(info));
  tick += 90'000;
  form.Exit1Click();
  EXPECT_EQ(view->Quits, 1);
  EXPECT_TRUE(form.Closed());
  const std::string queue = ReadFile(folder / "default.lfq");
  ASSERT_GE(queue.size(), 22u);
  EXPECT_EQ(queue.substr(0, 20), std::string("DrelmFTP Queue File\x1A", 20));
  EXPECT_EQ(static_cast<unsigned char>(queue[20]) | static_cast<unsigned char>(queue[21]) << 8, 4101);
  // "SV" record of the one server, then "RM": nothing of it is queued.
  const std::string rm = std::string("\x02\0\0\0", 4) + drelm::bookmarks::ScrambleText("RM");
  EXPECT_EQ(queue.substr(queue.size() - rm.size()), rm);
  EXPECT_NE(queue.find(drelm::bookmarks::ScrambleText("files.example.org")), std::string::npos);
  EXPECT_EQ(StoredText("Statistics"), "1,90,20260601");
  EXPECT_EQ(StoredText("AppDir"), Dir());
  EXPECT_EQ(StoredText("Splitters"), "250,400,120,0");
}

TEST_F(MainWindow, StoredStatisticsCountOnAcrossARun) {
  StoreSetting("Statistics", drelm::platform::StringValue("9,500,20250101"));
  TMainForm& form = Start().MainForm();
  tick += 90'999;
  ASSERT_TRUE(form.FormClose());
  EXPECT_EQ(StoredText("Statistics"), "10,590,20250101");
}

TEST_F(MainWindow, ShutdownFromTheTrayWritesNothing) {
  StoreSetting("Statistics", drelm::platform::StringValue("4,40,20250101"));
  const std::string before = ReadFile(SettingsFile());
  TMainForm& form = Start().MainForm();
  form.UserClick(main_names::kTrayShutdownItem);
  EXPECT_EQ(view->Quits, 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "default.lfq"));
  EXPECT_EQ(ReadFile(SettingsFile()), before);
}

TEST_F(MainWindow, AQueueFileThatCannotBeWrittenKeepsTheWindowOpen) {
  TMainForm& form = Start().MainForm();
  std::filesystem::create_directory(folder / "default.lfq");  // a folder in its place
  form.Exit1Click();
  EXPECT_EQ(view->Quits, 0);
  EXPECT_FALSE(form.Closed());
  ASSERT_FALSE(view->Boxes.empty());
  EXPECT_EQ(view->Boxes.back().Caption, "Error");
  EXPECT_EQ(StoredText("Statistics"), "(absent)") << "the later close steps do not run";
}

TEST_F(MainWindow, LogLinesAreColouredByTheirMarkerAndTheBoxKeepsAtMostOneHundredAndOne) {
  TMainForm& form = Start().MainForm();
  view->LogLines.clear();
  struct TCase {
    const char* Text;
    drelm::settings::TColor Color;
  };
  const TCase cases[] = {
      {"! failed", kLogRed},        {"< 226 Transfer complete", kLogGreen},
      {"< 150 Opening", kLogGreen}, {"< 550 No such file", kLogMaroon},
      {"> RETR a.txt", kLogBlue},   {"~ Login completed.", kLogBlack},
      {"plain", kLogBlack},         {"<", kLogMaroon},
  };
  for (const TCase& c : cases) {
    form.AddLogLine(c.Text);
    EXPECT_EQ(view->LogLines.back().second, c.Color) << c.Text;
  }
  form.AddLogLine("");
  EXPECT_EQ(view->LogLines.size(), std::size(cases)) << "an empty text adds nothing";
  for (int i = 0; i < 300; ++i) form.AddLogLine("~ line " + std::to_string(i));
  EXPECT_EQ(form.LogLines().size(), 101u);
  EXPECT_EQ(form.LogLines().back(), "~ line 299");
  EXPECT_EQ(form.LogLines().front(), "~ line 199");
}

TEST_F(MainWindow, ByteSizesAreScaledToTheirUnit) {
  struct TCase {
    std::int32_t Bytes;
    const char* Text;
  };
  const TCase cases[] = {
      {0, "0 Bytes"},
      {1023, "1023 Bytes"},
      {1024, "1.00 KB (1,024 Bytes)"},
      {1536, "1.50 KB (1,536 Bytes)"},
      {1048575, "1,024.00 KB (1,048,575 Bytes)"},
      {1048576, "1.00 MB (1,048,576 Bytes)"},
      {1073741823, "1,024.00 MB (1,073,741,823 Bytes)"},
      {1073741824, "1.00 GB (1,073,741,824 Bytes)"},
      {2147483647, "2.00 GB (2,147,483,647 Bytes)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatByteSize(c.Bytes), c.Text) << c.Bytes;
}

TEST_F(MainWindow, HelpWebPageLanguageInformationAndAbout) {
  TMainForm& form = Start().MainForm();
  form.UserClick(main_names::kOverviewItem);
  form.UserClick(main_names::kKeywordSearchItem);
  form.UserClick(main_names::kWebPageItem);
  EXPECT_EQ(desktop.Opened,
            (std::vector<std::string>{"/usr/share/doc/drelmftp/help/index.html",
                                      "/usr/share/doc/drelmftp/help/index.html#keywords", kProductWebPage}));
  form.UserClick(main_names::kHelpMenu);
  EXPECT_FALSE(form.Enabled(main_names::kLanguageInfoItem)) << "no language file read";

  program->DataModule().Int("BytesDrelmed").SetValue(1536);
  form.UserClick(main_names::kAboutItem);
  ASSERT_EQ(view->AboutShown.size(), 1u);
  EXPECT_EQ(view->AboutShown[0][2], "1.50 KB (1,536 Bytes) drelmed so far...");
  EXPECT_EQ(view->AboutShown[0][3], "Language: None");
}

TEST_F(MainWindow, LanguageFileReplacesCaptionsMenusAndTheDialogsTexts) {
  WriteFile(
      folder / "language.dat",
      "<VerInfo>\r\nVersion=13200\r\nLanguage=Deutsch\r\nAuthorName=Erika\r\nAuthorMail=erika@example.de\r\n"
      "</VerInfo>\r\n<Strings>\r\n</Strings>\r\n"
      "<DrelmDisplay>\r\n</DrelmDisplay>\r\n<FTPStrings>\r\n</FTPStrings>\r\n<Sockets>\r\n</Sockets>\r\n"
      "<DialogCaptions>\r\nWarnung\r\nFehler\r\n</DialogCaptions>\r\n"
      "<Mainform>\r\nPageControl1=Warteschlange@@Downloads\r\nLabel1=Threads:\r\n</Mainform>\r\n"
      "<Mainform.MainMenu>\r\nFile1=&Datei\r\nExit1=&Beenden\r\n</Mainform.MainMenu>\r\n"
      "<Mainform.ThreadPopupMenu>\r\n</Mainform.ThreadPopupMenu>\r\n<Mainform.LocalMenu>\r\n"
      "</Mainform.LocalMenu>\r\n<Mainform.RemoteMenu>\r\n</Mainform.RemoteMenu>\r\n"
      "<Mainform.TrayPopupMenu>\r\nShutdown1=Herunterfahren\r\n</Mainform.TrayPopupMenu>\r\n"
      "<OptionsForm>\r\nButton1=Übernehmen\r\n</OptionsForm>\r\n"
      "<ConnectForm>\r\nLabel1=&Server oder URL:\r\n</ConnectForm>\r\n"
      "<ChangeRemoteDirForm>\r\nButton2=Ins Stammverzeichnis\r\n</ChangeRemoteDirForm>\r\n");
  TDrelmProgram& started = Start();
  TMainForm& form = started.MainForm();
  EXPECT_TRUE(view->Boxes.empty()) << view->Boxes.front().Text;
  EXPECT_EQ(form.Element(main_names::kTabs).Items,
            (std::vector<std::string>{"Warteschlange", "Threads", "Downloads", "Failures"}));
  EXPECT_EQ(form.Element(main_names::kFileMenu).Caption, "&Datei");
  EXPECT_EQ(form.ChangeRemoteDirForm.Element(drelm::client::change_remote_dir_names::kRootButton).Caption,
            "Ins Stammverzeichnis");
  EXPECT_EQ(form.Element(main_names::kExitItem).Caption, "&Beenden");
  EXPECT_EQ(form.Element(main_names::kTrayShutdownItem).Caption, "Herunterfahren");
  EXPECT_EQ(form.Element(main_names::kOptionsItem).Caption, "&Options ...")
      << "no key: the built-in caption stays";
  EXPECT_EQ(started.OptionsForm().Element(options_names::kAcceptButton).Caption, "Übernehmen");
  EXPECT_EQ(started.ConnectForm().Element(connect_names::kHostLabel).Caption, "&Server oder URL:");

  form.UserClick(main_names::kHelpMenu);
  EXPECT_TRUE(form.Enabled(main_names::kLanguageInfoItem));
  form.UserClick(main_names::kLanguageInfoItem);
  ASSERT_FALSE(view->Boxes.empty());
  EXPECT_EQ(view->Boxes.back().Caption, "Information");
  EXPECT_EQ(
      view->Boxes.back().Text,
      "DrelmFTP Localized Version\r\nLanguage: Deutsch\r\nProgram Version: 13207\r\nTranslation Version: "
      "13200\r\n\r\nTranslation by Erika <erika@example.de> !");
  form.ShowError("x");
  EXPECT_EQ(view->Boxes.back().Caption, "Fehler");
  drelm::language::DialogCaptions().Restore();
}

TEST_F(MainWindow, AnOlderLanguageFileIsReportedAndLeavesTheCaptions) {
  WriteFile(
      folder / "language.dat",
      "<VerInfo>\r\nVersion=13146\r\n</VerInfo>\r\n<DrelmDisplay>\r\nx\r\n</DrelmDisplay>\r\n<FTPStrings>\r\n"
      "y\r\n</FTPStrings>\r\n<Sockets>\r\nz\r\n</Sockets>\r\n<DialogCaptions>\r\nw\r\n</DialogCaptions>\r\n"
      "<Mainform.MainMenu>\r\nFile1=&Datei\r\n</Mainform.MainMenu>\r\n");
  TMainForm& form = Start().MainForm();
  ASSERT_GE(view->LogLines.size(), 2u);
  EXPECT_EQ(view->LogLines[0].first, kOldLanguageFileWarning);
  EXPECT_EQ(view->LogLines[1].first, kOldLanguageFileAdvice);
  EXPECT_EQ(form.Element(main_names::kFileMenu).Caption, "&File");
  drelm::language::DialogCaptions().Restore();
}

TEST_F(MainWindow, EnableByTagTouchesOnlyTaggedToolButtonsAndMainMenuItemsInsideTheMask) {
  TMainForm& form = Start().MainForm();
  form.EnableByTag(23, false, main_names::kMainToolBar, main_names::kMainMenu);
  form.EnableByTag(8, true, main_names::kMainToolBar, main_names::kMainMenu);
  EXPECT_TRUE(form.Enabled(main_names::kAbortButton));
  EXPECT_FALSE(form.Enabled(main_names::kConnectButton));
  EXPECT_FALSE(form.Enabled(main_names::kDisconnectButton));
  EXPECT_FALSE(form.Enabled(main_names::kDisconnectItem));
  EXPECT_FALSE(form.Enabled(main_names::kTarDirectoryItem));
  EXPECT_TRUE(form.Enabled(main_names::kExitItem)) << "untagged";
  EXPECT_TRUE(form.Enabled(main_names::kCommandLogItem)) << "negative tags are not touched";
  EXPECT_TRUE(form.Enabled(main_names::kQueueProcessingButton)) << "not on ToolBar1";
}

TEST_F(MainWindow, OptionsAcceptedStoresEverySettingAndCancelledStoresNothing) {
  TDrelmProgram& started = Start();
  TMainForm& form = started.MainForm();
  optionsView->Script.push_back([](drelm::forms::TForm& f) {
    f.UserSetValue(options_names::kTimeoutEdit, 33);
    f.UserClick(options_names::kCancelButton);
  });
  form.UserClick(main_names::kOptionsItem);
  EXPECT_EQ(StoredText("Statistics"), "(absent)");
  optionsView->Script.push_back([](drelm::forms::TForm& f) { f.UserClick(options_names::kAcceptButton); });
  form.UserClick(main_names::kOptionsItem);
  EXPECT_EQ(StoredText("LISTCmd"), "LIST");
  EXPECT_EQ(form.DrelmControl1.Timeout, 33) << "a cancelled entry is collected by the next store";
}

TEST_F(MainWindow, AURLOnTheCommandLineOpensASessionAndItsPasswordIsNotLogged) {
  const std::string port = std::to_string(drelm::testing::UnusedLoopbackPort());
  TMainForm& form = Start({"ftp://bob:s3cret@127.0.0.1:" + port + "/pub/"}).MainForm();
  EXPECT_TRUE(form.DrelmControl1.Connected());
  EXPECT_EQ(form.DrelmControl1.Hostname, "127.0.0.1");
  EXPECT_EQ(form.DrelmControl1.Username, "bob");
  EXPECT_EQ(form.DrelmControl1.Password, "s3cret");
  EXPECT_EQ(form.DrelmControl1.Port, std::stoi(port));
  EXPECT_EQ(form.StartRemoteDir, "/pub/");
  EXPECT_FALSE(form.Enabled(main_names::kConnectButton)) << "connecting";
  for (const auto& [text, color] : view->LogLines) EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

TEST_F(MainWindow, QueueProcessingButtonTogglesWithItsHint) {
  TMainForm& form = Start().MainForm();
  ASSERT_TRUE(form.QueueProcessingOn());
  form.UserClick(main_names::kQueueProcessingButton);
  EXPECT_FALSE(form.QueueProcessingOn());
  EXPECT_EQ(form.Element(main_names::kQueueProcessingButton).Hint, "Queue processing is disabled.");
  form.UserClick(main_names::kQueueProcessingButton);
  EXPECT_EQ(form.Element(main_names::kQueueProcessingButton).Hint, "Queue processing is enabled.");
}

}  // namespace

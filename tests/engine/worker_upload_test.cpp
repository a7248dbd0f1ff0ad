// Uploads against the scripted server: the exact commands in both data
// connection modes, the append rule with its time test, a refused append,
// refusals, an aborted transfer, unsafe names and a missing local file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "engine/date_time.h"
#include "platform/file_time.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace platform = drelm::platform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

namespace {

// PASV or PORT. The log-on left the connection in binary type, so a binary
// upload sends no TYPE of its own.
TFtpScript DataConnection(TFtpScript script, bool passive) {
  if (passive)
    script.ExpectPasv();
  else
    script.ExpectPort();
  return script;
}

// Keeps only the commands after the first PWD, which ends a standard log-on. A log-on followed by
// PASV, SIZE and STOR gives just those three. Without any PWD, every command is returned.
std::vector<std::string> CommandsAfterLogOn(const TScriptedFtpServer& server) {
  const auto commands = server.CommandsOf(1);
  const auto pwd = std::find(commands.begin(), commands.end(), "PWD");
  return pwd == commands.end() ? commands : std::vector<std::string>(pwd + 1, commands.end());
}

// Each upload case sets this as the local file's modification time, and the job times are placed
// 60 s on either side of it.
constexpr std::time_t kLocalTime = 1600000000;  // the local file's modification time

}  // namespace

// Both sizes and both modes: 4 runs. The empty file still gets a SIZE, a STOR and an empty data
// transfer.
TEST(WorkerUpload, StoresAFileWholeInBothModes) {
  for (std::size_t size : {std::size_t{0}, std::size_t{100000}}) {
    for (bool passive : {true, false}) {
      SCOPED_TRACE(std::string(passive ? "passive, " : "active, ") + std::to_string(size) + " bytes");
      const std::string content = PatternBytes(size, 9);
      TScriptedFtpServer server;
      server.AddConnection(DataConnection(StandardLogOn(), passive)
                               .On("SIZE /up/f.bin", "550 No such file")
                               .On("STOR /up/f.bin", "150 Ok to send data")
                               .ReceiveData()
                               .Reply("226 Transfer complete")
                               .StaySilent());
      server.Start();
      TTempFolder folder;
      WriteFile(folder / "f.bin", content);
      TWorkerHarness h(server.Host(), server.Port());
      UseDataMode(h, passive);
      TFTPJob job;
      h.GiveOnNeedJob(MakeTransferJob(job, jkUpload, folder.Path(), "/up/", "f.bin", size));
      h.Start();
      ASSERT_TRUE(h.RunUntilCode(ncUploadDone));
      EXPECT_EQ(server.WaitDone(), "");
      // Active mode's PORT must offer 127,0,0,1, the loopback address the scripted server reaches
      // the worker on.
      EXPECT_THAT(CommandsAfterLogOn(server), ElementsAre(StartsWith(passive ? "PASV" : "PORT 127,0,0,1,"),
                                                          "SIZE /up/f.bin", "STOR /up/f.bin"));
      ASSERT_EQ(server.ReceivedData().size(), 1u);
      // EXPECT_TRUE on == reports a mismatch without printing both 100000-byte strings.
      EXPECT_TRUE(server.ReceivedData()[0] == content);
      const int begins = h.IndexOf(ncUploadBegins);
      const int done = h.IndexOf(ncUploadDone);
      ASSERT_GE(begins, 0);
      EXPECT_LT(begins, done);
      // By the done note, BytesSent equals the whole size, the job kind is back to jkIdle, and the
      // state is still wsUploading.
      EXPECT_EQ(h.Notes[done].BytesSent, static_cast<std::int64_t>(size));
      EXPECT_EQ(h.Notes[done].JobKind, jkIdle);
      EXPECT_EQ(h.Notes[done].State, wsUploading);
      EXPECT_EQ(h.Count(ncUploadFailed), 0);
      ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, done));
      // The next job request starts from 0 sent bytes, so the finished upload's count does not
      // carry over.
      EXPECT_EQ(h.Notes[h.IndexOf(ncNeedJob, done)].BytesSent, 0);
    }
  }
}

// APPE is used only when three things hold: the job's Date is strictly later than the local file's
// time, SIZE gives a length, and that length is less than the job's size. For "local file older":
// the job time is kLocalTime+60, and SIZE gives 1000 < 3000. The worker appends content from byte
// 1000, starts at 1000 bytes sent and ends at 3000. With equal times it stores the whole file.
TEST(WorkerUpload, AppendsOnlyToAShorterRemoteFileWhenTheLocalFileIsOlderThanTheJob) {
  const std::string content = PatternBytes(3000, 4);
  struct Case {
    const char* name;
    std::time_t jobTime;  // Job.Date
    std::uint8_t flags;
    const char* sizeReply;  // nullptr: SIZE is not asked
    bool appends;
  } cases[] = {
      {"local file older", kLocalTime + 60, 0, "213 1000", true},
      {"equal times", kLocalTime, 0, "213 1000", false},
      {"local file newer", kLocalTime - 60, 0, "213 1000", false},
      {"remote file as long as the job's size", kLocalTime + 60, 0, "213 3000", false},
      {"remote size unknown", kLocalTime + 60, 0, "550 No such file", false},
      {"no resume wanted (bit 1)", kLocalTime + 60, jfNoResume, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    TFtpScript script = DataConnection(StandardLogOn(), true);
    // A case with jfNoResume scripts no SIZE, so the worker must not ask for it at all.
    if (c.sizeReply) script.On("SIZE /up/f", c.sizeReply);
    server.AddConnection(script.On(c.appends ? "APPE /up/f" : "STOR /up/f", "150 Ok to send data")
                             .ReceiveData()
                             .Reply("226 Transfer complete")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    WriteFile(folder / "f", content);
    // The time is set after writing, because writing the file gives it the current time.
    platform::SetFileModTime((folder / "f").string(), kLocalTime);
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkUpload, folder.Path(), "/up/", "f", 3000, c.flags,
                                    UnixTimeToDateTime(c.jobTime)));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncUploadDone));
    EXPECT_EQ(server.WaitDone(), "");
    ASSERT_EQ(server.ReceivedData().size(), 1u);
    EXPECT_TRUE(server.ReceivedData()[0] == content.substr(c.appends ? 1000 : 0));
    const TNote& begins = h.Notes[h.IndexOf(ncUploadBegins)];
    EXPECT_EQ(begins.Resumed, c.appends);
    EXPECT_EQ(begins.BytesSent, c.appends ? 1000 : 0);
    EXPECT_EQ(h.Notes[h.IndexOf(ncUploadDone)].BytesSent, 3000);
  }
}

// Passive mode scripts a second PASV before STOR; active mode goes straight from the refused APPE
// to STOR on the same listening socket. The whole file is sent, and the UploadBegins note reports
// neither a resume nor a start offset.
TEST(WorkerUpload, ARefusedAppendStoresTheWholeFile) {
  const std::string content = PatternBytes(3000, 4);
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    TScriptedFtpServer server;
    TFtpScript script = DataConnection(StandardLogOn(), passive)
                            .On("SIZE /up/f", "213 1000")
                            .On("APPE /up/f", "550 Append refused");
    // Passive mode asks for a fresh data connection; active mode's listening
    // socket stays ready.
    if (passive) script.ExpectPasv();
    server.AddConnection(script.On("STOR /up/f", "150 Ok to send data")
                             .ReceiveData()
                             .Reply("226 Transfer complete")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    WriteFile(folder / "f", content);
    platform::SetFileModTime((folder / "f").string(), kLocalTime);
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, passive);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkUpload, folder.Path(), "/up/", "f", 3000, 0,
                                    UnixTimeToDateTime(kLocalTime + 60)));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncUploadDone));
    EXPECT_EQ(server.WaitDone(), "");
    ASSERT_EQ(server.ReceivedData().size(), 1u);
    EXPECT_TRUE(server.ReceivedData()[0] == content);
    const TNote& begins = h.Notes[h.IndexOf(ncUploadBegins)];
    EXPECT_FALSE(begins.Resumed);
    EXPECT_EQ(begins.BytesSent, 0);
  }
}

// After each failure the worker goes on to the next job, a change to "pub", on the same
// connection. The failure note shows the state wsError and the job kind back at jkIdle.
TEST(WorkerUpload, RefusalsAndAbortsFailTheUploadButNotTheWorker) {
  struct Case {
    const char* name;
    std::function<TFtpScript(TFtpScript)> afterSize;
    const char* error;
  } cases[] = {
      {"STOR refused", [](TFtpScript s) { return s.On("STOR /up/f", "553 Could not create file"); },
       "upload not allowed"},
      {"final reply above 2",
       [](TFtpScript s) {
         return s.On("STOR /up/f", "150 Ok to send data")
             .ReceiveData()
             .Reply("452 Insufficient storage space");
       },
       "transfer aborted by server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    server.AddConnection(
        c.afterSize(DataConnection(StandardLogOn(), true).On("SIZE /up/f", "550 No such file"))
            .On("CWD pub", "250 Okay")
            .On("PWD", "257 \"/pub\"")
            .StaySilent());
    server.Start();
    TTempFolder folder;
    WriteFile(folder / "f", PatternBytes(5000));
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkUpload, folder.Path(), "/up/", "f", 5000));
    h.GiveOnNeedJob(jkChangeDir, "pub");
    h.Start();
    // The run waits for the second job's ncDirChanged, which comes only after the upload has
    // failed.
    ASSERT_TRUE(h.RunUntilCode(ncDirChanged));
    EXPECT_EQ(server.WaitDone(), "");
    const int failed = h.IndexOf(ncUploadFailed);
    ASSERT_GE(failed, 0);
    EXPECT_EQ(h.Notes[failed].ErrorMessage, c.error);
    EXPECT_EQ(h.Notes[failed].State, wsError);
    EXPECT_EQ(h.Notes[failed].JobKind, jkIdle);
    EXPECT_EQ(h.Count(ncUploadDone), 0);
  }
}

// Each name would point outside inner or at no plain file: "../secret" at folder/secret, "a/b" at
// inner/a/b, which does exist, and "..", "." and "" at a folder. All five fail with "unsafe file
// name", and the sixth job fails on the missing local file.
TEST(WorkerUpload, UnsafeNamesAndMissingFilesSendNothing) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TTempFolder folder;
  MakeFolder(folder / "inner");
  WriteFile(folder / "secret", "not to be sent");
  WriteFile(folder / "inner" / "a" / "b", "not to be sent");
  const std::vector<std::string> names = {"../secret", "a/b", "..", ".", ""};
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  for (const auto& name : names) {
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkUpload, folder / "inner", "/up/", name, 14));
  }
  TFTPJob missing;
  h.GiveOnNeedJob(MakeTransferJob(missing, jkUpload, folder / "inner", "/up/", "missing", 14));
  h.Start();
  // The six failures are reported in the order the jobs were given, which ElementsAreArray below
  // depends on.
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncUploadFailed) == 6; }));
  std::vector<std::string> errors;
  for (const auto& note : h.Notes)
    if (note.Code == ncUploadFailed) errors.push_back(note.ErrorMessage);
  std::vector<::testing::Matcher<std::string>> expected;
  for (const auto& name : names) expected.push_back("unsafe file name: " + name);
  // Only the start of the message is fixed; the reason for the failed open follows the colon.
  expected.push_back(StartsWith("cannot open local file " + (folder / "inner" / "missing").string() + ": "));
  EXPECT_THAT(errors, ElementsAreArray(expected));
  EXPECT_EQ(server.WaitDone(), "");
  // None of them got as far as the server.
  EXPECT_THAT(CommandsAfterLogOn(server), ElementsAre());
  EXPECT_TRUE(server.ReceivedData().empty());
}

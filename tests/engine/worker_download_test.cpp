// Downloads against the scripted server: the exact commands in both data
// connection modes, skipping, replacing, resuming with the 64-byte check and
// the re-queue on a mismatch, refusals, aborted and dropped transfers, unsafe
// names, the file's date and the progress figures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>

#include "engine/date_time.h"
#include "platform/file_time.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
namespace platform = drelm::platform;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

namespace {

// PASV or PORT. The log-on left the connection in binary type, so a binary
// download sends no TYPE of its own.
TFtpScript DataConnection(TFtpScript script, bool passive) {
  // The script is taken by value and returned with the step added, so it can be used inside a
  // chain of calls.
  if (passive)
    script.ExpectPasv();
  else
    script.ExpectPort();
  return script;
}

// The commands of the first connection after log-on (after its PWD).
std::vector<std::string> CommandsAfterLogOn(const TScriptedFtpServer& server, std::size_t connection = 1) {
  // Commands before the first PWD belong to the log-on; when there is no PWD the whole list is
  // returned.
  const auto commands = server.CommandsOf(connection);
  const auto pwd = std::find(commands.begin(), commands.end(), "PWD");
  // pwd + 1 skips the PWD itself, so a skipped download with no further commands gives an empty
  // list.
  return pwd == commands.end() ? commands : std::vector<std::string>(pwd + 1, commands.end());
}

// -1 stands for a time that could not be read, so a missing file fails any comparison with a real
// time.
std::int64_t ModTime(const fs::path& file) { return platform::FileModTime(file.string()).value_or(-1); }

constexpr std::int64_t kOldTime = 1000000000;  // 2001-09-09

}  // namespace

// Size 0 in the job makes the worker send SIZE first, and the job's date is then set as the local
// file's modification time.
TEST(WorkerDownload, FetchesAFileWholeInBothModesAndGivesItTheJobsDate) {
  const std::string content = PatternBytes(10000);
  const TDateTime date = EncodeDate(2020, 5, 17) + EncodeTime(13, 45, 30);
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    TScriptedFtpServer server;
    // The 213 reply gives the size the job left at 0; its 10000 matches the content sent, and that
    // is what BytesReceived is checked against below.
    server.AddConnection(DataConnection(StandardLogOn().On("SIZE /pub/file.bin", "213 10000"), passive)
                             .On("RETR /pub/file.bin", "150 Opening BINARY mode data connection")
                             .SendData(content)
                             .CloseData()
                             .Reply("226 Transfer complete")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    TWorkerHarness h(server.Host(), server.Port());
    // Shared helper that sets passive or active mode to match the script's DataConnection step.
    UseDataMode(h, passive);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "file.bin", 0, 0, date));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
    EXPECT_EQ(server.WaitDone(), "");
    // The PORT argument starts with the loopback address, so the worker gives the address it is
    // reached at; RETR uses the job's folder and name joined together.
    EXPECT_THAT(CommandsAfterLogOn(server),
                ElementsAre("SIZE /pub/file.bin", ::testing::StartsWith(passive ? "PASV" : "PORT 127,0,0,1,"),
                            "RETR /pub/file.bin"));
    EXPECT_EQ(ReadFile(folder / "file.bin"), content);
    // The date is converted to Unix time for the comparison with the file's modification time.
    EXPECT_EQ(ModTime(folder / "file.bin"), DateTimeToUnixTime(date));

    const int begins = h.IndexOf(ncDownloadBegins);
    const int done = h.IndexOf(ncDownloadDone);
    ASSERT_GE(begins, 0);
    EXPECT_LT(begins, done);
    EXPECT_EQ(h.Notes[done].BytesReceived, 10000);
    // The done note already shows the job cleared, while State is still wsDownloading at the
    // moment it is reported.
    EXPECT_EQ(h.Notes[done].JobKind, jkIdle);
    EXPECT_EQ(h.Notes[done].State, wsDownloading);
    EXPECT_FALSE(h.Notes[done].Resumed);
    EXPECT_EQ(h.Count(ncDownloadFailed), 0);
    // Afterwards the worker is idle with its counters back at 0.
    ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, done));
    const TNote& idle = h.Notes[h.IndexOf(ncNeedJob, done)];
    EXPECT_EQ(idle.BytesReceived, 0);
    EXPECT_FALSE(idle.DataConnected);
  }
}

// A local file as large as the job's size counts as complete, so it is left as it is and no
// command is sent.
TEST(WorkerDownload, ACompleteLocalCopyIsSkippedWithoutRetr) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TTempFolder folder;
  WriteFile(folder / "same.bin", PatternBytes(3000, 7));
  // An old time on the file shows the worker did not touch it: a rewrite would change the time.
  platform::SetFileModTime((folder / "same.bin").string(), kOldTime);
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  TFTPJob job;
  // Size 3000 matches the file written above; that equality is all that makes the download be
  // skipped.
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "same.bin", 3000));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadSkipped));
  const int skipped = h.IndexOf(ncDownloadSkipped);
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, skipped));
  EXPECT_EQ(server.WaitDone(), "");
  // Neither a data connection nor a type: nothing is transferred.
  EXPECT_THAT(CommandsAfterLogOn(server), ::testing::IsEmpty());
  EXPECT_EQ(h.Notes[skipped].JobKind, jkIdle);
  EXPECT_EQ(h.Count(ncDownloadBegins), 0);
  EXPECT_EQ(h.Count(ncDownloadDone), 0);
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
  EXPECT_EQ(ReadFile(folder / "same.bin"), PatternBytes(3000, 7));
  EXPECT_EQ(ModTime(folder / "same.bin"), kOldTime);
}

// In each case the worker sends no REST and truncates the local file to write the whole 1000 bytes
// again.
TEST(WorkerDownload, LocalCopiesThatCannotBeResumedAreReplacedWhole) {
  const std::string content = PatternBytes(1000);
  struct Case {
    const char* name;
    std::size_t localSize;
    std::uint8_t flags;
    bool serverResumes;  // answers REST 1 at log-on
  } cases[] = {
      {"64 bytes or less", 64, 0, true},
      {"larger than the remote file", 2000, 0, true},
      {"no resume wanted (bit 1)", 500, jfNoResume, true},
      {"server without REST", 500, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    // This log-on refuses both REST probes with 502, so the worker learns at log-on that the
    // server cannot resume.
    TFtpScript logOn = c.serverResumes ? StandardLogOn()
                                       : TFtpScript()
                                             .Reply("220 Ready")
                                             .On("USER anonymous", "230 Logged on")
                                             .On("TYPE I", "200 Type set")
                                             .On("REST 1", "502 Not implemented")
                                             .On("REST 0", "502 Not implemented")
                                             .On("SYST", "215 UNIX Type: L8")
                                             .On("PWD", "257 \"/\"");
    server.AddConnection(DataConnection(logOn, false)
                             .On("RETR /pub/f", "150 Here it comes")
                             .SendData(content)
                             .CloseData()
                             .Reply("226 Done")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    // For 2000 bytes the file holds the 1000 real bytes plus 1000 'x', so only a full rewrite can
    // make it equal to the content.
    WriteFile(folder / "f", content.substr(0, std::min<std::size_t>(c.localSize, 1000)) +
                                std::string(c.localSize > 1000 ? c.localSize - 1000 : 0, 'x'));
    TWorkerHarness h(server.Host(), server.Port());
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 1000, c.flags));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
    EXPECT_EQ(server.WaitDone(), "");
    // No REST is sent in any case, and a missing REST also means no restart offset was asked for.
    EXPECT_THAT(CommandsAfterLogOn(server), Not(Contains(::testing::StartsWith("REST"))));
    EXPECT_EQ(ReadFile(folder / "f"), content);
    EXPECT_FALSE(h.Notes[h.IndexOf(ncDownloadBegins)].Resumed);
  }
}

// The server sends CRLF lines and the file on disk gets LF lines, which is why an ASCII job is
// fetched whole instead of resumed.
TEST(WorkerDownload, AnAsciiFileGetsLocalLineEndsAndIsFetchedWholeInsteadOfResumed) {
  std::string wire, text;
  for (int i = 0; i < 100; ++i) {
    wire += "line " + std::to_string(i) + "\r\n";
    text += "line " + std::to_string(i) + "\n";
  }
  TScriptedFtpServer server;
  // TYPE A is expected after PASV because jfAscii asks for text mode in place of the binary type
  // left by the log-on.
  server.AddConnection(DataConnection(StandardLogOn(), true)
                           .On("TYPE A", "200 Type set")
                           .On("RETR /pub/notes.txt", "150 Here it comes")
                           .SendData(wire)
                           .CloseData()
                           .Reply("226 Done")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  // Half of the text is here already: its offsets on disk are not those on
  // the wire, so a resume would splice the file at the wrong place.
  WriteFile(folder / "notes.txt", text.substr(0, text.size() / 2));
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "notes.txt",
                                  static_cast<std::int64_t>(text.size()), jfAscii));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_THAT(CommandsAfterLogOn(server), Not(Contains(::testing::StartsWith("REST"))));
  EXPECT_EQ(ReadFile(folder / "notes.txt"), text);
}

// The offset is 1000 - 64 = 936: the worker asks the server for the last 64 bytes it already has
// and compares them with its file before it appends.
TEST(WorkerDownload, APartialCopyResumesSixtyFourBytesBeforeItsEnd) {
  const std::string content = PatternBytes(3000);
  struct Case {
    const char* name;
    // For 2064 the first piece is all of bytes 936 to 2999, and the second SendData sends nothing.
    std::size_t firstPiece;  // the server's first write; the rest follows after a pause
  } cases[] = {
      {"overlap checked in full", 2064},
      {"first block shorter than the overlap", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    server.AddConnection(DataConnection(StandardLogOn(), true)
                             .On("REST 936", "350 Restarting at 936")
                             .On("RETR /pub/f", "150 Here it comes")
                             .SendData(content.substr(936, c.firstPiece))
                             .Pause(TMillis(50))
                             .SendData(content.substr(936 + c.firstPiece))
                             .CloseData()
                             .Reply("226 Done")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    WriteFile(folder / "f", content.substr(0, 1000));
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 3000));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
    EXPECT_EQ(server.WaitDone(), "");
    // No SIZE goes out, since the job already gives 3000; PASV comes before REST, and REST before
    // RETR.
    EXPECT_THAT(CommandsAfterLogOn(server), ElementsAre("PASV", "REST 936", "RETR /pub/f"));
    EXPECT_EQ(ReadFile(folder / "f"), content);
    const TNote& begins = h.Notes[h.IndexOf(ncDownloadBegins)];
    EXPECT_TRUE(begins.Resumed);
    // The note counts bytes from the start of the file, so it starts at 936, not at 0.
    EXPECT_EQ(begins.BytesReceived, 936);  // the offset counts as received
    EXPECT_EQ(h.Notes[h.IndexOf(ncDownloadDone)].BytesReceived, 3000);
  }
}

// When the overlap differs, the worker aborts the transfer, leaves the local file alone and hands
// the owner a new job that will not resume.
TEST(WorkerDownload, DifferentDataInTheOverlapRequeuesTheJobWithoutResumeAndAborts) {
  const std::string local = PatternBytes(1000, 3);
  std::string remote = PatternBytes(3000, 3);
  // Byte 936 is the first byte of the overlap, so the mismatch shows up at once.
  remote[936] = static_cast<char>(~remote[936]);
  struct Case {
    const char* name;
    // ABOR may get one reply or two; the worker has to read all of them, or the NOOP reply would
    // be out of step.
    std::vector<std::string> aborReplies;
  } cases[] = {
      {"one reply naming the abort", {"226 Abort successful"}},
      {"transfer reply, then the abort's own",
       {"426 Connection closed; transfer aborted.", "226 ABOR command successful"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    TFtpScript script = DataConnection(StandardLogOn(), true)
                            .On("REST 936", "350 Restarting at 936")
                            .On("RETR /pub/f", "150 Here it comes")
                            .SendData(remote.substr(936, 500))
                            .Expect("ABOR");
    for (const auto& reply : c.aborReplies) script.Reply(reply);
    // NOOP is answered only once every ABOR reply has been sent, so "200 NOOP ok" shows the worker
    // read them all.
    server.AddConnection(script.On("NOOP", "200 NOOP ok").StaySilent());
    server.Start();
    TTempFolder folder;
    WriteFile(folder / "f", local);
    platform::SetFileModTime((folder / "f").string(), kOldTime);
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 3000, jfBinary));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncNewJob));
    const int newJob = h.IndexOf(ncNewJob);
    ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, newJob));
    EXPECT_EQ(server.WaitDone(), "");
    EXPECT_THAT(CommandsAfterLogOn(server), ElementsAre("PASV", "REST 936", "RETR /pub/f", "ABOR", "NOOP"));

    const int mismatch = h.IndexOf(ncResumeMismatch);
    ASSERT_GE(mismatch, 0);
    EXPECT_LT(mismatch, newJob);
    // NewJobs holds what the worker handed to the owner through ncNewJob; there is exactly one of
    // them.
    ASSERT_EQ(h.NewJobs.size(), 1u);
    const TFTPJob& again = *h.NewJobs[0];
    EXPECT_EQ(again.Kind, jkDownload);
    // jfNoResume is added to the original flags, so when the new job runs, the local file is
    // replaced as in the test of copies that cannot be resumed.
    EXPECT_EQ(again.Flags, jfBinary | jfNoResume);
    EXPECT_EQ(again.FileName, "f");
    EXPECT_EQ(again.RemoteDir, "/pub/");
    EXPECT_EQ(again.Size, 3000);
    // The note carries the new job's kind while the worker itself is already idle; both are
    // checked on the following line.
    EXPECT_EQ(h.Notes[newJob].JobKind, jkDownload);  // the new job, not the worker's
    EXPECT_EQ(h.Worker().Job.Kind, jkIdle);
    EXPECT_EQ(h.Count(ncDownloadDone), 0);
    EXPECT_EQ(h.Count(ncDownloadFailed), 0);
    EXPECT_EQ(ReadFile(folder / "f"), local);
    EXPECT_EQ(ModTime(folder / "f"), kOldTime);
    EXPECT_FALSE(h.Worker().Ended());
  }
}

// A 550 for RETR fails the download before any data arrives, and the local side stays as it was
// whether or not a file existed.
TEST(WorkerDownload, ARefusedRetrLeavesTheLocalFileAsItWas) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing local file" : "no local file");
    TScriptedFtpServer server;
    // No UseDataMode is called, so the worker stays in active mode, which is the PORT the script
    // expects.
    server.AddConnection(DataConnection(StandardLogOn(), false)
                             .On("RETR /pub/f", "550 f: Permission denied")
                             .On("CWD pub", "250 Okay")
                             .On("PWD", "257 \"/pub\"")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    if (existing) {
      WriteFile(folder / "f", "old contents");
      platform::SetFileModTime((folder / "f").string(), kOldTime);
    }
    TWorkerHarness h(server.Host(), server.Port());
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 5000));
    // The next job checks that the worker is still connected and in step with the server after the
    // refusal.
    h.GiveOnNeedJob(jkChangeDir, "pub");  // the worker lives on, in step with the server
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDirChanged));
    EXPECT_EQ(server.WaitDone(), "");
    const int failed = h.IndexOf(ncDownloadFailed);
    ASSERT_GE(failed, 0);
    // The message is the reply text with its code removed.
    EXPECT_EQ(h.Notes[failed].ErrorMessage, "f: Permission denied");
    EXPECT_EQ(h.Notes[failed].State, wsError);
    EXPECT_EQ(h.Notes[failed].JobKind, jkIdle);
    EXPECT_EQ(h.Count(ncDownloadBegins), 0);
    if (existing) {
      EXPECT_EQ(ReadFile(folder / "f"), "old contents");
      EXPECT_EQ(ModTime(folder / "f"), kOldTime);
    } else {
      // The worker does not create the local file before RETR is accepted.
      EXPECT_FALSE(fs::exists(folder / "f"));
    }
  }
}

// A 451 after the data counts as the server aborting: the job fails, but the worker takes no
// socket error and goes back to asking for work.
TEST(WorkerDownload, AFinalReplyAboveTwoFailsTheDownload) {
  TScriptedFtpServer server;
  server.AddConnection(DataConnection(StandardLogOn(), true)
                           .On("RETR /pub/f", "150 Here it comes")
                           .SendData("partial")
                           .CloseData()
                           .Reply("451 Local error in processing")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 100));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadFailed));
  const int failed = h.IndexOf(ncDownloadFailed);
  EXPECT_EQ(h.Notes[failed].ErrorMessage, "transfer aborted by server");
  EXPECT_EQ(h.Count(ncDownloadDone), 0);
  EXPECT_EQ(h.Count(ncSocketError), 0);
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, failed));  // not a failure of the worker
  // The 7 bytes already written stay on disk, which leaves a partial copy for a later resume.
  EXPECT_EQ(ReadFile(folder / "f"), "partial");
}

// The worker ends after a reset data connection, and the partial file it leaves lets a second
// worker resume from 5000 - 64 = 4936.
TEST(WorkerDownload, ADroppedDataConnectionEndsTheWorkerAndTheNextRunResumes) {
  const std::string content = PatternBytes(20000, 5);
  TTempFolder folder;
  TFTPJob job;
  // The same job is used for both runs, so the second differs from the first only in what is
  // already on disk.
  MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 20000);
  {
    TScriptedFtpServer server;
    server.AddConnection(DataConnection(StandardLogOn(), true)
                             .On("RETR /pub/f", "150 Here it comes")
                             .SendData(content.substr(0, 5000))
                             .Pause(TMillis(100))
                             .ResetData()
                             .Reply("426 Connection reset")
                             .StaySilent());
    server.Start();
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    h.GiveOnNeedJob(job);
    h.Start();
    ASSERT_TRUE(h.RunUntilEnded());
    const int socketError = h.IndexOf(ncSocketError);
    const int failed = h.IndexOf(ncDownloadFailed);
    ASSERT_GE(socketError, 0);
    EXPECT_GT(failed, socketError);
    EXPECT_EQ(h.Notes[failed].ErrorMessage, "connection reset by peer");
    EXPECT_EQ(h.Count(ncDownloadDone), 0);
  }
  // Exactly the 5000 bytes received before the reset were kept.
  ASSERT_EQ(ReadFile(folder / "f"), content.substr(0, 5000));
  TScriptedFtpServer server;
  // The second run resumes at 4936 and gets the rest of the file from there.
  server.AddConnection(DataConnection(StandardLogOn(), true)
                           .On("REST 4936", "350 Restarting at 4936")
                           .On("RETR /pub/f", "150 Here it comes")
                           .SendData(content.substr(4936))
                           .CloseData()
                           .Reply("226 Done")
                           .StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  h.GiveOnNeedJob(job);
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "f"), content);
}

// Names that are empty, ".", "..", or contain a path part fail with "unsafe file name" before
// anything is sent or opened.
TEST(WorkerDownload, NamesFromTheServerThatLeaveTheFolderFailAndWriteNothing) {
  const std::string listing =
      "-rw-r--r--   1 ftp      ftp            5 Jan  2  2020 ../evil\r\n"
      "-rw-r--r--   1 ftp      ftp            5 Jan  2  2020 a/b\r\n";
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn()
                           .ExpectPasv()
                           .On("TYPE A", "200 Type set to A")
                           .On("LIST", "150 Here comes the listing")
                           .SendData(listing)
                           .CloseData()
                           .Reply("226 Transfer complete")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  MakeFolder(folder / "inner");
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  h.GiveOnNeedJob(jkList);
  // The three fixed names are added to by the listing's names in React, which gives five jobs in
  // all.
  std::vector<std::string> names = {"..", ".", ""};
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code != ncDirListed) return;
    // Starts at 1 to skip the ".." the worker puts at the head of each listing.
    for (std::size_t i = 1; i < worker.Report().DirList.size(); ++i)
      names.push_back(worker.Report().DirList[i].Name);
    for (const auto& name : names) {
      TFTPJob job;
      // The jobs are queued from within the ncDirListed callback, so the worker runs them one
      // after another after the listing.
      h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder / "inner", "/pub/", name, 5));
    }
  };
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadFailed) == 5; }));
  EXPECT_THAT(names, ::testing::IsSupersetOf({"../evil", "a/b"}));
  std::vector<std::string> errors;
  for (const auto& note : h.Notes)
    if (note.Code == ncDownloadFailed) errors.push_back(note.ErrorMessage);
  std::vector<std::string> expected;
  for (const auto& name : names) expected.push_back("unsafe file name: " + name);
  // The failures arrive in the order the jobs were queued, each naming its own file.
  EXPECT_THAT(errors, ElementsAreArray(expected));
  EXPECT_EQ(h.Count(ncSocketError), 0);
  // Nothing was asked of the server and nothing written anywhere.
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, h.IndexOf(ncDownloadFailed)));
  // Only the listing's three commands went out; no download sent PASV, SIZE or RETR.
  EXPECT_EQ(CommandsAfterLogOn(server).size(), 3u);  // PASV, TYPE A, LIST
  EXPECT_TRUE(fs::is_empty(folder / "inner"));
  EXPECT_FALSE(fs::exists(folder / "evil"));
  // The single entry is "inner", so nothing was written beside it either.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// The local file is opened before any command for the transfer, so a missing folder fails without
// SIZE, PASV or RETR.
TEST(WorkerDownload, AMissingLocalFolderFailsBeforeRetr) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder / "missing", "/pub/", "f", 5));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadFailed));
  EXPECT_THAT(h.Notes[h.IndexOf(ncDownloadFailed)].ErrorMessage,
              ::testing::StartsWith("cannot open local file " + (folder / "missing" / "f").string() + ": "));
  EXPECT_EQ(server.WaitDone(), "");
  // In passive mode PASV goes out with RETR, so neither was sent.
  EXPECT_THAT(CommandsAfterLogOn(server), ::testing::IsEmpty());
}

// Progress notes give speed and time left, and an ncSpaceLow note warns without stopping the
// download when free space is less than what is left.
TEST(WorkerDownload, ProgressGivesSpeedAndTimeLeftAndWarnsWhenTheDiskRunsLow) {
  const std::string content = PatternBytes(100200);
  struct Case {
    const char* name;
    std::int64_t jobSize;  // 0: unknown, and SIZE is refused
    std::optional<std::uint64_t> freeBytes;
    bool warns;
  } cases[] = {
      {"known size, little space", 100200, 10 * 1024, true},
      {"unknown size, little space", 0, 10 * 1024, true},
      {"plenty of space", 100200, std::uint64_t{1} << 40, false},
      {"space cannot be asked", 100200, std::nullopt, false},
      // A size no file has (a server's SIZE reply may say anything): the
      // rest and the time left stop at their largest values.
      {"largest size", INT64_MAX, 10 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    TFtpScript script = StandardLogOn();
    if (c.jobSize == 0) script.On("SIZE /pub/f", "550 Could not get file size");
    // The two 60 ms pauses are three times ProgressMs, so progress notes fall while data is still
    // coming.
    server.AddConnection(DataConnection(script, true)
                             .On("RETR /pub/f", "150 Here it comes")
                             .SendData(content.substr(0, 100))
                             .Pause(TMillis(60))
                             .SendData(content.substr(100, 100))
                             .Pause(TMillis(60))
                             .SendData(content.substr(200))
                             .CloseData()
                             .Reply("226 Done")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    // A partial copy is never resumed when the size is unknown.
    if (c.jobSize == 0) WriteFile(folder / "f", content.substr(0, 500));
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    h.Timings.ProgressMs = 20;
    std::vector<std::string> asked;
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", c.jobSize));
    h.BeforeStart = [&, free = c.freeBytes](TDrelm& worker) {
      worker.EditSettings().FreeSpaceQuery = [&asked, free](const std::string& dir) {
        // asked is the test's own vector, captured by reference; it is pushed from the worker's
        // thread and read only after ncDownloadDone.
        asked.push_back(dir);  // in the worker's thread, read by the test after the download
        return free;
      };
    };
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
    EXPECT_EQ(server.WaitDone(), "");
    EXPECT_EQ(ReadFile(folder / "f"), content);
    EXPECT_FALSE(asked.empty());
    const int low = h.IndexOf(ncSpaceLow);
    if (!c.warns) {
      EXPECT_EQ(low, -1);
      continue;
    }
    ASSERT_GE(low, 0);
    const TNote& note = h.Notes[low];
    EXPECT_EQ(note.JobKind, jkDownload);  // the download goes on
    EXPECT_GT(note.Speed, 0);
    // With the size unknown there is no time left to report; for INT64_MAX the time left stops at
    // INT32_MAX instead of overflowing.
    if (c.jobSize == 0)
      EXPECT_EQ(note.TimeLeft, 0);
    else if (c.jobSize == INT64_MAX)
      EXPECT_EQ(note.TimeLeft, INT32_MAX);
    else
      EXPECT_GT(note.TimeLeft, 0);
  }
}

TEST(WorkerDownload, AFullDiskFailsTheDownloadAndTheWorkerStaysInStepWithTheServer) {
  // 4 << 20 bytes is 4 MiB, four times the 1 << 20 limit set below.
  const std::string content = PatternBytes(4 << 20, 8);
  TScriptedFtpServer server;
  server.AddConnection(DataConnection(StandardLogOn(), true)
                           .On("RETR /pub/f", "150 Here it comes")
                           .Do("send until the client drops the data connection",
                               [&](TFtpSession& session) {
                                 try {
                                   session.SendData(content);
                                 } catch (const TScriptFailure&) {
                                 }
                                 session.CloseData();
                               })
                           .Reply("426 Connection closed; transfer aborted")
                           .On("CWD pub", "250 Okay")
                           .On("PWD", "257 \"/pub\"")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", "f", 4 << 20));
  h.GiveOnNeedJob(jkChangeDir, "pub");
  {
    TFileSizeLimit limit(1 << 20);
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDownloadFailed));
  }
  ASSERT_TRUE(h.RunUntilCode(ncDirChanged));
  EXPECT_EQ(server.WaitDone(), "");
  const int full = h.IndexOf(ncDiskFull);
  const int failed = h.IndexOf(ncDownloadFailed);
  ASSERT_GE(full, 0);
  // The disk-full note comes before the failure, and the failure then gives "disk full" as its
  // message.
  EXPECT_LT(full, failed);
  EXPECT_EQ(h.Notes[failed].ErrorMessage, "disk full");
  EXPECT_EQ(h.Count(ncSocketError), 0);
  // "/pub/" comes from the PWD after CWD, so the 426 was read as the end of the transfer and not
  // as the reply to CWD.
  EXPECT_EQ(h.Worker().Report().CurrentDir, "/pub/");
  EXPECT_THAT(h.Responses(), Contains("426 Connection closed; transfer aborted"));
}

// Commands that go out before the reply to the one before them has come: the
// log-on's probes in one write, CWD with PWD, PASV with LIST, PASV asked
// early at the end of a download, and an upload's SIZE with PASV. Each against a server that refuses the
// shortcut, one that answers out of order, and one that drops the connection
// at the new step; the files and listings come out the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/date_time.h"
#include "engine/reply_text.h"
#include "platform/file_time.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// The data, then the transfer's final reply.
TFtpScript SendFile(TFtpScript script, const std::string& content) {
  return script.Reply("150 Here it comes").SendData(content).CloseData().Reply("226 Done");
}

// Queues a download of /pub/<name> into the folder, with size as the expected length.
void Download(TWorkerHarness& h, const TTempFolder& folder, const std::string& name, std::int64_t size) {
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", name, size));
}

// The controller's workers send ahead; the harness's do so when told.
void SendAhead(TWorkerHarness& h) {
  // Any BeforeStart hook set earlier is kept and runs after SendAhead is turned on, so a test can
  // set its own hook first and still get both. For example, the dropped-PASV test sets
  // TransientRetries before calling SendAhead. A hook assigned after this call would replace the
  // chained one.
  auto before = h.BeforeStart;
  h.BeforeStart = [before](TDrelm& worker) {
    worker.EditSettings().SendAhead = true;
    if (before) before(worker);
  };
}

// One Unix-style listing line for a.txt of 1234 bytes. The listing tests expect it as the last
// parsed entry, with that size.
const std::string kListing = "-rw-r--r--   1 ftp ftp  1234 Jan 01 2020 a.txt\r\n";

}  // namespace

// ---- PASV asked early ------------------------------------------------------

TEST(WorkerEarlyPassive, TheNextFileTakesTheAddressAskedForAtTheEndOfTheLast) {
  const std::string first = PatternBytes(3000, 1);
  const std::string second = PatternBytes(5000, 2);
  TScriptedFtpServer server;
  // After b the worker asks early once more, and the script takes that PASV too before it goes
  // silent.
  server.AddConnection(SendFile(SendFile(StandardLogOn().ExpectPasv().Expect("RETR /pub/a"), first)
                                    // Before 226 is read; the next RETR needs no PASV of its own.
                                    .ExpectPasv()
                                    .Expect("RETR /pub/b"),
                                second)
                           .ExpectPasv()
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  Download(h, folder, "a", 3000);
  Download(h, folder, "b", 5000);
  SendAhead(h);
  h.Start();
  // Both files must finish on the single connection the script offers.
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "a"), first);
  EXPECT_EQ(ReadFile(folder / "b"), second);
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
}

TEST(WorkerEarlyPassive, AnAddressTooOldIsNotUsed) {
  const std::string first = PatternBytes(1000, 3);
  const std::string second = PatternBytes(1500, 4);
  TScriptedFtpServer server;
  server.AddConnection(SendFile(SendFile(StandardLogOn().ExpectPasv().Expect("RETR /pub/a"), first)
                                    .ExpectPasv()  // asked early, then too old to be used
                                    .ExpectPasv()
                                    .Expect("RETR /pub/b"),
                                second)
                           .ExpectPasv()
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  // A most age of -1 ms makes every early address too old, since any elapsed age is at least 0. So
  // b gets a fresh PASV of its own before its RETR, as the script expects.
  h.Timings.EarlyPassiveMostAgeMs = -1;
  Download(h, folder, "a", 1000);
  Download(h, folder, "b", 1500);
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "b"), second);
}

TEST(WorkerEarlyPassive, ARefusedEarlyPasvIsNotAskedAgain) {
  const std::string first = PatternBytes(2000, 5);
  const std::string second = PatternBytes(2500, 6);
  TScriptedFtpServer server;
  // After the refusal PASV goes with RETR; after the second file nothing is
  // asked early (the script would not answer it, and the end never came).
  server.AddConnection(SendFile(SendFile(StandardLogOn().ExpectPasv().Expect("RETR /pub/a"), first)
                                    .On("PASV", "502 Not now")
                                    .ExpectPasv()
                                    .Expect("RETR /pub/b"),
                                second)
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  Download(h, folder, "a", 2000);
  Download(h, folder, "b", 2500);
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "a"), first);
  EXPECT_EQ(ReadFile(folder / "b"), second);
  // Neither download fails: the refusal only changes how b's PASV is sent.
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
}

// The early PASV is answered, but RETR /pub/b gets 425 on that address. The worker then sends PASV
// and RETR again and records EarlyPassiveRefusedText among its responses.
TEST(WorkerEarlyPassive, ATransferCommandRefusedOnTheEarlyAddressIsSentAgainWithPasv) {
  const std::string first = PatternBytes(2000, 7);
  const std::string second = PatternBytes(2200, 8);
  TScriptedFtpServer server;
  server.AddConnection(SendFile(SendFile(StandardLogOn().ExpectPasv().Expect("RETR /pub/a"), first)
                                    .ExpectPasv()
                                    .On("RETR /pub/b", "425 Use PORT or PASV first")
                                    .ExpectPasv()
                                    .Expect("RETR /pub/b"),
                                second)
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  Download(h, folder, "a", 2000);
  Download(h, folder, "b", 2200);
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "b"), second);
  EXPECT_THAT(h.Responses(), Contains(EarlyPassiveRefusedText()));
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
}

// The server answers the early PASV with its 227 before it sends a's 226. The worker must
// therefore match each reply to its own command, not take the first reply after the data as the
// transfer's end.
TEST(WorkerEarlyPassive, PasvAnsweredBeforeTheFinalReplyIsToldApartAndNotAskedEarlyAgain) {
  const std::string first = PatternBytes(4000, 9);
  const std::string second = PatternBytes(3000, 14);
  TScriptedFtpServer server;
  // After the second file nothing is asked early: the script would not
  // answer, and its end would never come.
  server.AddConnection(SendFile(StandardLogOn()
                                    .ExpectPasv()
                                    .Expect("RETR /pub/a")
                                    .Reply("150 Here it comes")
                                    .SendData(first)
                                    .CloseData()
                                    .Do("answer PASV before the transfer's final reply",
                                        [](TFtpSession& s) {
                                          // This step reads the PASV itself, because its reply has
                                          // to go out ahead of the 226.
                                          if (s.ReadCommand() != "PASV")
                                            throw std::runtime_error("expected PASV");
                                          s.OpenPassive();
                                          s.Reply("226 Done");
                                        })
                                    .ExpectPasv()
                                    .Expect("RETR /pub/b"),
                                second)
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  Download(h, folder, "a", 4000);
  Download(h, folder, "b", 3000);
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "a"), first);
  EXPECT_EQ(ReadFile(folder / "b"), second);
  // Everything stays on one connection, so the swapped replies were sorted out rather than treated
  // as a broken exchange.
  EXPECT_EQ(server.ConnectionCount(), 1u);
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
}

// The server takes the early PASV after a and then closes the control connection. File a is
// already complete and stays done, and b is fetched after a new log-on on a second connection.
TEST(WorkerEarlyPassive, AConnectionDroppedAtTheEarlyPasvKeepsTheFileDoneAndTheNextComesOnANewOne) {
  const std::string first = PatternBytes(1800, 10);
  const std::string second = PatternBytes(900, 11);
  TScriptedFtpServer server;
  server.AddConnection(
      SendFile(StandardLogOn().ExpectPasv().Expect("RETR /pub/a"), first).Expect("PASV").CloseControl());
  server.AddConnection(
      SendFile(RelogOn().ExpectPasv().Expect("RETR /pub/b"), second).ExpectPasv().StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  // A 1 ms pause and two transient retries let the second connection follow the drop at once.
  h.Timings.TransientPauseMs = 1;
  h.BeforeStart = [](TDrelm& worker) { worker.EditSettings().TransientRetries = 2; };
  Download(h, folder, "a", 1800);
  Download(h, folder, "b", 900);
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "a"), first);
  EXPECT_EQ(ReadFile(folder / "b"), second);
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
  // Neither file counts as failed or skipped, even though the drop came between them.
  EXPECT_EQ(h.Count(ncDownloadSkipped), 0);
}

// In active mode each download sends its own PORT, and no PASV reaches the server even with
// SendAhead on.
TEST(WorkerEarlyPassive, ActiveModeAsksForNothingEarly) {
  const std::string first = PatternBytes(1200, 12);
  const std::string second = PatternBytes(1300, 13);
  TScriptedFtpServer server;
  server.AddConnection(SendFile(SendFile(StandardLogOn().ExpectPort().Expect("RETR /pub/a"), first)
                                    .ExpectPort()
                                    .Expect("RETR /pub/b"),
                                second)
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, false);
  Download(h, folder, "a", 1200);
  Download(h, folder, "b", 1300);
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "a"), first);
  EXPECT_EQ(ReadFile(folder / "b"), second);
  EXPECT_THAT(server.Commands(), Not(Contains("PASV")));
}

// ---- the log-on's probes ----------------------------------------------------

TEST(WorkerRoundTrips, TheProbesGoInOneWriteAndARefusedRestLeavesTheRepliesInStep) {
  TScriptedFtpServer server;
  // The log-on probes are TYPE I, two REST probes, SYST and PWD, and they are answered only after
  // all five have arrived.
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .On("USER anonymous", "331 Password please")
                           .On("PASS guest@example.com", "230 Logged on")
                           .Expect("TYPE I")
                           .Expect("REST 1")
                           .Expect("REST 0")
                           .Expect("SYST")
                           .Expect("PWD")
                           // All five arrived before the first answer.
                           .ReplyLines({"200 Type set to I", "502 No restarts", "502 No restarts",
                                        "215 UNIX Type: L8", "257 \"/srv\" is the current directory"})
                           .StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  SendAhead(h);
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncLoggedOn));
  EXPECT_EQ(server.WaitDone(), "");
  // Both REST probes got 502, so resume is reported as unsupported. The SYST and PWD replies still
  // reach their own commands, as the next two checks show.
  EXPECT_FALSE(worker.Report().RestSupported);
  EXPECT_EQ(worker.Report().SystemType, "UNIX Type: L8");
  // The PWD reply "/srv" is reported with a trailing slash.
  EXPECT_EQ(worker.Report().CurrentDir, "/srv/");
}

TEST(WorkerRoundTrips, AConnectionDroppedAmongTheProbesFailsTheAttemptAndTheNextOneLogsOn) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .On("USER anonymous", "331 Password please")
                           .On("PASS guest@example.com", "230 Logged on")
                           .On("TYPE I", "200 Type set to I")
                           .CloseControl());
  server.AddConnection(StandardLogOn().StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Info.ConRetries = 2;
  SendAhead(h);
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncLoggedOn));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(h.Count(ncLogonAttemptFailed), 1);
  // The directory comes from the second connection's log-on script.
  EXPECT_EQ(worker.Report().CurrentDir, "/home/ftp/");
}

// ---- CWD with PWD -----------------------------------------------------------

TEST(WorkerRoundTrips, DirectoryChangesWithPwdInTheSameWrite) {
  // Each case scripts CWD pub and PWD arriving in one write, then gives replies in a chosen order.
  // The field changed tells whether ncDirChanged is expected, and currentDir gives the directory
  // the worker should report.
  struct TCase {
    const char* name;
    TFtpScript script;
    bool changed;
    const char* currentDir;
  };
  // In the refused case, PWD's 257 still names the old folder and is read and set aside. In the
  // swapped case and the 200 case, the worker sends PWD once more on its own, and the script
  // answers it with /pub.
  const std::vector<TCase> cases = {
      {"in order", StandardLogOn().Expect("CWD pub").Expect("PWD").ReplyLines({"250 Okay", "257 \"/pub\""}),
       true, "/pub/"},
      {"refused: PWD's reply is let go",
       StandardLogOn().Expect("CWD pub").Expect("PWD").ReplyLines(
           {"550 No such folder", "257 \"/home/ftp\""}),
       false, "/home/ftp/"},
      {"PWD answered first: asked again",
       StandardLogOn()
           .Expect("CWD pub")
           .Expect("PWD")
           .ReplyLines({"257 \"/home/ftp\"", "250 Okay"})
           .On("PWD", "257 \"/pub\""),
       true, "/pub/"},
      {"PWD refused after the change: asked again",
       StandardLogOn()
           .Expect("CWD pub")
           .Expect("PWD")
           .ReplyLines({"250 Okay", "200 Something else"})
           .On("PWD", "257 \"/pub\""),
       true, "/pub/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    // The script is a copy, so StaySilent works on it and the case table is left as it is.
    TFtpScript script = c.script;
    server.AddConnection(script.StaySilent());
    server.Start();
    TWorkerHarness h(server.Host(), server.Port());
    h.GiveOnNeedJob(jkChangeDir, "pub");
    SendAhead(h);
    TDrelm& worker = h.Start();
    // The test waits for exactly one outcome of the change, whichever kind it is.
    ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDirChanged) + h.Count(ncDirChangeRefused) == 1; }));
    EXPECT_EQ(server.WaitDone(), "");
    EXPECT_EQ(h.Count(ncDirChanged), c.changed ? 1 : 0);
    EXPECT_EQ(worker.Report().CurrentDir, c.currentDir);
  }
}

TEST(WorkerRoundTrips, AConnectionDroppedAfterCwdEndsTheWorker) {
  TScriptedFtpServer server;
  // The connection closes after CWD and PWD arrive, before either is answered. The change is
  // reported as refused, and then the worker ends.
  server.AddConnection(StandardLogOn().Expect("CWD pub").Expect("PWD").CloseControl());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(jkChangeDir, "pub");
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDirChangeRefused));
  ASSERT_TRUE(h.RunUntilEnded());
  EXPECT_EQ(server.WaitDone(), "");
}

// ---- PASV with LIST ---------------------------------------------------------

TEST(WorkerRoundTrips, PassiveListingsSendPasvTypeAndListTogetherAndFallBackWhenRefused) {
  struct TCase {
    const char* name;
    TFtpScript script;
  };
  // In the together case, the server answers PASV, TYPE A and LIST only after all three have
  // arrived. In the refused case, LIST gets 503 after PASV and TYPE A, and the server then expects
  // a new PASV followed by LIST alone.
  const std::vector<TCase> cases = {
      {"together", StandardLogOn().Expect("PASV").Expect("TYPE A").Expect("LIST").Do(
                       "answer all three",
                       [](TFtpSession& s) {
                         s.OpenPassive();
                         s.Reply("200 Type set to A");
                         s.Reply("150 Here comes the listing");
                       })},
      {"LIST refused with PASV: one by one", StandardLogOn()
                                                 .ExpectPasv()
                                                 .On("TYPE A", "200 Type set to A")
                                                 .On("LIST", "503 Bad sequence of commands")
                                                 .ExpectPasv()
                                                 .On("LIST", "150 Here comes the listing")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    TFtpScript script = c.script;
    // Both cases end the same way: the kListing line over the data connection, then 226.
    server.AddConnection(script.SendData(kListing).CloseData().Reply("226 Done").StaySilent());
    server.Start();
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    h.GiveOnNeedJob(jkList);
    SendAhead(h);
    TDrelm& worker = h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDirListed));
    EXPECT_EQ(server.WaitDone(), "");
    ASSERT_FALSE(worker.Report().DirList.empty());
    // The last entry is the kListing line, parsed as a.txt with size 1234.
    EXPECT_EQ(worker.Report().DirList.back().Name, "a.txt");
    EXPECT_EQ(worker.Report().DirList.back().Size, 1234);
  }
}

// ---- SIZE with the transfer -------------------------------------------------

TEST(WorkerRoundTrips, AFileOfUnknownSizeWithoutALocalCopyAsksItsSizeInTheTransfersWrite) {
  const std::string content = PatternBytes(5000, 15);
  TScriptedFtpServer server;
  // The download is queued with size 0 and the folder holds no f, so SIZE goes out in the same
  // write as PASV and RETR. The server answers SIZE with 213 5000, and opens passive mode only
  // once RETR has arrived.
  server.AddConnection(SendFile(StandardLogOn()
                                    .Expect("SIZE /pub/f")
                                    .Expect("PASV")
                                    .Expect("RETR /pub/f")
                                    .Do("answer SIZE and PASV once RETR is there",
                                        [](TFtpSession& s) {
                                          s.Reply("213 5000");
                                          s.OpenPassive();
                                        }),
                                content)
                           .ExpectPasv()
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  std::int64_t sizeSeen = -1;
  // React records the job's size at ncDownloadBegins. It must be 5000, taken from the SIZE reply,
  // not the 0 the job was queued with.
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncDownloadBegins) sizeSeen = worker.Job.Size;
  };
  Download(h, folder, "f", 0);
  SendAhead(h);
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "f"), content);
  EXPECT_EQ(sizeSeen, 5000);
}

// ---- an upload's SIZE with PASV -------------------------------------------------

TEST(WorkerRoundTrips, AnUploadAsksTheRemoteSizeWithPasvAndStoresOrAppendsAsTheReplySays) {
  // Each case uploads a 3000-byte local file. The SIZE reply decides between STOR of the whole
  // file and APPE of the part the remote copy lacks.
  const std::string content = PatternBytes(3000, 16);
  constexpr std::time_t kLocalTime = 1600000000;
  const struct {
    const char* Name;
    const char* SizeReply;
    bool Appends;
  } cases[] = {{"no remote copy", "550 No such file", false}, {"a shorter remote copy", "213 1000", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedFtpServer server;
    // PASV and SIZE must both arrive before the server answers either.
    server.AddConnection(StandardLogOn()
                             .Expect("PASV")
                             .Expect("SIZE /up/f")
                             .Do("answer both once both are there",
                                 [&c](TFtpSession& s) {
                                   s.OpenPassive();
                                   s.Reply(c.SizeReply);
                                 })
                             .On(c.Appends ? "APPE /up/f" : "STOR /up/f", "150 Ok to send data")
                             .ReceiveData()
                             .Reply("226 Transfer complete")
                             .StaySilent());
    server.Start();
    TTempFolder folder;
    WriteFile(folder / "f", content);
    // The local file's modification time is set to kLocalTime, and the job is given a time 60
    // seconds later.
    drelm::platform::SetFileModTime((folder / "f").string(), kLocalTime);
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    SendAhead(h);
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkUpload, folder.Path(), "/up/", "f", 3000, 0,
                                    UnixTimeToDateTime(kLocalTime + 60)));
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncUploadDone));
    EXPECT_EQ(server.WaitDone(), "");
    ASSERT_EQ(server.ReceivedData().size(), 1u);
    // With 550 there is no remote copy, so STOR sends all 3000 bytes. With 213 1000, 1000 bytes
    // are already there, so APPE sends bytes 1000 to 2999, which is 2000 bytes.
    EXPECT_TRUE(server.ReceivedData()[0] == content.substr(c.Appends ? 1000 : 0));
  }
}

// The first upload's PASV is refused with 502, while its SIZE gets 550 in the same burst. Upload a
// fails with the 502, and b then goes through with its own PASV, SIZE and STOR, which shows no
// reply was left over.
TEST(WorkerRoundTrips, AnUploadWhosePasvIsRefusedFailsAndTheNextFindsTheRepliesInStep) {
  const std::string content = PatternBytes(1200, 17);
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn()
                           .Expect("PASV")
                           .Expect("SIZE /up/a")
                           .ReplyLines({"502 No passive mode now", "550 No such file"})
                           .ExpectPasv()
                           .On("SIZE /up/b", "550 No such file")
                           .On("STOR /up/b", "150 Ok to send data")
                           .ReceiveData()
                           .Reply("226 Transfer complete")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  WriteFile(folder / "a", content);
  WriteFile(folder / "b", content);
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  SendAhead(h);
  TFTPJob first;
  TFTPJob second;
  h.GiveOnNeedJob(MakeTransferJob(first, jkUpload, folder.Path(), "/up/", "a", 1200));
  h.GiveOnNeedJob(MakeTransferJob(second, jkUpload, folder.Path(), "/up/", "b", 1200));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncUploadDone));
  EXPECT_EQ(server.WaitDone(), "");
  ASSERT_EQ(h.Count(ncUploadFailed), 1);
  EXPECT_EQ(h.Notes[h.IndexOf(ncUploadFailed)].LastResponse, "502 No passive mode now");
  ASSERT_EQ(server.ReceivedData().size(), 1u);
  // Only one data transfer reaches the server, the one that follows STOR /up/b.
  EXPECT_TRUE(server.ReceivedData()[0] == content);
}

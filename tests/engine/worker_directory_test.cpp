// Directory jobs against the scripted server: changing and printing the
// directory, and listings over passive and active data connections,
// including refusals, unreadable listings and dropped connections.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

// Seven header/listing lines, of which four come back as entries: "total 12" is skipped, the "."
// line is dropped, and the final line matches no listing format, so it turns up as a LISTERROR
// response instead of an entry. The link's name is checked without its " -> target" part, and "big
// file.iso" checks that a name keeps its space.
const std::string kListing =
    "total 12\r\n"
    "drwxr-xr-x   2 ftp      ftp          4096 Mar 14  2023 incoming\r\n"
    "-rw-r--r--   1 ftp      ftp      10485760 Jan  2 11:05 big file.iso\r\n"
    "lrwxrwxrwx   1 ftp      ftp             8 Jan  2  2020 latest -> big file.iso\r\n"
    "drwxr-xr-x   2 ftp      ftp          4096 Mar 14  2023 .\r\n"
    "this line is not a listing line of any kind at all, sorry\r\n";

// Keeps the names of the entries in their order, so a single ElementsAre can check both which
// entries there are and their order.
std::vector<std::string> NamesOf(const std::vector<TDirListEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.Name);
  return names;
}

// Passive mode is in force only with UseProxy and pmPASV.
void UsePassiveMode(TWorkerHarness& h) {
  // Setting Mode alone leaves the worker in active mode, so both fields are needed for the
  // server's ExpectPasv step to be met.
  h.Info.UseProxy = true;
  h.Info.Mode = pmPASV;
}

// Whatever way a listing ended: when the worker asks for work again, its
// data connection is closed and the byte count back at 0.
void ExpectCleanAfterwards(TWorkerHarness& h, int listingEnd) {
  // Searches only for notes after listingEnd, so an ncNeedJob from before the listing cannot
  // satisfy the check.
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, listingEnd));
  // The fields are read from that later note, not from the worker, which may already be running
  // its next job.
  const TNote& next = h.Notes[h.IndexOf(ncNeedJob, listingEnd)];
  EXPECT_FALSE(next.DataConnected);
  EXPECT_EQ(next.BytesReceived, 0);
}

}  // namespace

// The four jobs give three successful changes and one refusal, so the wait condition counts both
// kinds of note rather than waiting for a single code.
TEST(WorkerDirectory, ChangeDirSendsCwdOrCdupAndReadsTheNewDirectory) {
  TScriptedFtpServer server;
  // The two unquoted PWD replies test reading the directory from the reply's first word:
  // "/home/ftp/pub is current directory" gives /home/ftp/pub, and "/ and some words" gives "/", as
  // checked on CurrentDir below.
  server.AddConnection(StandardLogOn()
                           .On("CWD pub/linux", "250 Okay")
                           .On("PWD", "257 \"/home/ftp/pub/linux\"")
                           .On("CDUP", "250 Okay")
                           .On("PWD", "257 /home/ftp/pub is current directory")
                           .On("CWD missing", "550 No such directory")
                           .On("CWD /", "250 Okay")
                           .On("PWD", "257 / and some words")
                           .StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  // ".." is given as an ordinary change job and has to go out as CDUP, which the scripted server
  // expects instead of "CWD ..".
  h.GiveOnNeedJob(jkChangeDir, "pub/linux");
  h.GiveOnNeedJob(jkChangeDir, "..");
  h.GiveOnNeedJob(jkChangeDir, "missing");
  h.GiveOnNeedJob(jkChangeDir, "/");
  TDrelm& worker = h.Start();
  // Counting notes does not depend on the order of the notes, so each job's note only has to
  // arrive.
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDirChanged) == 3 && h.Count(ncDirChangeRefused) == 1; }));
  EXPECT_EQ(server.WaitDone(), "");
  // The final "/" comes from the last PWD reply and shows that the directory from the refused
  // "missing" job did not stick.
  EXPECT_EQ(worker.Report().CurrentDir, "/");
  const int refused = h.IndexOf(ncDirChangeRefused);
  // The worker is back to idle when it reports the refusal, so it can take the next job.
  EXPECT_EQ(h.Notes[refused].JobKind, jkIdle);
  EXPECT_EQ(h.Notes[refused].LastResponse, "550 No such directory");
  EXPECT_FALSE(worker.Ended());  // a refused change is no failure of the worker
  EXPECT_THAT(h.SentCommands(), Contains("CDUP"));
}

// Once the log-on directory contains a backslash, that delimiter is kept even after the server
// later reports a path written with slashes.
TEST(WorkerDirectory, ABackslashInTheFirstDirectoryMakesItTheDelimiterForGood) {
  TScriptedFtpServer server;
  // StandardLogOn gets a Windows-style PWD reply to use at log-on in place of its usual one.
  server.AddConnection(StandardLogOn("257 \"C:\\inetpub\\ftproot\" is current directory.")
                           .On("CWD /unix/style", "250 Okay")
                           .On("PWD", "257 \"/unix/style\"")
                           .StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(jkChangeDir, "/unix/style");
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncLoggedOn));
  // The worker goes on with the change of folder once the note is handled,
  // so the folder at log-on is read from the note.
  EXPECT_EQ(h.Notes[h.IndexOf(ncLoggedOn)].CurrentDir, "C:\\inetpub\\ftproot\\");
  ASSERT_TRUE(h.RunUntilCode(ncDirChanged));
  // The delimiter is read after the change, which shows it survived the change to a
  // slash-separated path.
  EXPECT_EQ(worker.Progress().PathDelimiter, '\\');
  // The worker appends its delimiter to the directory from the quoted PWD reply, so "/unix/style"
  // becomes "/unix/style\".
  EXPECT_EQ(worker.Report().CurrentDir, "/unix/style\\");
}

// The same script and the same checks run once over PASV and once over PORT, so the parsing does
// not depend on which side opened the data connection.
TEST(WorkerDirectory, ListingInPassiveAndActiveMode) {
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    TScriptedFtpServer server;
    TFtpScript script = StandardLogOn();
    if (passive)
      script.ExpectPasv();
    else
      script.ExpectPort();
    // The worker sets ASCII type for the listing, after the data connection step the script
    // expects, and reads the data until the server closes it, then takes the 226 reply.
    server.AddConnection(script.On("TYPE A", "200 Type set to A")
                             .On("LIST", "150 Here comes the listing")
                             .SendData(kListing)
                             .CloseData()
                             .Reply("226 Transfer complete")
                             .StaySilent());
    server.Start();
    TWorkerHarness h(server.Host(), server.Port());
    if (passive) UsePassiveMode(h);
    h.GiveOnNeedJob(jkList);
    TDrelm& worker = h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDirListed));
    EXPECT_EQ(server.WaitDone(), "");
    // ".." comes first even though the server never sent it, and the "." line is gone, so index 1
    // is "incoming", index 2 is "big file.iso" and index 3 is "latest".
    EXPECT_THAT(NamesOf(worker.Report().DirList), ElementsAre("..", "incoming", "big file.iso", "latest"));
    EXPECT_EQ(worker.Report().DirList[1].Kind, dkDirectory);
    EXPECT_EQ(worker.Report().DirList[2].Size, 10485760);
    EXPECT_EQ(worker.Report().DirList[2].Attributes, "-rw-r--r--");
    EXPECT_EQ(worker.Report().DirList[3].Kind, dkLink);
    // An unreadable line does not fail the listing here, because other lines parsed; it is only
    // passed on as a response with a LISTERROR prefix.
    EXPECT_THAT(h.Responses(),
                Contains("LISTERROR: this line is not a listing line of any kind at all, sorry"));
    const int listed = h.IndexOf(ncDirListed);
    EXPECT_EQ(h.Notes[listed].JobKind, jkIdle);
    // The count covers the raw bytes of all six lines, including the unreadable one and the CRLFs,
    // not only the parsed entries.
    EXPECT_GT(h.Notes[listed].BytesReceived, 300);  // the lines' lengths
    ExpectCleanAfterwards(h, listed);
  }
}

// Both the list command and the data speed limit come from the owner: one is set before start, the
// other while the worker runs.
TEST(WorkerDirectory, ListCommandAndSpeedLimitAreTheOwnersToSet) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn()
                           .ExpectPort()
                           .On("TYPE A", "200 Type set to A")
                           .On("LIST -al", "150 Here comes the listing")
                           .SendData(kListing)
                           .CloseData()
                           .Reply("226 Transfer complete")
                           .StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(jkList);
  std::int32_t limitDuringListing = -1;
  // BeforeStart runs before the worker's thread starts, so the edited settings are already in
  // force for the first LIST.
  h.BeforeStart = [](TDrelm& worker) { worker.EditSettings().ListCommand = "LIST -al"; };
  // ncConnecting arrives before any job, so a limit set there has to reach the data sockets opened
  // later for the listing.
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncConnecting) worker.SetSpeedLimit(5000);
    if (code == ncDirListed) {
      const auto connections = worker.Connections();
      // Connections() may be empty, in which case the value stays -1 and the check below fails.
      if (connections) limitDuringListing = connections->DataSpeedLimit;
    }
  };
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDirListed));
  EXPECT_EQ(server.WaitDone(), "");
  // A limit the owner sets reaches the worker's sockets before its next job.
  EXPECT_EQ(limitDuringListing, 5000);
}

// A listing in which no line parses fails, but the worker still reads the 226 that ends the
// transfer, so the reply to the next CWD is the one it expects.
TEST(WorkerDirectory, AnUnreadableListingFailsButItsFinalReplyIsConsumed) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn()
                           .ExpectPasv()
                           .On("TYPE A", "200 Type set to A")
                           .On("LIST", "150 Here comes the listing")
                           .SendData("short line\r\nanother\r\n")
                           .CloseData()
                           .Reply("226 Transfer complete")
                           .On("CWD pub", "250 Okay")
                           .On("PWD", "257 \"/home/ftp/pub\"")
                           .StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  h.GiveOnNeedJob(jkList);
  h.GiveOnNeedJob(jkChangeDir, "pub");
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDirChanged));
  EXPECT_EQ(server.WaitDone(), "");
  const int failed = h.IndexOf(ncDirListFailed);
  ASSERT_GE(failed, 0);
  // Both lines are too short to be entries, so no entry parses and the whole listing fails with
  // this message.
  EXPECT_EQ(h.Notes[failed].ErrorMessage, "unknown dir listing");
  EXPECT_EQ(h.Notes[failed].State, wsError);
  EXPECT_THAT(h.Responses(), Contains("LISTERROR: short line"));
  EXPECT_THAT(h.Responses(), Contains("LISTERROR: another"));
  // "/home/ftp/pub/" can only come from the PWD that follows the CWD, so it shows the 226 was not
  // taken as the reply to CWD.
  EXPECT_EQ(worker.Report().CurrentDir, "/home/ftp/pub/");
}

// Each case appends its own end after PASV and TYPE A; the expected error text differs, and in
// every case the worker is checked to have gone back to idle.
TEST(WorkerDirectory, RefusalsAndDroppedConnectionsFailTheListing) {
  struct Case {
    const char* name;
    // Takes the log-on script with PASV and TYPE A expected, and returns it with the case's LIST
    // handling appended.
    std::function<TFtpScript(TFtpScript)> afterPasv;
    const char* error;
    bool workerEnds;
  } cases[] = {
      {"LIST refused", [](TFtpScript s) { return s.On("LIST", "550 Permission denied").StaySilent(); },
       "no dir list", false},
      {"transfer aborted after a reset data connection",
       [](TFtpScript s) {
         // The 100 bytes are only part of the listing; the reset after the pause drops them, and
         // the 426 reply then fails the listing with "no dir list".
         return s.On("LIST", "150 Here it comes")
             .SendData(kListing.substr(0, 100))
             .Pause(TMillis(100))
             .ResetData()
             .Reply("426 Connection closed; transfer aborted")
             .StaySilent();
       },
       "no dir list", false},
      {"control connection dropped during the listing",
       [](TFtpScript s) {
         // The control connection closes without a final reply, after the data has already arrived
         // in full; the failure text then comes from the closed control connection.
         return s.On("LIST", "150 Here it comes").SendData(kListing).CloseData().CloseControl();
       },
       "connection closed by server", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    // The same setup runs for every case, so only the part after TYPE A differs between cases.
    server.AddConnection(c.afterPasv(StandardLogOn().ExpectPasv().On("TYPE A", "200 Type set to A")));
    server.Start();
    TWorkerHarness h(server.Host(), server.Port());
    UsePassiveMode(h);
    h.GiveOnNeedJob(jkList);
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncDirListFailed));
    // IndexOf gives the first failure note, and ExpectCleanAfterwards then checks the next
    // ncNeedJob after it.
    EXPECT_EQ(h.Notes[h.IndexOf(ncDirListFailed)].ErrorMessage, c.error);
    ExpectCleanAfterwards(h, h.IndexOf(ncDirListFailed));
  }
}

TEST(WorkerDirectory, PasvRefusedFailsTheListing) {
  TScriptedFtpServer server;
  // No TYPE A is expected, because the worker asks for PASV before setting the type and stops once
  // PASV is refused.
  server.AddConnection(StandardLogOn().On("PASV", "502 No passive mode here").StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  h.GiveOnNeedJob(jkList);
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDirListFailed));
  EXPECT_EQ(h.Notes[h.IndexOf(ncDirListFailed)].ErrorMessage, "PASV failed");
}

// The server answers TYPE A and then stays silent, so the worker waits for its data connection
// until its timeout runs out.
TEST(WorkerDirectory, ASilentServerDuringAListingEndsTheWorkerWithASocketError) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().ExpectPasv().On("TYPE A", "200 Type set to A").StaySilent());
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  // A timeout of 1 keeps the run well within the RunUntilEnded limit of 5000 below.
  h.Info.Timeout = 1;
  h.GiveOnNeedJob(jkList);
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded(5000));
  const int socketError = h.IndexOf(ncSocketError);
  ASSERT_GE(socketError, 0);
  EXPECT_EQ(h.Notes[socketError].ErrorMessage, "operation timed out or aborted");
  // The socket error is reported first and the failed listing after it, so the owner learns the
  // cause before the failure.
  EXPECT_GT(h.IndexOf(ncDirListFailed), socketError);
}

// Each bound is tested on its own: the other bound is set so high that only the bound under test
// can be reached.
TEST(WorkerDirectory, AListingThatNeverEndsFailsAtItsBoundAndTheConnectionStaysInStep) {
  const struct {
    const char* name;
    // mostEntries is also checked below as the most entries DirList may hold after the failure.
    std::size_t mostEntries;
    std::int64_t mostBytes;
    std::string line;
    std::string failure;
  } cases[] = {
      {"entries", 100, TWorkerSettings::kMostListingBytes,
       "-rw-r--r--   1 ftp      ftp             1 Jan  2  2020 same name",
       "listing too long: more than 100 entries or 256 MiB"},
      // Lines that are no entries at all still count as text.
      {"text", TWorkerSettings::kMostListingEntries, std::int64_t{1} << 20, std::string(200, 'x'),
       "listing too long: more than 1000000 entries or 1 MiB"},
  };
  // With 256 lines per block and up to 100000 blocks, the server can send about 1.6 GiB of the
  // "entries" line or about 5 GiB of the 202-byte "x" line, well past 100 entries and 1 MiB.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    // Streams the same line until the worker lets go of the data
    // connection (or a bound of the test's own, far beyond the worker's).
    const std::string line = c.line + "\r\n";
    server.AddConnection(StandardLogOn()
                             .ExpectPasv()
                             .On("TYPE A", "200 Type set to A")
                             .Expect("LIST")
                             .Do("stream the listing",
                                 [line](TFtpSession& s) {
                                   // The 150 reply is sent by hand because the steps after it run
                                   // inside this one Do step.
                                   s.Reply("150 Here comes the listing");
                                   std::string block;
                                   for (int i = 0; i < 256; ++i) block += line;
                                   // When the worker drops the data connection, SendData throws
                                   // TScriptFailure; catching it lets the server go on to close
                                   // the data connection and send the final reply.
                                   try {
                                     for (int i = 0; i < 100000; ++i) s.SendData(block);
                                   } catch (const TScriptFailure&) {
                                   }
                                   s.CloseData();
                                   // This 426 is the reply the worker has to read as the end of
                                   // the listing, before it sends CWD.
                                   s.Reply("426 Transfer aborted");
                                 })
                             .On("CWD pub", "250 Okay")
                             .On("PWD", "257 \"/home/ftp/pub\"")
                             .StaySilent());
    server.Start();
    TWorkerHarness h(server.Host(), server.Port());
    UsePassiveMode(h);
    // Captures c by reference; the lambda runs during h.Start() while c is still in scope.
    h.BeforeStart = [&](TDrelm& worker) {
      worker.EditSettings().MostListingEntries = c.mostEntries;
      worker.EditSettings().MostListingBytes = c.mostBytes;
    };
    h.GiveOnNeedJob(jkList);
    h.GiveOnNeedJob(jkChangeDir, "pub");
    TDrelm& worker = h.Start();
    // The longer limit leaves time for streaming the data until the worker gives up.
    ASSERT_TRUE(h.RunUntilCode(ncDirChanged, 20000));
    const int failed = h.IndexOf(ncDirListFailed);
    ASSERT_GE(failed, 0);
    EXPECT_EQ(h.Notes[failed].ErrorMessage, c.failure);
    // A failed listing never also reports success.
    EXPECT_EQ(h.Count(ncDirListed), 0);
    // The transfer's last reply was read with the listing, not taken for
    // the reply to CWD.
    EXPECT_EQ(worker.Report().CurrentDir, "/home/ftp/pub/");
    // Entries already parsed may stay in DirList, but never more than the bound allows.
    EXPECT_LE(worker.Report().DirList.size(), c.mostEntries);
  }
}

// A CWD that loses the connection is reported as a refusal that carries the error, and after that
// the worker itself ends.
TEST(WorkerDirectory, AChangeThatLosesTheConnectionIsReportedAndEndsTheWorker) {
  TScriptedFtpServer server;
  // The server closes the control connection in reply to CWD instead of answering it.
  server.AddConnection(
      StandardLogOn().Expect("CWD pub").Do("close", [](TFtpSession& s) { s.CloseControl(); }));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(jkChangeDir, "pub");
  h.Start();
  // Before, the job ended without a word and the owner waited for ever.
  ASSERT_TRUE(h.RunUntilCode(ncDirChangeRefused));
  const TNote& refused = h.Notes[h.IndexOf(ncDirChangeRefused)];
  EXPECT_EQ(refused.JobKind, jkIdle);
  EXPECT_EQ(refused.ErrorMessage, "connection closed by server");
  // The worker ends only after the refusal, so the owner has already been told about the job.
  EXPECT_TRUE(h.RunUntilEnded());
}

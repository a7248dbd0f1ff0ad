// Passive downloads send PASV and RETR in one write, so that RETR's trip
// overlaps PASV's round trip; a server that does not take them together, or
// answers out of order, gets the two one after the other, and the file
// arrives the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/reply_text.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// Appends a whole download, as the server sees it, to a script that has already taken the RETR.
// The server sends the 150 reply, then the content over the data connection, then closes that
// connection, then sends 226.
TFtpScript SendFile(TFtpScript script, const std::string& content) {
  return script.Reply("150 Here it comes").SendData(content).CloseData().Reply("226 Done");
}

// Queues, through the harness, a download of /pub/<name> into the temp folder, with size as the
// expected length.
void Download(TWorkerHarness& h, const TTempFolder& folder, const std::string& name, std::int64_t size) {
  TFTPJob job;
  h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder.Path(), "/pub/", name, size));
}

}  // namespace

TEST(WorkerPipelinedRetr, RetrArrivesBeforeTheServerAnswersPasv) {
  const std::string content = PatternBytes(5000, 2);
  TScriptedFtpServer server;
  // This server answers PASV only once RETR is there: a client that waited
  // for the answer first would never get it.
  server.AddConnection(SendFile(StandardLogOn()
                                    .Expect("PASV")
                                    .Expect("RETR /pub/f")
                                    .Do("answer PASV", [](TFtpSession& s) { s.OpenPassive(); }),
                                content)
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  // Passive mode is switched on here. Every script in this file answers PASV, so the worker must
  // use it.
  UseDataMode(h, true);
  Download(h, folder, "f", 5000);
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
  EXPECT_EQ(server.WaitDone(), "");
  // The file on disk must match the 5000 pattern bytes the server sent, byte for byte.
  EXPECT_EQ(ReadFile(folder / "f"), content);
}

TEST(WorkerPipelinedRetr, AServerThatRefusesRetrWithPasvGetsThemOneAfterTheOther) {
  const std::string first = PatternBytes(3000, 4);
  const std::string second = PatternBytes(2000, 6);
  // Each refusal is tried on a fresh server and harness. SCOPED_TRACE names the refusal in any
  // failure message.
  for (const char* refusal :
       {"503 Bad sequence of commands", "425 Use PORT or PASV first", "500 Unknown command"}) {
    SCOPED_TRACE(refusal);
    TScriptedFtpServer server;
    // For a, the first PASV is answered and RETR /pub/a gets the refusal, then PASV and RETR come
    // again and a is served. For b, the server answers PASV before it reads the next command.
    server.AddConnection(
        SendFile(
            SendFile(
                StandardLogOn().ExpectPasv().On("RETR /pub/a", refusal).ExpectPasv().Expect("RETR /pub/a"),
                first)
                // The next file, after PASV's reply.
                .Expect("PASV")
                .Do("answer PASV, then take RETR",
                    [](TFtpSession& s) {
                      s.OpenPassive();
                      // Any command other than RETR /pub/b stops the script with an error.
                      if (s.ReadCommand() != "RETR /pub/b") throw std::runtime_error("expected RETR /pub/b");
                    }),
            second)
            .StaySilent());
    server.Start();
    TTempFolder folder;
    TWorkerHarness h(server.Host(), server.Port());
    UseDataMode(h, true);
    Download(h, folder, "a", 3000);
    Download(h, folder, "b", 2000);
    h.Start();
    // Both downloads must finish: a after its PASV and RETR were sent a second time, and b after
    // its PASV reply.
    ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDownloadDone) == 2; }));
    EXPECT_EQ(server.WaitDone(), "");
    EXPECT_EQ(ReadFile(folder / "a"), first);
    EXPECT_EQ(ReadFile(folder / "b"), second);
    // The worker adds PipelineRefusedText to its responses, and the refused RETR does not count as
    // a failed download.
    EXPECT_THAT(h.Responses(), Contains(PipelineRefusedText()));
    EXPECT_EQ(h.Count(ncDownloadFailed), 0);
  }
}

// On the first connection the server answers the pipelined PASV with 150, which is a transfer's
// reply, and then its script ends. The worker drops that connection and retries on a second one,
// where PASV is answered before RETR is expected.
TEST(WorkerPipelinedRetr, AnAnswerOutOfOrderDropsTheConnectionAndTheRetryWaitsForPasv) {
  const std::string content = PatternBytes(4000, 9);
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Expect("PASV").Expect("RETR /pub/f").Reply("150 Here it comes"));
  server.AddConnection(SendFile(RelogOn().ExpectPasv().Expect("RETR /pub/f"), content).StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  // A 1 ms pause and two transient retries let the reconnection after the out-of-order reply
  // happen at once.
  h.Timings.TransientPauseMs = 1;
  h.BeforeStart = [](TDrelm& worker) { worker.EditSettings().TransientRetries = 2; };
  Download(h, folder, "f", 4000);
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadDone));
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(ReadFile(folder / "f"), content);
  // Exactly two connections are made: the out-of-order one and the retry.
  EXPECT_EQ(server.ConnectionCount(), 2u);
  EXPECT_EQ(h.Count(ncDownloadFailed), 0);
}

// PASV is refused with 502, and the RETR sent with it gets 503. The worker must read both replies
// so that the later CWD and PWD get their own 250 and 257.
TEST(WorkerPipelinedRetr, ARefusedPasvStaysInStepWithTheServer) {
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn()
                           .On("PASV", "502 Not implemented")
                           .On("RETR /pub/f", "503 Use PORT or PASV first")
                           .On("CWD pub", "250 Okay")
                           .On("PWD", "257 \"/pub\"")
                           .StaySilent());
  server.Start();
  TTempFolder folder;
  TWorkerHarness h(server.Host(), server.Port());
  UseDataMode(h, true);
  Download(h, folder, "f", 100);
  // This directory change is queued after the failing download and shows that the reply stream is
  // still in step.
  h.GiveOnNeedJob(jkChangeDir, "pub");
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncDownloadFailed));
  ASSERT_TRUE(h.RunUntilCode(ncDirChanged));
  EXPECT_EQ(server.WaitDone(), "");
  // The failure reports PASV's 502, not the 503 that answered RETR.
  EXPECT_EQ(h.Notes[h.IndexOf(ncDownloadFailed)].LastResponse, "502 Not implemented");
  EXPECT_EQ(h.Worker().Report().CurrentDir, "/pub/");
  // No local file is created for a download that failed at PASV.
  EXPECT_FALSE(std::filesystem::exists(folder / "f"));
}

// RefusesPipelinedTransfer tells whether a reply means the server would not take the transfer
// command together with PASV. Here 503, 425 and 500 count as refusals, while 550, 450, 150 and an
// empty reply do not.
TEST(WorkerPipelinedRetr, RepliesThatRefuseTheTwoTogether) {
  EXPECT_TRUE(RefusesPipelinedTransfer("503 Bad sequence of commands"));
  EXPECT_TRUE(RefusesPipelinedTransfer("425 Use PORT or PASV first."));
  EXPECT_TRUE(RefusesPipelinedTransfer("500 Syntax error"));
  EXPECT_FALSE(RefusesPipelinedTransfer("550 No such file"));
  EXPECT_FALSE(RefusesPipelinedTransfer("450 Busy"));
  EXPECT_FALSE(RefusesPipelinedTransfer("150 Opening"));
  EXPECT_FALSE(RefusesPipelinedTransfer(""));
}

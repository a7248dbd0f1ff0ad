// A walk that sends a folder's CWD, PWD, PASV, TYPE A and LIST in one write:
// against a server that answers them in order, one that refuses the change,
// one that answers out of order, and one that drops the connection at the
// new steps. The jobs that come out are those of the step-by-step walk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reply_text.h"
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

const std::string kRootListing =
    "drwxr-xr-x   2 ftp ftp     0 Jan 01 2020 sub\r\n"
    "-rw-r--r--   1 ftp ftp    10 Jan 01 2020 top.bin\r\n";
const std::string kSubListing = "-rw-r--r--   1 ftp ftp    20 Jan 01 2020 inner.bin\r\n";

// How a folder's data connection is asked for.
enum class TPasv {
  InTheWrite,  // PASV goes with CWD, PWD and LIST
  Early,       // PASV went out before the last listing's final reply
};

// A folder's commands, all read before anything is answered: they came in
// one write.
TFtpScript InOneWrite(TFtpScript script, const std::string& folder,
                      const std::vector<std::string>& changeReplies, bool typeDue,
                      TPasv pasv = TPasv::Early) {
  const bool pasvInWrite = pasv == TPasv::InTheWrite;
  script.Expect("CWD " + folder).Expect("PWD");
  if (pasvInWrite) script.Expect("PASV");
  if (typeDue) script.Expect("TYPE A");
  return script.Expect("LIST").Do("answer the folder's commands",
                                  [changeReplies, typeDue, pasvInWrite](TFtpSession& s) {
                                    for (const std::string& reply : changeReplies) s.Reply(reply);
                                    if (pasvInWrite) s.OpenPassive();
                                    if (typeDue) s.Reply("200 Type set to A");
                                    s.Reply("150 Here comes the listing");
                                  });
}

// The listing and its final reply; the walk asks for the next folder's data
// connection before it reads that reply (`early`).
TFtpScript Listing(TFtpScript script, const std::string& listing, bool early = true) {
  script.SendData(listing).CloseData().Reply("226 Done");
  if (early) script.ExpectPasv();
  return script;
}

// The folder entered and listed step by step: CWD with PWD, then PASV, the
// type when due and LIST.
TFtpScript StepByStep(TFtpScript script, const std::string& folder, const std::string& listing, bool early) {
  return Listing(script.On("CWD " + folder, "250 Okay")
                     .On("PWD", "257 \"" + folder + "\"")
                     .ExpectPasv()
                     .AutoReply("TYPE", "200 Type set")
                     .On("LIST", "150 Here comes the listing"),
                 listing, early);
}

std::vector<std::string> NamesOf(const TWorkerHarness& h) {
  std::vector<std::string> names;
  for (const auto& job : h.NewJobs) names.push_back(job->RemoteDir + job->FileName);
  return names;
}

// /pub/tree entered and listed in one write on the first connection, with
// PASV in the write.
TFtpScript TreeInOneWrite() {
  return InOneWrite(StandardLogOn(), "/pub/tree", {"250 Okay", "257 \"/pub/tree\""}, true, TPasv::InTheWrite);
}

// The scripted server with the connections a test adds, and one walk of
// /pub/tree against it by a worker that sends ahead and retries twice.
struct TWalkRun {
  TScriptedFtpServer Server;
  TTempFolder Folder;
  std::unique_ptr<TWorkerHarness> H;
  // Starts the server and the walk; true once the walk has ended.
  bool Run(bool passive = true) {
    Server.Start();
    H = std::make_unique<TWorkerHarness>(Server.Host(), Server.Port());
    UseDataMode(*H, passive);
    H->Timings.TransientPauseMs = 1;
    H->Timings.MostTransientPauseMs = 4;
    H->BeforeStart = [](TDrelm& worker) {
      worker.EditSettings().SendAhead = true;
      worker.EditSettings().TransientRetries = 2;
    };
    TFTPJob job;
    H->GiveOnNeedJob(MakeTransferJob(job, jkExplore, Folder.Path(), "/pub/", "tree", 0));
    H->Start();
    return H->RunUntilCode(ncExploreDone);
  }
};

}  // namespace

TEST(WorkerWalkListing, EachFolderIsEnteredAndListedInOneWrite) {
  TWalkRun run;
  TFtpScript script = Listing(TreeInOneWrite(), kRootListing);
  // The type is A by now: four commands.
  script =
      Listing(InOneWrite(std::move(script), "/pub/tree/sub", {"250 Okay", "257 \"/pub/tree/sub\""}, false),
              kSubListing);
  run.Server.AddConnection(script.StaySilent());
  ASSERT_TRUE(run.Run());
  TWorkerHarness& h = *run.H;
  EXPECT_EQ(run.Server.WaitDone(), "");
  EXPECT_THAT(NamesOf(h), ElementsAre("/pub/tree/top.bin", "/pub/tree/sub/inner.bin"));
  EXPECT_EQ(h.Count(ncDirChanged), 2);
  EXPECT_EQ(h.Count(ncDirListed), 2);
}

TEST(WorkerWalkListing, ARefusedChangeDropsTheListingOfTheFolderTheSessionStayedIn) {
  TWalkRun run;
  TFtpScript script = Listing(TreeInOneWrite(), kRootListing);
  // LIST runs in /pub/tree all the same: the same entries come again, and
  // are not taken for sub's.
  script = Listing(
      InOneWrite(std::move(script), "/pub/tree/sub", {"550 Permission denied", "257 \"/pub/tree\""}, false),
      kRootListing);
  run.Server.AddConnection(script.StaySilent());
  ASSERT_TRUE(run.Run());
  TWorkerHarness& h = *run.H;
  EXPECT_EQ(run.Server.WaitDone(), "");
  EXPECT_THAT(NamesOf(h), ElementsAre("/pub/tree/top.bin"));
  EXPECT_EQ(h.Count(ncDirChangeRefused), 1);
  EXPECT_EQ(h.Count(ncExploreFailed), 0);
  EXPECT_EQ(run.Server.ConnectionCount(), 1u);
}

TEST(WorkerWalkListing, RepliesOutOfOrderTurnTheShortcutOffAndTheFolderIsVisitedStepByStep) {
  TWalkRun run;
  // PWD answered before CWD: the listing that follows is dropped, and the
  // same folder is entered and listed again one step after the other, as
  // is every folder after it.
  TFtpScript script = Listing(
      InOneWrite(StandardLogOn(), "/pub/tree", {"257 \"/home/ftp\"", "250 Okay"}, true, TPasv::InTheWrite),
      kRootListing);
  script = StepByStep(std::move(script), "/pub/tree", kRootListing, false);
  script = StepByStep(std::move(script), "/pub/tree/sub", kSubListing, false);
  run.Server.AddConnection(script.StaySilent());
  ASSERT_TRUE(run.Run());
  TWorkerHarness& h = *run.H;
  EXPECT_EQ(run.Server.WaitDone(), "");
  EXPECT_THAT(NamesOf(h), ElementsAre("/pub/tree/top.bin", "/pub/tree/sub/inner.bin"));
  EXPECT_THAT(h.Responses(), Contains(WalkListingOutOfOrderText()));
}

TEST(WorkerWalkListing, AConnectionDroppedAtEachNewStepIsMadeAgainAndTheFolderListedOnIt) {
  struct TCase {
    const char* name;
    std::function<TFtpScript(TFtpScript)> drop;
  };
  const std::vector<TCase> cases = {
      {"at the early PASV (no passive port left)",
       [](TFtpScript s) {
         return s.SendData(kRootListing)
             .CloseData()
             .Reply("226 Done")
             .On("PASV", "500 OOPS: vsf_sysutil_bind")
             .CloseControl();
       }},
      {"after CWD's reply",
       [](TFtpScript s) {
         return Listing(std::move(s), kRootListing)
             .Expect("CWD /pub/tree/sub")
             .Expect("PWD")
             .Reply("250 Okay")
             .CloseControl();
       }},
      {"after PWD's reply",
       [](TFtpScript s) {
         return Listing(std::move(s), kRootListing)
             .Expect("CWD /pub/tree/sub")
             .Expect("PWD")
             .ReplyLines({"250 Okay", "257 \"/pub/tree/sub\""})
             .CloseControl();
       }},
      {"during the listing",
       [](TFtpScript s) {
         // The listing's connection is taken before both go: left waiting
         // in the listener's queue, it would hold the walk until its time-out.
         return InOneWrite(Listing(std::move(s), kRootListing), "/pub/tree/sub",
                           {"250 Okay", "257 \"/pub/tree/sub\""}, false)
             .Do("take the listing's connection", [](TFtpSession& session) { session.OpenData(); })
             .CloseData()
             .CloseControl();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWalkRun run;
    run.Server.AddConnection(c.drop(TreeInOneWrite()));
    // Back in the last folder the walk was sure of; sub is then entered and
    // listed step by step. Whether PASV is still asked early depends on
    // whether the early address of the lost connection could be reached.
    run.Server.AddConnection(StepByStep(RelogOn("/pub/tree/"), "/pub/tree/sub", kSubListing, false)
                                 .Serve([](TFtpSession& s, const std::string& command) {
                                   if (command != "PASV") return false;
                                   s.OpenPassive();
                                   return true;
                                 }));
    ASSERT_TRUE(run.Run());
    TWorkerHarness& h = *run.H;
    EXPECT_EQ(run.Server.WaitDone(), "");
    EXPECT_THAT(NamesOf(h), ElementsAre("/pub/tree/top.bin", "/pub/tree/sub/inner.bin"));
    EXPECT_EQ(h.Count(ncExploreFailed), 0);
    EXPECT_EQ(run.Server.ConnectionCount(), 2u);
  }
}

TEST(WorkerWalkListing, ActiveModeEntersAndListsStepByStep) {
  TWalkRun run;
  run.Server.AddConnection(Listing(StandardLogOn()
                                       .On("CWD /pub/tree", "250 Okay")
                                       .On("PWD", "257 \"/pub/tree\"")
                                       .ExpectPort()
                                       .AutoReply("TYPE", "200 Type set")
                                       .On("LIST", "150 Here comes the listing"),
                                   kSubListing, /*early=*/false)
                               .StaySilent());
  ASSERT_TRUE(run.Run(/*passive=*/false));
  TWorkerHarness& h = *run.H;
  EXPECT_EQ(run.Server.WaitDone(), "");
  EXPECT_THAT(NamesOf(h), ElementsAre("/pub/tree/inner.bin"));
  EXPECT_THAT(run.Server.Commands(), Not(Contains("PASV")));
}

// Remote explore against the scripted server: the order of the walk, the
// jobs it announces, the local folders it makes, and what it does with
// refusals, lost connections and names that would lead out of the target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/drelm_control.h"
#include "tests/engine/drelm_control_harness.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Sets the account fields under which the worker asks for PASV before each listing, which is the
// command sequence that Visit expects.
void UsePassiveMode(TWorkerHarness& h) {
  h.Info.UseProxy = true;
  h.Info.Mode = pmPASV;
}

// Builds an explore job whose LocalDir ends in "/", the form that the announced downloads'
// LocalDir takes; for example, a target of /tmp/x gives /tmp/x/. The flags and attempt count given
// here are the values the tests expect each announced download to copy.
std::unique_ptr<TFTPJob> ExploreJob(const fs::path& target, const std::string& remoteDir,
                                    const std::string& name, std::uint8_t flags = 0,
                                    std::int32_t maxAttempts = 1) {
  auto job = std::make_unique<TFTPJob>();
  job->Kind = jkExplore;
  job->LocalDir = target.string() + "/";
  job->RemoteDir = remoteDir;
  job->FileName = name;
  job->Flags = flags;
  job->MaxAttempts = maxAttempts;
  job->Size = 12345;  // the walk starts its total from 0
  return job;
}

// File names are kept in announcement order, so ElementsAre checks the order of the jobs as well
// as the names.
std::vector<std::string> NamesOf(const std::vector<std::unique_ptr<TFTPJob>>& jobs) {
  std::vector<std::string> names;
  for (const auto& job : jobs) names.push_back(job->FileName);
  return names;
}

// The commands that visit one directory in passive mode. Only the first
// listing on a connection sets the ASCII type; it holds for the rest.
std::vector<std::string> Visit(const std::string& path, bool firstListing = false) {
  // For example, Visit("/t", true) gives CWD /t, PWD, PASV, TYPE A, LIST, and Visit("/t") gives
  // the same without TYPE A.
  std::vector<std::string> commands = {"CWD " + path, "PWD", "PASV"};
  if (firstListing) commands.push_back("TYPE A");
  commands.push_back("LIST");
  return commands;
}

// Concatenates the visits in the order given, so a comparison with the server's log checks the
// walk's order command by command.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Everything below a folder, as paths relative to it.
std::vector<std::string> TreeOf(const fs::path& folder) {
  std::vector<std::string> paths;
  // Files would be listed too, but the walk itself only makes folders; the announced downloads are
  // never run here.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.push_back(fs::relative(entry.path(), folder).string());
  // The sort makes the result independent of the order in which the directory iterator yields
  // entries.
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

TEST(WorkerExplore, ATreeBecomesDownloadJobsLevelByLevelInListingOrder) {
  TRemoteTree tree;
  // The link line is neither walked nor announced, which is why "latest" is missing from the
  // expected jobs.
  tree.AddDir("/pub/my dir", {FileLine("read me.txt", 100), DirLine("sub one"),
                              LinkLine("latest", "read me.txt"), DirLine("empty"), FileLine("b.bin", 50)});
  tree.AddDir("/pub/my dir/sub one", {DirLine("deep<>|+"), FileLine("c", 7)});
  tree.AddDir("/pub/my dir/empty", {});
  tree.AddDir("/pub/my dir/sub one/deep<>|+", {FileLine("d e", 3)});
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-explore");

  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  // The jfAscii flag and the 3 attempts on the explore job are expected again on every download it
  // announces.
  h.GiveOnNeedJob(*ExploreJob(target.Path(), "/pub/", "my dir", jfAscii, 3));
  std::int64_t totalAtEnd = -1;
  // The walk sums the sizes of the files it announces into Job.Size, so at the done note this is
  // 100 + 50 + 7 + 3 = 160, not the 12345 that ExploreJob set.
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncExploreDone) totalAtEnd = worker.Job.Size;
  };
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncExploreDone));
  // Searching from the index of the done note shows that the worker asks for a new job after the
  // walk, not before it.
  ASSERT_TRUE(h.RunUntilCode(ncNeedJob, 5000, h.IndexOf(ncExploreDone)));  // free again

  // The walk is level by level: both folders of "my dir" are visited before deep<>|+, which lies
  // one level lower, even though deep<>|+ was found while visiting "sub one". Only the first visit
  // sets TYPE A.
  EXPECT_EQ(CommandsAfterLogOn(server.CommandsOf(1)),
            Joined({Visit("/pub/my dir", true), Visit("/pub/my dir/sub one"), Visit("/pub/my dir/empty"),
                    Visit("/pub/my dir/sub one/deep<>|+")}));
  // Files keep their names; directory names lose "<", ">", "|", "+" and blanks.
  ASSERT_THAT(NamesOf(h.NewJobs), ElementsAre("read me.txt", "b.bin", "c", "d e"));
  // "my dir" becomes my_dir; the blank is replaced by "_".
  const std::string top = target.Path().string() + "/my_dir/";
  // These are the expected jobs in announcement order. Remote paths keep the server's names, and
  // local paths use the cleaned names, with one underscore per replaced character: deep<>|+
  // becomes deep____.
  const struct {
    std::string LocalDir, RemoteDir;
    std::int64_t Size;
  } expected[] = {{top, "/pub/my dir/", 100},
                  {top, "/pub/my dir/", 50},
                  {top + "sub_one/", "/pub/my dir/sub one/", 7},
                  {top + "sub_one/deep____/", "/pub/my dir/sub one/deep<>|+/", 3}};
  for (std::size_t i = 0; i < h.NewJobs.size(); ++i) {
    SCOPED_TRACE(h.NewJobs[i]->FileName);
    const TFTPJob& job = *h.NewJobs[i];
    EXPECT_EQ(job.Kind, jkDownload);
    EXPECT_EQ(job.LocalDir, expected[i].LocalDir);
    EXPECT_EQ(job.RemoteDir, expected[i].RemoteDir);
    EXPECT_EQ(job.Size, expected[i].Size);
    // Every job expects the same stamp, 2020-01-02 12:00, which the file lines carry.
    EXPECT_DOUBLE_EQ(job.Date, EncodeDate(2020, 1, 2) + EncodeTime(12, 0));
    EXPECT_EQ(job.Flags, jfAscii);
    EXPECT_EQ(job.MaxAttempts, 3);
    // Each announced job points back to the harness's account.
    EXPECT_EQ(job.ServerInfo(), &h.Info);
  }
  EXPECT_EQ(totalAtEnd, 160);
  // The done note is sent with the worker's job already idle.
  EXPECT_EQ(h.Notes[h.IndexOf(ncExploreDone)].JobKind, jkIdle);
  EXPECT_EQ(h.Count(ncExploreFailed), 0);
  // A folder is made for every visited directory, the empty one included.
  EXPECT_THAT(TreeOf(target.Path()),
              ElementsAre("my_dir", "my_dir/empty", "my_dir/sub_one", "my_dir/sub_one/deep____"));
  EXPECT_EQ(worker.Progress().State, wsIdle);
}

TEST(WorkerExplore, AnEmptyDirectoryMakesItsFolderAndOnlyEnds) {
  TRemoteTree tree;
  tree.AddDir("/empty", {});
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-explore");
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  // Neither "deeper" nor "still" exists when the walk starts.
  h.GiveOnNeedJob(*ExploreJob(target.Path() / "deeper" / "still", "/", "empty"));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncExploreDone));
  std::vector<int> walkCodes;
  // Keeps only codes numbered above ncLoggedOn, without the traffic and need-job notes, so what
  // remains is the walk itself: one directory change, one listing, the end.
  for (int code : h.CodesWithoutStates())
    if (code != ncResponse && code != ncCommandSent && code != ncNeedJob && code > ncLoggedOn)
      walkCodes.push_back(code);
  EXPECT_THAT(walkCodes, ElementsAre(ncDirChanged, ncDirListed, ncExploreDone));
  // Missing parents of the target are made too.
  EXPECT_TRUE(fs::is_directory(target.Path() / "deeper" / "still" / "empty"));
}

TEST(WorkerExplore, NamesThatWouldLeaveTheTargetAreSkippedAndReported) {
  TTempFolder temp("drelm-explore");
  const fs::path target = temp / "target";
  const fs::path outside = temp / "outside";
  MakeFolder(target / "top");
  MakeFolder(outside);
  // A folder of the target that leads elsewhere, made before the walk.
  fs::create_directory_symlink(outside, target / "top" / "escape");

  TRemoteTree tree;
  // The first four names and "bad\rname" are expected to be logged as unsafe; "..." is an ordinary
  // name and is walked. "escape" is also a plain name, but the link made above turns its local
  // folder into a path outside the target.
  tree.AddDir("/top", {DirLine("../up"), DirLine("a/b"), FileLine("../../x", 5), FileLine("sub/y", 5),
                       DirLine("escape"), FileLine("bad\rname", 2), DirLine("..."), FileLine("ok", 1)});
  tree.AddDir("/top/escape", {FileLine("stolen", 9)});
  tree.AddDir("/top/...", {});
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  h.GiveOnNeedJob(*ExploreJob(target, "/", "top"));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncExploreDone));

  EXPECT_THAT(NamesOf(h.NewJobs), ElementsAre("ok"));
  // /top/escape is never entered, so its "stolen" file is neither listed nor announced.
  EXPECT_EQ(CommandsAfterLogOn(server.CommandsOf(1)), Joined({Visit("/top", true), Visit("/top/...")}));
  EXPECT_THAT(TreeOf(outside), IsEmpty());
  const std::vector<std::string> log = h.Responses();
  // The carriage return shows as "?" in the log line.
  for (const char* name : {"../up", "a/b", "../../x", "sub/y", "bad?name"})
    EXPECT_THAT(log, Contains(std::string("SKIPPED: unsafe name: ") + name));
  EXPECT_THAT(log,
              Contains("SKIPPED: outside the target folder: " + (target / "top" / "escape").string() + "/"));
  // An empty failure list means the server received no command it was not scripted for.
  EXPECT_EQ(server.Failures(), std::vector<std::string>{});
}

TEST(WorkerExplore, AnUnsafeStartingNameFailsTheExploreBeforeAnythingIsMade) {
  // Passive mode is not set here, because each name must fail before the first CWD is sent.
  for (const std::string name : {"..", ".", "a/../../b"}) {
    SCOPED_TRACE(name);
    TRemoteTree tree;
    TScriptedFtpServer server;
    server.AddConnection(StandardLogOn().Serve(tree.Handler()));
    server.Start();
    TTempFolder target("drelm-explore");
    TWorkerHarness h(server.Host(), server.Port());
    h.GiveOnNeedJob(*ExploreJob(target.Path(), "/pub/", name));
    h.Start();
    // The check on the name comes before any command after log-on and before any local folder is
    // made, as the assertions below show.
    ASSERT_TRUE(h.RunUntilCode(ncExploreFailed));
    EXPECT_EQ(h.Notes[h.IndexOf(ncExploreFailed)].ErrorMessage, "unsafe file name: " + name);
    EXPECT_EQ(h.Notes[h.IndexOf(ncExploreFailed)].JobKind, jkIdle);
    EXPECT_THAT(CommandsAfterLogOn(server.CommandsOf(1)), IsEmpty());
    EXPECT_THAT(TreeOf(target.Path()), IsEmpty());
  }
}

TEST(WorkerExplore, ARefusedDirectoryIsSkippedAndAFailedListingCountsAsEmpty) {
  TRemoteTree tree;
  tree.AddDir("/t", {DirLine("locked"), DirLine("unlistable"), FileLine("f", 1), DirLine("open")});
  tree.AddDir("/t/locked", {FileLine("never", 1)});
  // The refused CWD is the only command sent for /t/locked.
  tree.RefuseCwd("/t/locked");
  tree.AddDir("/t/unlistable", {FileLine("never either", 1)});
  // CWD into /t/unlistable works, but its LIST fails; the folder then counts as empty, so nothing
  // below it is announced.
  tree.RefuseList("/t/unlistable");
  tree.AddDir("/t/open", {FileLine("g", 2)});
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-explore");
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  h.GiveOnNeedJob(*ExploreJob(target.Path(), "/", "t"));
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncExploreDone) + h.Count(ncExploreFailed) > 0; }));

  EXPECT_EQ(h.Count(ncExploreDone), 1);
  EXPECT_EQ(h.Count(ncDirChangeRefused), 1);
  EXPECT_EQ(h.Count(ncDirListFailed), 1);
  // The refused listing leaves the entries of /t in DirList: they must not
  // be walked a second time.
  EXPECT_THAT(NamesOf(h.NewJobs), ElementsAre("f", "g"));
  // The locked folder gets a bare CWD and no PWD, PASV or LIST.
  EXPECT_EQ(CommandsAfterLogOn(server.CommandsOf(1)),
            Joined({Visit("/t", true), {"CWD /t/locked"}, Visit("/t/unlistable"), Visit("/t/open")}));
}

TEST(WorkerExplore, ALostConnectionFailsTheWalkAndTheAnnouncedJobsStay) {
  TRemoteTree tree;
  tree.AddDir("/t", {DirLine("a"), DirLine("b"), FileLine("f", 1)});
  tree.AddDir("/t/a", {FileLine("g", 2)});
  tree.AddDir("/t/b", {FileLine("h", 3)});
  // The server drops the control connection on this CWD, after /t and /t/a have been listed, so
  // "f" and "g" are announced and "h" never is.
  tree.SetAction("CWD /t/b", [](TFtpSession& s) { s.ResetControl(); });
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-explore");
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  h.GiveOnNeedJob(*ExploreJob(target.Path(), "/", "t"));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncExploreFailed));
  EXPECT_EQ(h.Count(ncExploreDone), 0);
  EXPECT_THAT(NamesOf(h.NewJobs), ElementsAre("f", "g"));
  EXPECT_EQ(h.Notes[h.IndexOf(ncExploreFailed)].JobKind, jkIdle);
  EXPECT_THAT(h.Notes[h.IndexOf(ncExploreFailed)].ErrorMessage, Not(IsEmpty()));
  EXPECT_TRUE(h.RunUntilEnded());  // a worker without its connection ends
}

TEST(WorkerExplore, TheControllerHandsEachJobToOnNewJobForTheOwnerToKeep) {
  TRemoteTree tree;
  tree.AddDir("/t", {FileLine("one", 1), DirLine("d")});
  tree.AddDir("/t/d", {FileLine("two", 2), FileLine("three", 3)});
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-explore");
  TControlHarness h;
  // The harness account is the one the worker connects with; the explore job is tied to the same
  // account below, so the copies count against it.
  TFTPServerInfo* info = h.AddAccount(server.Port());
  const auto explore = ExploreJob(target.Path(), "/", "t");
  explore->SetServerInfo(info);
  std::vector<std::unique_ptr<TFTPJob>> queue;
  std::int64_t total = -1;
  bool given = false;
  // The explore is handed over only on the first OnNeedJob, because the worker asks again once the
  // walk ends.
  h.React = [&](const TEventNote& note, TDrelm& worker, TFTPJob* job) {
    if (note.Name == "OnNeedJob" && !given) {
      worker.AssignJob(*explore);
      given = true;
    }
    // Clone keeps a copy for the owner. The count below shows that the job the worker announced is
    // gone once the event is over.
    if (note.Name == "OnNewJob") queue.push_back(job->Clone());
    if (note.Name == "OnEndExplore") total = worker.Job.Size;
  };
  TDrelm* worker = h.Control.StartThread(info);
  ASSERT_TRUE(h.RunUntilEvent("OnEndExplore", worker));
  EXPECT_THAT(h.MilestonesOf(worker), ElementsAre("OnNewJob", "OnNewJob", "OnNewJob", "OnEndExplore"));
  EXPECT_THAT(NamesOf(queue), ElementsAre("one", "two", "three"));
  // 1 + 2 + 3 from the three announced files.
  EXPECT_EQ(total, 6);
  for (const auto& job : queue) EXPECT_EQ(job->ServerInfo(), info);
  // The account is counted by the test's explore job, the worker's copy of
  // it and the kept copies; the jobs the worker announced are gone.
  EXPECT_EQ(info->JobRefs, static_cast<int>(queue.size()) + 2);
  queue.clear();
  // Clearing the queue drops the 3 kept copies, which leaves the explore job and the worker's
  // copy.
  EXPECT_EQ(info->JobRefs, 2);
}

TEST(WorkerExplore, AJobGivenWhileTheWalkRunsIsIgnoredAndOneGivenAtItsEndIsTaken) {
  // The walk's directory changes report with Job.Kind 0, yet the walk still
  // owns Job: a job given then must not replace it.
  TRemoteTree tree;
  tree.AddDir("/t", {FileLine("f", 5), DirLine("d")});
  tree.AddDir("/t/d", {FileLine("g", 7)});
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-explore");
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  h.GiveOnNeedJob(*ExploreJob(target.Path(), "/", "t", jfAscii, 4));
  TFTPJob intruder;
  intruder.Kind = jkChangeDir;
  intruder.FileName = "/elsewhere";
  TFTPJob next;
  next.Kind = jkCustom;
  next.FileName = "NOOP";
  std::int64_t total = -1;
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    // The intruder is given at every directory change and listing of the walk; it must be dropped,
    // as the absence of CWD /elsewhere below shows.
    if (code == ncDirChanged || code == ncDirListed) worker.AssignJob(intruder);
    if (code == ncExploreDone) {
      total = worker.Job.Size;
      // A job given at the done note is taken: NOOP ends up as the last command sent.
      worker.AssignJob(next);
    }
  };
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncCustomDone));
  // 5 + 7: both files count, including "g" from the subfolder.
  EXPECT_EQ(total, 12);
  ASSERT_THAT(NamesOf(h.NewJobs), ElementsAre("f", "g"));
  // The second job is checked because "g" comes from the subfolder: the explore's flags and
  // attempt count still reach it.
  EXPECT_EQ(h.NewJobs[1]->Flags, jfAscii);
  EXPECT_EQ(h.NewJobs[1]->MaxAttempts, 4);
  EXPECT_THAT(server.CommandsOf(1), Not(Contains("CWD /elsewhere")));
  EXPECT_EQ(CommandsAfterLogOn(server.CommandsOf(1)).back(), "NOOP");
}

TEST(WorkerExplore, ACancelEndsTheWalkBeforeTheNextDirectory) {
  TRemoteTree tree;
  tree.AddDir("/t", {FileLine("f", 1), DirLine("d"), FileLine("g", 1)});
  tree.AddDir("/t/d", {FileLine("never", 1)});
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-explore");
  TWorkerHarness h(server.Host(), server.Port());
  UsePassiveMode(h);
  h.GiveOnNeedJob(*ExploreJob(target.Path(), "/", "t"));
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    // The cancel comes at the first announcement, that of "f"; /t is still finished, so "g"
    // follows, but /t/d is never entered.
    if (code == ncNewJob) worker.Cancel();
  };
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncExploreFailed));
  // The cancel surfaces as a failed explore with the message "terminated".
  EXPECT_EQ(h.Notes[h.IndexOf(ncExploreFailed)].ErrorMessage, "terminated");
  EXPECT_THAT(NamesOf(h.NewJobs), ElementsAre("f", "g"));  // the directory in hand is finished
  EXPECT_THAT(server.CommandsOf(1), Not(Contains("CWD /t/d")));
  EXPECT_TRUE(h.RunUntilEnded());
}

// One explore of a scripted tree into a local folder, in passive mode, run
// until it ends one way or the other.
struct TExploreRun {
  TScriptedFtpServer Server;
  // The harness is created in the constructor after Server has started, because it needs the
  // server's host and port.
  std::unique_ptr<TWorkerHarness> H;

  // Any setting change must go in beforeStart; the harness runs it before Start, since a change
  // after Start ends the program.
  TExploreRun(const TRemoteTree& tree, const fs::path& target, const std::string& remoteDir,
              const std::string& name, std::function<void(TDrelm&)> beforeStart = {}) {
    Server.AddConnection(StandardLogOn().Serve(tree.Handler()));
    Server.Start();
    H = std::make_unique<TWorkerHarness>(Server.Host(), Server.Port());
    UsePassiveMode(*H);
    H->BeforeStart = std::move(beforeStart);
    H->GiveOnNeedJob(*ExploreJob(target, remoteDir, name));
  }
  // The worker's total of sizes at the end, or -1.
  std::int64_t Total = -1;
  // React is installed before Start, so no done note can arrive unrecorded. The call returns true
  // once either ending is seen within timeoutMs, and it is up to the test to check which ending it
  // was.
  bool RunToEnd(std::int64_t timeoutMs = 5000) {
    H->React = [this](int code, TDrelm& worker, TFTPJob*) {
      if (code == ncExploreDone) Total = worker.Job.Size;
    };
    H->Start();
    return H->RunUntil([&] { return H->Count(ncExploreDone) + H->Count(ncExploreFailed) > 0; }, timeoutMs);
  }
};

TEST(WorkerExplore, AStartingFolderThatCannotBeEnteredFailsTheWalkAndMakesNothing) {
  // A URL that names a file, fetched as a tree: CWD is refused.
  TRemoteTree tree;
  tree.AddDir("/pub", {FileLine("file.bin", 10)});
  TTempFolder temp("drelm-explore");
  // The target does not exist yet; the failed walk must leave it that way.
  const fs::path target = temp / "not yet there";
  TExploreRun run(tree, target, "/pub/", "file.bin");
  ASSERT_TRUE(run.RunToEnd());
  TWorkerHarness& h = *run.H;
  ASSERT_EQ(h.Count(ncExploreFailed), 1);
  EXPECT_EQ(h.Count(ncExploreDone), 0);
  // The refused CWD into the starting folder fails the whole walk, unlike a refusal below it,
  // which is only skipped.
  EXPECT_EQ(h.Notes[h.IndexOf(ncExploreFailed)].ErrorMessage, "cannot enter remote folder /pub/file.bin");
  EXPECT_THAT(NamesOf(h.NewJobs), IsEmpty());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_THAT(TreeOf(temp.Path()), IsEmpty());
}

TEST(WorkerExplore, WithoutANameTheFolderItselfIsFetchedIntoTheTarget) {
  TRemoteTree tree;
  tree.AddDir("/", {FileLine("top.txt", 4), DirLine("pub")});
  tree.AddDir("/pub", {FileLine("inner.txt", 5)});
  TTempFolder target("drelm-explore");
  // With an empty name the remote folder "/" maps onto the target itself, so no folder is made for
  // it.
  TExploreRun run(tree, target.Path(), "/", "");
  ASSERT_TRUE(run.RunToEnd());
  TWorkerHarness& h = *run.H;
  ASSERT_EQ(h.Count(ncExploreDone), 1);
  ASSERT_THAT(NamesOf(h.NewJobs), ElementsAre("top.txt", "inner.txt"));
  const std::string top = target.Path().string() + "/";
  EXPECT_EQ(h.NewJobs[0]->LocalDir, top);
  EXPECT_EQ(h.NewJobs[0]->RemoteDir, "/");
  EXPECT_EQ(h.NewJobs[1]->LocalDir, top + "pub/");
  EXPECT_EQ(h.NewJobs[1]->RemoteDir, "/pub/");
  // Only "pub" appears because the target already existed; top.txt is announced but not
  // downloaded.
  EXPECT_THAT(TreeOf(target.Path()), ElementsAre("pub"));
}

TEST(WorkerExplore, AWalkGoesNoDeeperThanItsBoundAndSkipsFoldersThatLeadBack) {
  TRemoteTree tree;
  tree.AddDir("/t", {DirLine("a"), DirLine("loop"), FileLine("f0", 1)});
  tree.AddDir("/t/a", {DirLine("b"), FileLine("f1", 1)});
  tree.AddDir("/t/a/b", {DirLine("c"), FileLine("f2", 1)});
  tree.AddDir("/t/a/b/c", {FileLine("too deep", 1)});
  // /t/loop leads to /t; the walk is expected to notice this and skip it instead of walking /t
  // again.
  tree.LinkDir("/t/loop", "/t");  // the server's own link back to the start
  TTempFolder target("drelm-explore");
  TExploreRun run(tree, target.Path(), "/", "t",
                  [](TDrelm& worker) { worker.EditSettings().MostWalkDepth = 2; });
  // This run gets a longer time limit than the default of 5000 ms.
  ASSERT_TRUE(run.RunToEnd(10000));
  TWorkerHarness& h = *run.H;
  ASSERT_EQ(h.Count(ncExploreDone), 1);
  EXPECT_THAT(NamesOf(h.NewJobs), ElementsAre("f0", "f1", "f2"));
  const std::vector<std::string> log = h.Responses();
  EXPECT_THAT(log, Contains("SKIPPED: folder leads back to one above it: /t/loop"));
  EXPECT_THAT(log, Contains("SKIPPED: more than 2 folders deep: /t/a/b/c"));
  EXPECT_THAT(run.Server.CommandsOf(1), Not(Contains("CWD /t/a/b/c")));
  // Nothing is made for the folders left out.
  EXPECT_THAT(TreeOf(target.Path()), ElementsAre("t", "t/a", "t/a/b"));
}

TEST(WorkerExplore, ALinkThatLeadsNowhereIsNeverMadeIntoAFolder) {
  TTempFolder temp("drelm-explore");
  const fs::path target = temp / "target";
  const fs::path outside = temp / "outside";
  MakeFolder(target / "top");
  MakeFolder(outside);
  // A link in the target whose end does not exist yet: making the folder
  // through it would make one outside.
  fs::create_directory_symlink(outside / "made", target / "top" / "escape");
  TRemoteTree tree;
  tree.AddDir("/top", {DirLine("escape"), FileLine("ok", 1)});
  tree.AddDir("/top/escape", {FileLine("stolen", 9)});
  TExploreRun run(tree, target, "/", "top");
  ASSERT_TRUE(run.RunToEnd());
  TWorkerHarness& h = *run.H;
  EXPECT_EQ(h.Count(ncExploreDone), 1);
  EXPECT_THAT(NamesOf(h.NewJobs), ElementsAre("ok"));
  // The link's end, outside/made, is never created, so nothing at all appears in "outside".
  EXPECT_THAT(TreeOf(outside), IsEmpty());
  EXPECT_THAT(h.Responses(),
              Contains("SKIPPED: outside the target folder: " + (target / "top" / "escape").string() + "/"));
}

TEST(WorkerExplore, TheTotalOfHugeListingSizesStopsAtTheLargestNumber) {
  TRemoteTree tree;
  // Listing sizes go up to 10^18 each: ten of them pass the largest total.
  std::vector<std::string> lines;
  // One size is 10^18, so ten give 10^19. This is more than INT64_MAX, which is about 9.22 ×
  // 10^18.
  for (int i = 0; i < 10; ++i) lines.push_back(FileLine("f" + std::to_string(i), 1'000'000'000'000'000'000));
  tree.AddDir("/t", lines);
  TTempFolder target("drelm-explore");
  TExploreRun run(tree, target.Path(), "/", "t");
  ASSERT_TRUE(run.RunToEnd());
  ASSERT_EQ(run.H->Count(ncExploreDone), 1);
  ASSERT_EQ(run.H->NewJobs.size(), 10u);
  // Each job keeps its own size; only the running total is held at the largest number.
  EXPECT_EQ(run.H->NewJobs[9]->Size, 1'000'000'000'000'000'000);
  // The total stops at INT64_MAX instead of wrapping around to a negative number.
  EXPECT_EQ(run.Total, INT64_MAX);
}

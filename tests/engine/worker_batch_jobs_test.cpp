// The jobs that run a series of steps on the control connection, against the
// scripted server: command lists, viewing a remote file line by line, and the
// scan of the usual upload directories.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/engine/drelm_control_harness.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "transport/blocking_client_socket.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// What the owner saw of a view-file job: the phase and the line of each 1154.
using TViewNotes = std::vector<std::pair<std::int32_t, std::string>>;

// Holds one scripted server, serving the given tree after the standard log-on, and one worker
// harness aimed at it. Server is declared first because members are built in declaration order and
// the harness needs its host and port.
struct TRun {
  TScriptedFtpServer Server;
  TWorkerHarness Harness{Server.Host(), Server.Port()};

  // passive sets both UseProxy and Mode to pmPASV; false leaves Mode at pmNone, which the
  // view-file test expects to produce PORT instead of PASV.
  explicit TRun(const TRemoteTree& tree, bool passive = true) {
    Server.AddConnection(StandardLogOn().Serve(tree.Handler()));
    Server.Start();
    Harness.Info.UseProxy = passive;
    Harness.Info.Mode = passive ? pmPASV : pmNone;
  }
  // Only the commands of connection 1 after the log-on part, so expectations list just the job's
  // own commands.
  std::vector<std::string> Commands() const { return CommandsAfterLogOn(Server.CommandsOf(1)); }
  // Waits until the worker asks for work after its job (the job is over).
  bool RunJob() {
    Harness.Start();
    // The first ncNeedJob is the one answered with the given job; a second one, once all jobs are
    // given, means the worker is asking again after finishing.
    return Harness.RunUntil([&] { return Harness.AllJobsGiven() && Harness.Count(ncNeedJob) >= 2; });
  }
};

}  // namespace

// ---- command lists -------------------------------------------------------------

TEST(WorkerCommandList, CommandsAreCutAtEachSemicolonUntilAnEmptyOne) {
  // Each case pairs a list with the commands expected on the wire. Splitting stops at the first
  // empty piece, so "MKD a;;RMD a" sends only MKD a and ";MKD a" sends nothing, while a trailing
  // semicolon changes nothing.
  const struct {
    std::string List;
    std::vector<std::string> Sent;
  } cases[] = {
      {"MKD a;RMD a", {"MKD a", "RMD a"}},
      {"MKD a;RMD a;", {"MKD a", "RMD a"}},
      {"MKD a;;RMD a", {"MKD a"}},  // an empty command ends the list
      {"SITE CHMOD 644 x", {"SITE CHMOD 644 x"}},
      {"DELE gone;MKD b", {"DELE gone", "MKD b"}},  // replies are not judged
      {";MKD a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.List);
    TRemoteTree tree;
    // A 550 reply to DELE gone shows that a refused command does not stop the rest of the list.
    tree.SetReply("DELE gone", "550 gone: No such file");
    tree.SetReply("SITE CHMOD 644 x", "200 SITE CHMOD command successful");
    // A fresh tree and server per case, since each run adds a single scripted connection.
    TRun run(tree);
    run.Harness.GiveOnNeedJob(jkCustom, c.List);
    ASSERT_TRUE(run.RunJob());
    EXPECT_EQ(run.Commands(), c.Sent);
    ASSERT_EQ(run.Harness.Count(ncCustomDone), 1);
    // By the time ncCustomDone is raised the job has already been cleared to jkIdle.
    EXPECT_EQ(run.Harness.Notes[run.Harness.IndexOf(ncCustomDone)].JobKind, jkIdle);
    // Each command is announced (1133) and each reply reported (1130).
    const int done = run.Harness.IndexOf(ncCustomDone);
    int sent = 0, replies = 0;
    // Counting starts at ncLoggedOn so that the commands and replies of the log-on are left out.
    for (int i = run.Harness.IndexOf(ncLoggedOn); i < done; ++i) {
      sent += run.Harness.Notes[i].Code == ncCommandSent;
      replies += run.Harness.Notes[i].Code == ncResponse;
    }
    EXPECT_EQ(sent, static_cast<int>(c.Sent.size()));
    EXPECT_EQ(replies, static_cast<int>(c.Sent.size()));
  }
}

TEST(WorkerCommandList, TheControllersMakeDirIsAOneCommandListOnTheMainConnection) {
  TRemoteTree tree;
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TControlHarness h;
  h.Control.Hostname = server.Host();
  h.Control.Port = server.Port();
  h.Control.Connect();
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnLogin", main));
  // MakeDir is called only after OnLogin on the main thread, so the MKD goes out on the logged-on
  // connection and ends with OnCustomComplete, as a command list does.
  h.Control.MakeDir("new folder");
  ASSERT_TRUE(h.RunUntilEvent("OnCustomComplete", main));
  // The name keeps its space unquoted, and nothing but MKD follows the log-on.
  EXPECT_EQ(CommandsAfterLogOn(server.CommandsOf(1)), std::vector<std::string>{"MKD new folder"});
}

// ---- view file -----------------------------------------------------------------

TEST(WorkerViewFile, LinesComeOneByOneBetweenTheFirstAndTheLastPhase) {
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    TRemoteTree tree;
    // Lines end at CR LF or a lone LF: the double LF gives one empty line, and the text after the
    // last line end still arrives as a line.
    tree.AddFile("/pub/read me.txt", "first line\r\nsecond\n\nlast without end");
    TRun run(tree, passive);
    TViewNotes seen;
    // Records each ncViewFile with its phase; only phase 0 carries a line, read from the report's
    // LastResponse.
    run.Harness.React = [&](int code, TDrelm& worker, TFTPJob* job) {
      if (code == ncViewFile)
        seen.emplace_back(job->ViewPhase, job->ViewPhase == 0 ? worker.Report().LastResponse : "");
    };
    run.Harness.GiveOnNeedJob(jkViewFile, "read me.txt", "/pub/");
    ASSERT_TRUE(run.RunJob());
    EXPECT_THAT(seen, ElementsAre(Pair(1, ""), Pair(0, "first line"), Pair(0, "second"), Pair(0, ""),
                                  Pair(0, "last without end"), Pair(2, "")));
    // No TYPE: the type last set on the connection holds.
    const std::vector<std::string> commands = run.Commands();
    ASSERT_EQ(commands.size(), 2u);
    // PORT carries an address, so only the verb is compared.
    EXPECT_EQ(commands[0].substr(0, 4), passive ? "PASV" : "PORT");
    EXPECT_EQ(commands[1], "RETR /pub/read me.txt");
    const TWorkerHarness& h = run.Harness;
    // last ends as the index of the final ncViewFile note. The first such note still shows
    // jkViewFile, so the job is cleared only just before the closing phase 2.
    int last = -1;
    for (std::size_t i = 0; i < h.Notes.size(); ++i)
      if (h.Notes[i].Code == ncViewFile) last = static_cast<int>(i);
    EXPECT_EQ(h.Notes[last].JobKind, jkIdle);  // cleared at the end only
    EXPECT_EQ(h.Notes[h.IndexOf(ncViewFile)].JobKind, jkViewFile);
    EXPECT_EQ(h.States().back(), wsIdle);
  }
}

TEST(WorkerViewFile, ARefusedRetrievalRaisesNoEventAndLeavesTheWorkerIdle) {
  TRemoteTree tree;
  TRun run(tree);
  run.Harness.GiveOnNeedJob(jkViewFile, "missing.txt", "/pub/");
  // A NOOP job follows the view so the run has a clear end to wait for and shows the worker goes
  // on after the refusal.
  run.Harness.GiveOnNeedJob(jkCustom, "NOOP");
  run.Harness.Start();
  ASSERT_TRUE(run.Harness.RunUntilCode(ncCustomDone));
  // A refused RETR raises not even the opening phase 1.
  EXPECT_EQ(run.Harness.Count(ncViewFile), 0);
  EXPECT_EQ(run.Harness.Count(ncSocketError), 0);
  EXPECT_EQ(run.Commands(), (std::vector<std::string>{"PASV", "RETR /pub/missing.txt", "NOOP"}));
  EXPECT_FALSE(run.Harness.Worker().Ended());
}

TEST(WorkerViewFile, ALineBeyondTheCapEndsTheViewButNotTheConnection) {
  // A binary file without line ends: the viewer still hears the end (phase
  // 2), and the worker stays in step for its next job.
  TRemoteTree tree;
  // One line of kMaxLineLength + 10 bytes with no line end, longer than the socket's line cap.
  tree.AddFile("/pub/image.bin",
               std::string(drelm::transport::TBlockingClientSocket::kMaxLineLength + 10, 'x'));
  TRun run(tree);
  std::vector<std::int32_t> phases;
  run.Harness.React = [&](int code, TDrelm&, TFTPJob* job) {
    if (code == ncViewFile) phases.push_back(job->ViewPhase);
  };
  run.Harness.GiveOnNeedJob(jkViewFile, "image.bin", "/pub/");
  run.Harness.GiveOnNeedJob(jkCustom, "NOOP");
  run.Harness.Start();
  ASSERT_TRUE(run.Harness.RunUntilCode(ncCustomDone, 10000));
  // No phase 0 is seen: the overlong line is never delivered, yet phase 2 still closes the view.
  EXPECT_THAT(phases, ElementsAre(1, 2));
  // NOOP comes straight after RETR on the same connection, with no new log-on between them.
  EXPECT_EQ(run.Commands(), (std::vector<std::string>{"PASV", "RETR /pub/image.bin", "NOOP"}));
  EXPECT_FALSE(run.Harness.Worker().Ended());
}

// ---- scan ------------------------------------------------------------------------

TEST(WorkerScanIncoming, TheFirstUploadDirectoryThatOpensIsWalkedWithEverySubdirectory) {
  TRemoteTree tree;
  // Of these entries only readme.nfo is expected among the found names; the subdirectory is walked
  // but not reported, and plain is not reported.
  tree.AddDir("/pub/incoming", {DirLine("only sub"), FileLine("readme.nfo", 1), FileLine("plain", 1)});
  // Here the file with a doubled space and the subdirectory -=cool=- are both reported, x is not,
  // and the doubled space is kept in the name.
  tree.AddDir("/pub/incoming/only sub",
              {FileLine("Some  Release", 1), DirLine("-=cool=-"), FileLine("x", 1)});
  tree.AddDir("/pub/incoming/only sub/-=cool=-", {});
  // /tmp holds a name that must never be reported, since no further folder is tried once
  // /pub/incoming opens.
  tree.AddDir("/tmp", {FileLine("never.nfo", 1)});
  TRun run(tree);
  std::vector<std::string> found;
  run.Harness.React = [&](int code, TDrelm&, TFTPJob* job) {
    if (code == ncFoundFile) found.push_back(job->RemoteDir + job->FileName);
  };
  run.Harness.GiveOnNeedJob(jkScanIncoming);
  ASSERT_TRUE(run.RunJob());
  // CWD /incoming is refused because the tree has no such folder, /pub/incoming opens, and /tmp is
  // never tried. Each folder gets CWD, PWD, PASV and LIST, and TYPE A goes out once because the
  // connection stays in ASCII for the later listings.
  EXPECT_EQ(run.Commands(),
            (std::vector<std::string>{"CWD /incoming", "CWD /pub/incoming", "PWD", "PASV", "TYPE A", "LIST",
                                      "CWD /pub/incoming/only sub", "PWD", "PASV", "LIST",
                                      "CWD /pub/incoming/only sub/-=cool=-", "PWD", "PASV", "LIST"}));
  // Names are RemoteDir plus FileName, in the order the walk reports them.
  EXPECT_THAT(found, ElementsAre("/pub/incoming/readme.nfo", "/pub/incoming/only sub/Some  Release",
                                 "/pub/incoming/only sub/-=cool=-"));
  // No notification marks the end.
  EXPECT_EQ(run.Harness.Count(ncExploreFailed), 0);
  EXPECT_EQ(run.Harness.Count(ncExploreDone), 0);
}

TEST(WorkerScanIncoming, NothingIsListedWhenNoUploadDirectoryOpens) {
  TRemoteTree tree;
  TRun run(tree);
  run.Harness.GiveOnNeedJob(jkScanIncoming);
  ASSERT_TRUE(run.RunJob());
  // Each candidate is tried with CWD only, in this order; when all are refused nothing else is
  // sent.
  EXPECT_EQ(run.Commands(), (std::vector<std::string>{"CWD /incoming", "CWD /pub/incoming", "CWD /tmp"}));
  // No failure note either, and the worker keeps its connection: an empty scan ends like a
  // finished one.
  EXPECT_EQ(run.Harness.Count(ncExploreFailed), 0);
  EXPECT_EQ(run.Harness.Count(ncFoundFile), 0);
  EXPECT_FALSE(run.Harness.Worker().Ended());
}

// Tree deletion against the scripted server: files where they lie, then the
// directories deepest first, and back to the start; refusals stop it, and
// names that would reach outside the tree are never touched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// The commands that visit one directory in passive mode. Only the first
// listing on a connection sets the ASCII type; it holds for the rest.
std::vector<std::string> Visit(const std::string& path, bool firstListing = false) {
  // The ASCII type is wanted only before the first LIST of a connection, so later visits leave
  // TYPE A out.
  std::vector<std::string> commands = {"CWD " + path, "PWD", "PASV"};
  if (firstListing) commands.push_back("TYPE A");
  commands.push_back("LIST");
  return commands;
}

// Flattens the groups in order into one command list, so the expected sequences can be written as
// visits and steps.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The tree of most tests, below the logon's directory /home/ftp.
void AddTree(TRemoteTree& tree) {
  // The log-on starts in /home/ftp, where the deletion must return at the end. The tree under /pub
  // has three levels, an empty folder and the link ln, which is deleted like a file and not
  // entered.
  tree.StartIn("/home/ftp");
  tree.AddDir("/home/ftp", {});
  tree.AddDir("/pub/tree", {FileLine("a", 1), DirLine("s1"), LinkLine("ln", "a"), DirLine("s2")});
  tree.AddDir("/pub/tree/s1", {FileLine("b", 1), DirLine("deep")});
  tree.AddDir("/pub/tree/s1/deep", {FileLine("c", 1)});
  tree.AddDir("/pub/tree/s2", {});
}

// Holds a scripted server with one connection: a standard log-on, after which the tree's handler
// answers every command. The harness is created only after the server starts, because it needs the
// server's host and port.
struct TDeleteRun {
  TScriptedFtpServer Server;
  std::unique_ptr<TWorkerHarness> Harness;

  TDeleteRun(const TRemoteTree& tree, const std::string& name) {
    Server.AddConnection(StandardLogOn().Serve(tree.Handler()));
    Server.Start();
    Harness = std::make_unique<TWorkerHarness>(Server.Host(), Server.Port());
    // With UseProxy and pmPASV the transfers run in passive mode, which is why Visit expects PASV.
    Harness->Info.UseProxy = true;
    Harness->Info.Mode = pmPASV;
    Harness->GiveOnNeedJob(jkRecDelete, name, "/pub/");
    Harness->Start();
  }
  // Stops at the first note that the deletion succeeded or failed, whichever comes.
  bool RunToEnd() {
    return Harness->RunUntil(
        [&] { return Harness->Count(ncRecDeleteDone) + Harness->Count(ncRecDeleteFailed) > 0; });
  }
  // Only the first connection is read, so any reconnect would not show up in these lists.
  std::vector<std::string> Commands() const { return CommandsAfterLogOn(Server.CommandsOf(1)); }
};

}  // namespace

// Files and links go in each folder as it is listed, and folders are visited level by level:
// /pub/tree, then s1 and s2, then s1/deep. RMD runs exactly in reverse visiting order (deep, s2,
// s1, tree) with absolute paths, so each folder is empty before it is removed. Then the worker
// returns to /home/ftp/.
TEST(WorkerTreeDelete, FilesGoWhereTheyLieThenDirectoriesDeepestFirstThenBackToTheStart) {
  TRemoteTree tree;
  AddTree(tree);
  TDeleteRun run(tree, "tree");
  ASSERT_TRUE(run.RunToEnd());
  TWorkerHarness& h = *run.Harness;
  // If the deletion failed instead, the failure's message is printed with the assertion.
  ASSERT_EQ(h.Count(ncRecDeleteDone), 1) << h.Notes[h.IndexOf(ncRecDeleteFailed)].ErrorMessage;
  EXPECT_EQ(run.Commands(),
            Joined({{"PWD"},
                    Visit("/pub/tree", true),
                    {"DELE a", "DELE ln"},
                    Visit("/pub/tree/s1"),
                    {"DELE b"},
                    Visit("/pub/tree/s2"),
                    Visit("/pub/tree/s1/deep"),
                    {"DELE c"},
                    {"RMD /pub/tree/s1/deep/", "RMD /pub/tree/s2/", "RMD /pub/tree/s1/", "RMD /pub/tree/"},
                    {"CWD /home/ftp/", "PWD"}}));
  // By the time of the done note, the job kind is back to jkIdle.
  EXPECT_EQ(h.Notes[h.IndexOf(ncRecDeleteDone)].JobKind, jkIdle);
  EXPECT_EQ(h.Worker().Report().CurrentDir, "/home/ftp/");
}

// A refusal ends the deletion right at the refused command: no later command follows, not even the
// return to the starting folder. The error is "forbidden" in both cases.
TEST(WorkerTreeDelete, ARefusalStopsTheDeletionWithForbidden) {
  const struct {
    const char* Case;
    std::function<void(TRemoteTree&)> Setup;
    std::vector<std::string> LastCommands;  // the commands the deletion ends with
  } cases[] = {
      {"DELE refused",
       [](TRemoteTree& t) { t.SetReply("DELE b", "550 Permission denied"); },
       {"LIST", "DELE b"}},
      // A directory that cannot be entered is neither emptied nor removed,
      // so its parent cannot be removed either.
      {"directory not entered",
       [](TRemoteTree& t) {
         // s2 is neither listed nor removed, so deep, s1 and then the tree are removed. The tree's
         // RMD fails because s2 is still inside it.
         t.RefuseCwd("/pub/tree/s2");
         t.SetReply("RMD /pub/tree/", "550 Directory not empty");
       },
       {"RMD /pub/tree/s1/deep/", "RMD /pub/tree/s1/", "RMD /pub/tree/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TRemoteTree tree;
    AddTree(tree);
    c.Setup(tree);
    TDeleteRun run(tree, "tree");
    ASSERT_TRUE(run.RunToEnd());
    TWorkerHarness& h = *run.Harness;
    ASSERT_EQ(h.Count(ncRecDeleteFailed), 1);
    const TNote& failed = h.Notes[h.IndexOf(ncRecDeleteFailed)];
    EXPECT_EQ(failed.ErrorMessage, "forbidden");
    EXPECT_EQ(failed.JobKind, jkIdle);
    const std::vector<std::string> commands = run.Commands();
    // The check guarantees there are enough commands to take the last LastCommands.size() of them
    // below.
    ASSERT_GE(commands.size(), c.LastCommands.size());
    EXPECT_EQ(std::vector<std::string>(commands.end() - static_cast<std::ptrdiff_t>(c.LastCommands.size()),
                                       commands.end()),
              c.LastCommands);
    EXPECT_THAT(commands, Contains("DELE a"));  // what was deleted stays deleted
    // The job failed, but the worker has not ended and can take more jobs.
    EXPECT_FALSE(h.Worker().Ended());           // a refusal is no failure of the worker
  }
}

// A name containing ".." as a path part is skipped with a logged line and never reaches a command.
// That holds for a folder, a file or a link, and "up/../y" counts too. Only "ok" is deleted, and
// the tree's RMD still succeeds.
TEST(WorkerTreeDelete, NamesThatWouldReachOutsideTheTreeAreNeverTouched) {
  TRemoteTree tree;
  tree.StartIn("/home/ftp");
  tree.AddDir("/home/ftp", {});
  tree.AddDir("/pub/tree",
              {DirLine("../../etc"), FileLine("../x", 1), LinkLine("up/../y", "z"), FileLine("ok", 1)});
  TDeleteRun run(tree, "tree");
  ASSERT_TRUE(run.RunToEnd());
  TWorkerHarness& h = *run.Harness;
  EXPECT_EQ(h.Count(ncRecDeleteDone), 1);
  EXPECT_EQ(
      run.Commands(),
      Joined({{"PWD"}, Visit("/pub/tree", true), {"DELE ok", "RMD /pub/tree/", "CWD /home/ftp/", "PWD"}}));
  const std::vector<std::string> log = h.Responses();
  for (const char* name : {"../../etc", "../x", "up/../y"})
    EXPECT_THAT(log, Contains(std::string("SKIPPED: unsafe name: ") + name));
}

// The name is rejected before any command is sent, so the connection shows nothing after the
// log-on. "a/b" is refused as well, because the starting name must be one plain name.
TEST(WorkerTreeDelete, AStartingNameThatIsNoPlainNameDeletesNothing) {
  // "" or "." would delete the directory the tree lies in, ".." its parent.
  for (const std::string name : {"", ".", "..", "a/b"}) {
    SCOPED_TRACE(name);
    TRemoteTree tree;
    AddTree(tree);
    TDeleteRun run(tree, name);
    ASSERT_TRUE(run.RunToEnd());
    EXPECT_EQ(run.Harness->Count(ncRecDeleteFailed), 1);
    EXPECT_EQ(run.Harness->Notes[run.Harness->IndexOf(ncRecDeleteFailed)].ErrorMessage,
              "unsafe file name: " + name);
    EXPECT_THAT(run.Commands(), IsEmpty());
  }
}

// "again" leads back to /pub/tree itself. It is skipped with a logged line, so the tree is listed
// once and "a" is deleted once instead of looping.
TEST(WorkerTreeDelete, AFolderThatLeadsBackToOneAboveItIsNotWalkedAgain) {
  TRemoteTree tree;
  tree.StartIn("/home/ftp");
  tree.AddDir("/home/ftp", {});
  tree.AddDir("/pub/tree", {FileLine("a", 1), DirLine("again")});
  tree.LinkDir("/pub/tree/again", "/pub/tree");
  TDeleteRun run(tree, "tree");
  ASSERT_TRUE(run.RunToEnd());
  const std::vector<std::string> commands = run.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "DELE a"), 1);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "LIST"), 1);
  EXPECT_THAT(run.Harness->Responses(),
              Contains("SKIPPED: folder leads back to one above it: /pub/tree/again"));
}

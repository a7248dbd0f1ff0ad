// How drelmftp-cli tells a file from a folder on a server that refuses
// things: the look-up itself over a main connection (in this process), and
// get -r and ls run as programs, against a scripted server holding a small
// tree with folders that cannot be entered or listed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/cli_options.h"
#include "cli/main_connection.h"
#include "cli/path_lookup.h"
#include "cli/server_path_lookups.h"
#include "cli/signal_watch.h"
#include "engine/url_data.h"
#include "tests/cli/cli_process.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm;
using namespace drelm::cli;
using namespace drelm::testing;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Anybody may log on; the tree answers everything else. SIZE is refused, as
// some servers do, so that a download asks nothing but RETR.
TCommandHandler LogOnThen(TCommandHandler tree) {
  return [tree](TFtpSession& s, const std::string& command) {
    if (command.starts_with("USER ")) {
      s.Reply("331 Password please");
    } else if (command.starts_with("PASS ")) {
      s.Reply("230 Logged on");
    } else if (command.starts_with("REST ")) {
      s.Reply("350 Restarting");
    } else if (command == "SYST") {
      s.Reply("215 UNIX Type: L8");
    } else if (command.starts_with("SIZE ")) {
      s.Reply("550 Not here");
    } else {
      return tree(s, command);
    }
    return true;
  };
}

// /pub holds a file, a link, a folder that opens and one that does not;
// /locked cannot be entered, /unlisted cannot be listed.
TRemoteTree SmallTree() {
  TRemoteTree tree;
  tree.AddDir("/", {DirLine("pub"), DirLine("locked"), DirLine("unlisted")});
  tree.AddDir("/pub", {FileLine("f.bin", 3), LinkLine("l.bin", "f.bin"), DirLine("open"), DirLine("shut")});
  tree.AddDir("/pub/open", {FileLine("inside.txt", 6)});
  tree.AddDir("/pub/shut", {});
  tree.RefuseCwd("/pub/shut");
  tree.AddDir("/locked", {FileLine("f.bin", 6)});
  tree.RefuseCwd("/locked");
  tree.AddDir("/unlisted", {FileLine("f.bin", 8)});
  tree.RefuseList("/unlisted");
  tree.AddFile("/locked/f.bin", "locked");
  tree.AddFile("/pub/open/inside.txt", "inside");
  return tree;
}

class RemotePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    server.SetFallbackConnection(TFtpScript().Reply("220 Ready").Serve(LogOnThen(tree.Handler())));
    server.Start();
    options.Timeout = 3;
    options.LogonAttempts = 1;
    options.RetryDelay = 0;
  }
  std::string Url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(server.Port()) + path;
  }

  TRemoteTree tree = SmallTree();
  TScriptedFtpServer server;
  TCliOptions options;
};

TEST_F(RemotePaths, TheFolderAboveTellsWhatCannotBeEntered) {
  TSignalWatch signals;
  engine::TURLData url;
  ASSERT_TRUE(engine::ParseURL(Url("/"), url));
  TMainConnection connection(url, options, signals, stderr);
  ASSERT_EQ(connection.LogOn(), TStepEnd::Done) << connection.Problem();
  const struct {
    const char* parent;
    const char* name;
    TPathKind kind;
  } cases[] = {
      {"/", "pub", TPathKind::Folder},
      {"/pub/", "open", TPathKind::Folder},
      {"/pub/", "f.bin", TPathKind::File},
      {"/pub/", "l.bin", TPathKind::File},  // a link the server would not enter
      {"/pub/", "shut", TPathKind::ClosedFolder},
      {"/pub/", "none", TPathKind::Missing},
      {"/locked/", "f.bin", TPathKind::Unknown},    // the folder above refuses entry
      {"/unlisted/", "f.bin", TPathKind::Unknown},  // the folder above refuses its listing
  };
  for (const auto& c : cases) {
    const TPathLookup found = LookUpPath(connection, c.parent, c.name);
    EXPECT_EQ(found.End, TStepEnd::Done) << c.parent << c.name << ": " << found.Problem;
    EXPECT_EQ(found.Kind, c.kind) << c.parent << c.name;
    if (c.kind != TPathKind::Folder) {
      EXPECT_THAT(found.Problem, HasSubstr("550 ")) << c.parent << c.name;
    }
  }
  const TPathLookup file = LookUpPath(connection, "/pub/", "f.bin");
  EXPECT_EQ(file.Entry.Name, "f.bin");
  EXPECT_EQ(file.Entry.Size, 3);
  // A look-up that ends in a folder leaves the connection in it.
  std::vector<engine::TDirListEntry> entries;
  ASSERT_EQ(LookUpPath(connection, "/pub/", "open").Kind, TPathKind::Folder);
  ASSERT_EQ(connection.List(entries), TStepEnd::Done);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "inside.txt");
}

TEST_F(RemotePaths, ALostConnectionEndsEveryLaterStep) {
  tree.SetAction("CWD /pub/drop", [](TFtpSession& s) { s.CloseControl(); });
  TSignalWatch signals;
  engine::TURLData url;
  ASSERT_TRUE(engine::ParseURL(Url("/"), url));
  TMainConnection connection(url, options, signals, stderr);
  ASSERT_EQ(connection.LogOn(), TStepEnd::Done) << connection.Problem();
  const TPathLookup dropped = LookUpPath(connection, "/pub/", "drop");
  EXPECT_EQ(dropped.End, TStepEnd::Lost);
  // Told at once by the step itself, not found out by a later keep-alive.
  EXPECT_THAT(dropped.Problem, HasSubstr("connection closed"));
  EXPECT_EQ(LookUpPath(connection, "/pub/", "f.bin").End, TStepEnd::Lost);
  std::vector<engine::TDirListEntry> entries;
  EXPECT_EQ(connection.List(entries), TStepEnd::Lost);
}

TEST_F(RemotePaths, ARefusedLogOnIsLostWithItsReason) {
  TScriptedFtpServer refusing;
  refusing.SetFallbackConnection(
      TFtpScript()
          .Reply("220 Ready")
          .ServeReplies([](const std::string& command) -> std::optional<std::string> {
            if (command.starts_with("USER ")) return "331 Password please";
            if (command.starts_with("PASS ")) return "530 Login incorrect";
            return std::nullopt;
          }));
  refusing.Start();
  TSignalWatch signals;
  engine::TURLData url;
  ASSERT_TRUE(engine::ParseURL("ftp://u:wrong@127.0.0.1:" + std::to_string(refusing.Port()) + "/", url));
  TMainConnection connection(url, options, signals, stderr);
  EXPECT_EQ(connection.LogOn(), TStepEnd::Lost);
  EXPECT_THAT(connection.Problem(), HasSubstr("all log-on attempts failed for 127.0.0.1"));
  EXPECT_EQ(connection.ChangeDir("/"), TStepEnd::Lost);
  EXPECT_THAT(connection.Problem(), HasSubstr("all log-on attempts failed"));
}

TEST_F(RemotePaths, LookUpsShareOneConnectionPerAccountAndKnowTheLogOnFolder) {
  tree.StartIn("/pub");
  TSignalWatch signals;
  TServerPathLookups lookups(options, signals, stderr);
  engine::TURLData folderUrl;
  engine::TURLData bare;
  engine::TURLData otherUser;
  ASSERT_TRUE(engine::ParseURL(Url("/pub/open"), folderUrl));
  ASSERT_TRUE(engine::ParseURL(Url(""), bare));
  ASSERT_TRUE(
      engine::ParseURL("ftp://u:p@127.0.0.1:" + std::to_string(server.Port()) + "/pub/f.bin", otherUser));
  EXPECT_EQ(lookups.LookUp(folderUrl).Kind, TPathKind::Folder);  // the connection is in /pub/open now
  std::string folder;
  std::string problem;
  // Told by the log-on, whatever the connection did since.
  EXPECT_EQ(lookups.LogOnFolder(bare, folder, problem), TStepEnd::Done) << problem;
  EXPECT_EQ(folder, "/pub/");
  EXPECT_EQ(server.ConnectionCount(), 1u);
  EXPECT_EQ(lookups.LookUp(otherUser).Kind, TPathKind::File);
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

// ---- the program -------------------------------------------------------------------------

TEST_F(RemotePaths, GetRecursiveOfAFileTheServerWillNotDescribeDownloadsIt) {
  TTempFolder work;
  const TCliResult result =
      RunCli({"get", "-r", Url("/locked/f.bin"), "-o", (work / "down").string()}, work.Path());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_EQ(ReadFile(work / "down" / "f.bin"), "locked");
  EXPECT_THAT(result.Err, HasSubstr("1 file, 6 bytes, 0 failures"));
}

TEST_F(RemotePaths, GetRecursiveOfAFolderThatCannotBeEnteredFailsAndMakesNothing) {
  TTempFolder work;
  const TCliResult result =
      RunCli({"get", "-r", Url("/pub/shut"), "-o", (work / "down").string()}, work.Path());
  EXPECT_EQ(result.Status, 1) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("failed: 127.0.0.1:/pub/shut: the folder cannot be entered: 550 "));
  EXPECT_THAT(result.Err, HasSubstr("0 files, 0 bytes, 1 failure"));
  EXPECT_FALSE(fs::exists(work / "down"));
}

// Ctrl-C while a server is asked about a path: nothing has been queued, so
// nothing is saved, and the program ends at once.
TEST_F(RemotePaths, AStopSignalWhileLookingUpEndsTheProgram) {
  tree.SetAction("CWD /pub/slow", [](TFtpSession&) {});  // never answered
  TTempFolder work;
  TCliProcess cli({"get", "-r", Url("/pub/slow"), "-o", (work / "down").string(), "--timeout", "60"},
                  work.Path());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const auto asked = [&] {
    const std::vector<std::string> commands = server.Commands();
    return std::find(commands.begin(), commands.end(), "CWD /pub/slow") != commands.end();
  };
  while (std::chrono::steady_clock::now() < deadline && !asked())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(asked());
  cli.Signal(SIGINT);
  const TCliResult result = cli.Wait(TMillis(20000));
  EXPECT_EQ(result.Status, 130) << result.All();
  EXPECT_THAT(result.Err, HasSubstr("interrupted before any transfer began"));
  EXPECT_FALSE(fs::exists(work / "interrupted.lfq"));
  EXPECT_FALSE(fs::exists(work / "down"));
}

TEST_F(RemotePaths, ListingALinkShowsItsOwnEntry) {
  TTempFolder work;
  const TCliResult result = RunCli({"ls", Url("/pub/l.bin")}, work.Path());
  ASSERT_EQ(result.Status, 0) << result.All();
  EXPECT_THAT(result.Out, ::testing::MatchesRegex("link\t8\t2020-01-02T[0-9:]+\tl\\.bin\n"));
}

}  // namespace

// A carriage return or line feed inside a name would end the command that
// carries it and start one the user never asked for. Whatever way such a
// name reaches the worker (a job, the log-on fields, a reply the server
// sent), the server never sees the second command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ftp_job.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Whether any command the server received holds the injected verb as a
// line of its own.
bool ServerSawInjected(const TScriptedFtpServer& server) {
  for (const std::string& command : server.Commands())
    if (command.starts_with("DELE") || command.starts_with("RMD")) return true;
  return false;
}

}  // namespace

TEST(WorkerCommandInjection, AJobWhoseNamesHoldALineBreakFailsBeforeAnythingIsSent) {
  const struct {
    const char* name;
    std::uint8_t kind;
    std::string remoteDir;
    std::string fileName;
    int failure;  // 0: the kind reports no failure of its own
  } cases[] = {
      {"download, CR LF in the file name", jkDownload, "/pub/", "a\r\nDELE b", ncDownloadFailed},
      {"download, LF in the folder", jkDownload, "/pub\nDELE b/", "a", ncDownloadFailed},
      {"upload, CR in the file name", jkUpload, "/in/", "a\rDELE b", ncUploadFailed},
      {"change folder", jkChangeDir, "", "x\r\nDELE b", ncDirChangeRefused},
      {"list", jkList, "/pub\r\nDELE b/", "", ncDirListFailed},
      {"explore", jkExplore, "/pub/", "d\r\nRMD x", ncExploreFailed},
      {"tree delete", jkRecDelete, "/pub/", "d\nDELE b", ncRecDeleteFailed},
      {"command list", jkCustom, "", "NOOP\r\nDELE b", 0},
      {"view a file", jkViewFile, "/pub/", "a\r\nDELE b", 0},
      {"zero byte in a download name", jkDownload, "/pub/", std::string("a\0b", 3), ncDownloadFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRemoteTree tree;
    TScriptedFtpServer server;
    server.AddConnection(StandardLogOn().Serve(tree.Handler()));
    server.Start();
    TTempFolder local("drelm-injection");
    TWorkerHarness h(server.Host(), server.Port());
    TFTPJob job;
    job.Kind = c.kind;
    job.RemoteDir = c.remoteDir;
    job.FileName = c.fileName;
    job.LocalDir = local.Path().string() + "/";
    h.GiveOnNeedJob(job);
    TFTPJob after;  // the worker goes on with the next job
    after.Kind = jkCustom;
    after.FileName = "NOOP";
    h.GiveOnNeedJob(after);
    h.Start();
    ASSERT_TRUE(h.RunUntilCode(ncCustomDone));
    EXPECT_THAT(CommandsAfterLogOn(server.CommandsOf(1)), testing::ElementsAre("NOOP"));
    EXPECT_FALSE(ServerSawInjected(server));
    EXPECT_THAT(h.Responses(), Contains("job refused: a name holds a line break or a zero byte"));
    if (c.failure != 0) {
      const int failed = h.IndexOf(c.failure);
      ASSERT_GE(failed, 0);
      EXPECT_EQ(h.Notes[failed].ErrorMessage, "job refused: a name holds a line break or a zero byte");
      EXPECT_EQ(h.Notes[failed].JobKind, jkIdle);
    }
  }
}

TEST(WorkerCommandInjection, LogOnFieldsWithALineBreakEndTheWorkerBeforeItConnects) {
  const struct {
    const char* name;
    void (*spoil)(TFTPServerInfo&);
  } cases[] = {
      {"password", [](TFTPServerInfo& info) { info.Password = "pw\r\nDELE x"; }},
      {"user", [](TFTPServerInfo& info) { info.Username = "u\nDELE x"; }},
      {"host", [](TFTPServerInfo& info) { info.Hostname += "\r\nDELE x"; }},
      {"proxy", [](TFTPServerInfo& info) { info.ProxyServer = "127.0.0.1:21:u:p\rDELE x"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedFtpServer server;
    server.AddConnection(StandardLogOn().StaySilent());
    server.Start();
    TWorkerHarness h(server.Host(), server.Port());
    c.spoil(h.Info);
    h.Start();
    ASSERT_TRUE(h.RunUntilEnded());
    const int abend = h.IndexOf(ncAbend);
    ASSERT_GE(abend, 0);
    EXPECT_EQ(h.Notes[abend].ErrorMessage,
              "log-on refused: a log-on field or name holds a line break or a zero byte");
    EXPECT_EQ(h.Count(ncConnecting), 0);
    EXPECT_EQ(server.ConnectionCount(), 0u);
  }
}

TEST(WorkerCommandInjection, AnHttpJobWithALineBreakInItsNameSendsNoRequest) {
  TScriptedFtpServer server;  // stands for the web server: it must see nothing
  server.AddConnection(TFtpScript().StaySilent());
  server.Start();
  TTempFolder local("drelm-injection");
  TWorkerHarness h(server.Host(), server.Port());
  h.BeforeStart = [&](TDrelm& worker) {
    worker.Job.Kind = jkDownload;
    worker.Job.Flags = jfHTTP;
    worker.Job.RemoteDir = "/";
    worker.Job.FileName = "a HTTP/1.0\r\nHost: elsewhere\r\n\r\nGET /b";
    worker.Job.LocalDir = local.Path().string() + "/";
  };
  h.Start();
  ASSERT_TRUE(h.RunUntilEnded());
  ASSERT_GE(h.IndexOf(ncAbend), 0);
  EXPECT_THAT(h.Notes[h.IndexOf(ncAbend)].ErrorMessage, HasSubstr("holds a line break"));
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(WorkerCommandInjection, SendCommandRefusesALineBreakThatCameFromTheServer) {
  // The server names its folder with a carriage return in the PWD reply;
  // the walk builds the path of the sub-folder from it. Nothing checks that
  // path on its way but the command itself.
  TRemoteTree tree;
  tree.AddDir("/t", {DirLine("sub"), FileLine("f", 1)});
  tree.AddDir("/t/sub", {FileLine("g", 1)});
  tree.SetReply("PWD", "257 \"/t\rDELE victim\" is the current directory");
  TScriptedFtpServer server;
  server.AddConnection(LogOnAfterGreeting(TFtpScript().Reply("220 Ready")).Serve(tree.Handler()));
  server.Start();
  TTempFolder target("drelm-injection");
  TWorkerHarness h(server.Host(), server.Port());
  h.Info.UseProxy = true;
  h.Info.Mode = pmPASV;
  TFTPJob explore;
  explore.Kind = jkExplore;
  explore.RemoteDir = "/";
  explore.FileName = "t";
  explore.LocalDir = target.Path().string() + "/";
  h.GiveOnNeedJob(explore);
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncExploreDone) + h.Count(ncExploreFailed) > 0; }));
  EXPECT_FALSE(ServerSawInjected(server));
  EXPECT_THAT(server.Commands(), Not(Contains(HasSubstr("victim"))));
  // The refused command is reported where the walk reports failures.
  bool refusalSeen = false;
  for (const TNote& note : h.Notes)
    refusalSeen |= note.ErrorMessage == "command refused: the command holds a line break or a zero byte";
  EXPECT_TRUE(refusalSeen);
  EXPECT_THAT(h.SentCommands(), Not(Contains(HasSubstr("victim"))));
}

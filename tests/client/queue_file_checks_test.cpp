// What the queue file reader checks as records enter: names and log-on
// fields that would break an FTP command line, and numbers outside the
// ranges the program allows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "client/queue_file.h"
#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "tests/client/memory_file_server.h"
#include "tests/client/queue_file_bytes.h"
#include "tests/client/queue_harness.h"
#include "tests/support/temp_folder.h"

using namespace drelm;
using namespace drelm::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const std::string kBreaks[] = {"\r", "\n", std::string(1, '\0')};

TServerRecord Server(const std::string& host) {
  // Passive data connections: the mode is in force with UseProxy.
  return {"", host, "anonymous", "guest@example.com", engine::pmPASV, "", 1, 5, 60, 30, 21, 3};
}

TJobRecord Job(const std::string& name) {
  return {"/home/user/in/", "/pub/", name, 10, 1, 3, 0, engine::jfBinary, engine::jkDownload, 46000.5};
}

// A controller with its queue; processing stays off, so nothing starts.
struct TLoaded {
  engine::TDrelmControl Control;
  client::TTransferQueue Queue{Control};
  std::vector<std::string> Reports;

  int Load(const std::string& file) {
    return client::LoadQueueFile(file, Control, Queue, engine::pmNone,
                                 [this](const std::string& line) { Reports.push_back(line); });
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < Queue.Count(); ++i)
      rows.push_back(Queue.Job(i).ServerInfo()->Hostname + ":" + Queue.Job(i).FileName);
    return rows;
  }
};

// ---- names and log-on fields ------------------------------------------------------------

struct TFieldCase {
  const char* Field;
  void (*Spoil)(TServerRecord&, TJobRecord&, const std::string& bad);
  bool InServer;
};

const TFieldCase kFieldCases[] = {
    {"address", [](TServerRecord& s, TJobRecord&, const std::string& b) { s.address = "127.0.0.1" + b; },
     true},
    {"host name", [](TServerRecord& s, TJobRecord&, const std::string& b) { s.hostname += b + "DELE x"; },
     true},
    {"user name", [](TServerRecord& s, TJobRecord&, const std::string& b) { s.username += b + "DELE x"; },
     true},
    {"password", [](TServerRecord& s, TJobRecord&, const std::string& b) { s.password += b + "DELE x"; },
     true},
    {"proxy server",
     [](TServerRecord& s, TJobRecord&, const std::string& b) { s.proxyServer = "px:21:u:p" + b; }, true},
    {"local folder", [](TServerRecord&, TJobRecord& j, const std::string& b) { j.localDir += b; }, false},
    {"remote folder",
     [](TServerRecord&, TJobRecord& j, const std::string& b) { j.remoteDir += b + "RMD x/"; }, false},
    {"file name", [](TServerRecord&, TJobRecord& j, const std::string& b) { j.fileName += b + "DELE x"; },
     false},
};

// Good records around one spoilt record: what came before stays, the
// spoilt record is skipped and reported, and reading goes on after it. A
// spoilt account takes its own jobs along, not the next account's.
TEST(QueueFileChecks, ALineBreakOrNulInAnyFieldSkipsItsRecordAndTheRestIsRead) {
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  for (const TFieldCase& c : kFieldCases) {
    for (const std::string& bad : kBreaks) {
      SCOPED_TRACE(std::string(c.Field) + " with " + ::testing::PrintToString(bad));
      TServerRecord spoiltServer = Server("b.example");
      TJobRecord spoiltJob = Job("spoilt.bin");
      c.Spoil(spoiltServer, spoiltJob, bad);
      TQueueFileBytes bytes;
      bytes.Server(Server("a.example"));  // record 1
      bytes.Job(Job("before.bin"));       // record 2
      if (c.InServer) {
        bytes.Server(spoiltServer);               // record 3
        bytes.Job(Job("of-spoilt-account.bin"));  // record 4
      } else {
        bytes.Job(spoiltJob);         // record 3
        bytes.Job(Job("after.bin"));  // record 4
      }
      bytes.Server(Server("c.example"));   // record 5
      bytes.Job(Job("next-account.bin"));  // record 6
      WriteFile(file, bytes.Text());

      TLoaded loaded;
      const int count = loaded.Load(file);
      if (c.InServer) {
        EXPECT_THAT(loaded.Rows(), ElementsAre("a.example:before.bin", "c.example:next-account.bin"));
        EXPECT_THAT(
            loaded.Reports,
            ElementsAre("Queue file record 3: a server account whose " + std::string(c.Field) +
                        " holds a line break or NUL character was skipped with the jobs that follow it"));
        EXPECT_EQ(loaded.Control.ServerInfoCount(), 2);
      } else {
        EXPECT_THAT(loaded.Rows(),
                    ElementsAre("a.example:before.bin", "a.example:after.bin", "c.example:next-account.bin"));
        EXPECT_THAT(loaded.Reports, ElementsAre("Queue file record 3: a job whose " + std::string(c.Field) +
                                                " holds a line break or NUL character was skipped"));
      }
      EXPECT_EQ(count, loaded.Queue.Count());
    }
  }
}

// The whole way: a queue file whose records carry a second command in a
// name or a log-on field is loaded and run against the scripted server. The
// sound job is fetched; the server never sees the smuggled command, nor a
// log-on with a spoilt account.
TEST(QueueFileChecks, ACommandSmuggledThroughAQueueFileNeverReachesTheServer) {
  auto files = std::make_shared<TMemoryFiles>();
  files->Put("/pub/good.bin", "good data");
  files->Put("/pub/precious", "keep me");
  TScriptedFtpServer server;
  server.SetFallbackConnection(MemoryFileScript(files));
  server.Start();
  TTempFolder local;

  TServerRecord sound = Server("127.0.0.1");
  sound.port = server.Port();
  TQueueFileBytes bytes;
  bytes.Server(sound);
  TJobRecord good = Job("good.bin");
  good.localDir = local.Path().string() + "/";
  bytes.Job(good);
  const std::string smuggledNames[] = {"x\r\nDELE /pub/precious", "x\nDELE /pub/precious",
                                       "x\rDELE /pub/precious", std::string("x\0DELE /pub/precious", 20)};
  for (const std::string& smuggled : smuggledNames) {
    TJobRecord byName = good;
    byName.fileName = smuggled;
    bytes.Job(byName);
    TJobRecord byFolder = good;
    byFolder.remoteDir = "/pub/" + smuggled + "/";
    bytes.Job(byFolder);
  }
  for (const char* smuggled : {"anonymous\r\nDELE /pub/precious", "anonymous\nDELE /pub/precious"}) {
    TServerRecord byUser = sound;
    byUser.username = smuggled;
    bytes.Server(byUser);
    bytes.Job(good);
    TServerRecord byPassword = sound;
    byPassword.username = "someone";
    byPassword.password = std::string("pw") + (smuggled + 9);
    bytes.Server(byPassword);
    bytes.Job(good);
  }
  const std::string file = (local / "smuggled.lfq").string();
  WriteFile(file, bytes.Text());

  TQueueHarness q;
  std::vector<std::string> reports;
  EXPECT_EQ(client::LoadQueueFile(file, q.Control, q.Queue, engine::pmNone,
                                  [&](const std::string& line) { reports.push_back(line); }),
            1);
  EXPECT_EQ(reports.size(), 12u);
  q.Queue.SetProcessing(true);
  EXPECT_TRUE(q.RunUntilIdle());
  for (const std::string& command : server.Commands()) {
    EXPECT_THAT(command, ::testing::Not(HasSubstr("DELE"))) << command;
    EXPECT_THAT(command, ::testing::Not(HasSubstr("precious"))) << command;
    EXPECT_NE(command, "USER someone") << "a spoilt account never logs on";
  }
  for (std::size_t c = 1; c <= server.ConnectionCount(); ++c)
    EXPECT_EQ(server.ControlBytesOf(c).find('\0'), std::string::npos);
  EXPECT_THAT(files->Retrieved(), ElementsAre("/pub/good.bin"));
  ASSERT_TRUE(std::filesystem::exists(local / "good.bin"));
  EXPECT_EQ(ReadFile(local / "good.bin"), "good data");
}

// ---- numbers ---------------------------------------------------------------------------------

// The numbers of a new account and of a job at the edges of their fields:
// each is clamped into the range the connect dialog or the queue allows.
TEST(QueueFileChecks, OutsideNumbersAreClampedToTheProgramsRanges) {
  struct TCase {
    const char* Name;
    std::int32_t RetryDelay, Timeout, IdleTimeout;
    std::uint16_t ConRetries;
    std::int32_t Attempt, MaxAttempts;
    std::int32_t WantDelay, WantTimeout, WantIdle;
    std::uint16_t WantRetries;
    std::int32_t WantAttempt, WantMaxAttempts;
  } const cases[] = {
      {"in range", 7, 60, 30, 4, 2, 5, 7, 60, 30, 4, 2, 5},
      {"zeros", 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
      {"negatives", -1, -1, -1, 0, -1, -1, 0, 1, 1, 1, 1, 1},
      {"smallest", INT32_MIN, INT32_MIN, INT32_MIN, 0, INT32_MIN, INT32_MIN, 0, 1, 1, 1, 1, 1},
      {"largest", INT32_MAX, INT32_MAX, INT32_MAX, 65535, INT32_MAX, INT32_MAX, 3600, 3600, 3600, 999, 50,
       50},
      {"attempt beyond its limit", 5, 60, 30, 3, INT32_MAX, 3, 5, 60, 30, 3, 3, 3},
  };
  TTempFolder folder;
  const std::string file = (folder / "q.lfq").string();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TServerRecord server = Server("a.example");
    server.retryDelay = c.RetryDelay;
    server.timeout = c.Timeout;
    server.idleTimeout = c.IdleTimeout;
    server.conRetries = c.ConRetries;
    TJobRecord job = Job("f.bin");
    job.attempt = c.Attempt;
    job.maxAttempts = c.MaxAttempts;
    TQueueFileBytes bytes;
    bytes.Server(server);
    bytes.Job(job);
    WriteFile(file, bytes.Text());
    TLoaded loaded;
    ASSERT_EQ(loaded.Load(file), 1);
    const engine::TFTPServerInfo& info = *loaded.Queue.Job(0).ServerInfo();
    EXPECT_EQ(info.RetryDelay, c.WantDelay);
    EXPECT_EQ(info.Timeout, c.WantTimeout);
    EXPECT_EQ(info.Idletimeout, c.WantIdle);
    EXPECT_EQ(info.ConRetries, c.WantRetries);
    EXPECT_EQ(loaded.Queue.Job(0).Attempt, c.WantAttempt);
    EXPECT_EQ(loaded.Queue.Job(0).MaxAttempts, c.WantMaxAttempts);
    EXPECT_THAT(loaded.Reports, IsEmpty());
  }
}

// A job loaded with the largest attempt counter fails on the server: the
// failure is counted without the counter wrapping round, and with no
// attempts left the job is listed as failed instead of retried.
TEST(QueueFileChecks, TheLargestAttemptCounterFailsOnceAndIsListed) {
  auto files = std::make_shared<TMemoryFiles>();  // the file is missing: RETR gets 550
  TScriptedFtpServer server;
  server.SetFallbackConnection(MemoryFileScript(files));
  server.Start();
  TTempFolder local;
  TServerRecord record = Server("127.0.0.1");
  record.port = server.Port();
  TJobRecord job = Job("missing.bin");
  job.localDir = local.Path().string() + "/";
  job.attempt = INT32_MAX;
  job.maxAttempts = INT32_MAX;
  TQueueFileBytes bytes;
  bytes.Server(record);
  bytes.Job(job);
  const std::string file = (local / "q.lfq").string();
  WriteFile(file, bytes.Text());

  TQueueHarness q;
  ASSERT_EQ(client::LoadQueueFile(file, q.Control, q.Queue, engine::pmNone), 1);
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle());
  EXPECT_THAT(files->Retrieved(), ElementsAre("/pub/missing.bin")) << "one try: no attempt was left";
  ASSERT_EQ(q.Queue.FailureCount(), 1);
  EXPECT_EQ(q.Queue.Failure(0).Job->Attempt, client::kMaxAttempts + 1);
}

}  // namespace

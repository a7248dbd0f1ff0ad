// The queue against a real FTP server (pyftpdlib): many small files over
// several workers arrive once each, byte for byte, and the queue empties.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "tests/client/queue_harness.h"
#include "tests/support/pyftpd_server.h"

using namespace drelm;
using namespace drelm::testing;
using client::TJobEnd;

namespace {

class QueueRealServer : public TPyFtpdTest {};

TEST_F(QueueRealServer, ManySmallFilesOverFiveWorkersArriveOnceEach) {
  constexpr std::size_t kFiles = 150;
  MakeFolder(Server().Root() / "many");
  for (std::size_t i = 0; i < kFiles; ++i)
    WriteFile(Server().Root() / "many" / NumberedName(i, kFiles, "f", ".bin"),
              "content of " + std::to_string(i));
  TTempFolder local;
  TQueueHarness q;
  engine::TFTPServerInfo* info = q.Account(Server().Port(), Server().User());
  info->Password = Server().Password();
  q.Queue.SetMaxThreads(5);
  for (std::size_t i = 0; i < kFiles; ++i)
    q.Queue.AppendQueueRow(TQueueHarness::Job(info, engine::jkDownload,
                                              "/many/" + NumberedName(i, kFiles, "f", ".bin"),
                                              local.Path().string() + "/", 3));
  q.Queue.SetProcessing(true);
  ASSERT_TRUE(q.RunUntilIdle(60000));

  EXPECT_EQ(q.Queue.FailureCount(), 0);
  EXPECT_EQ(q.Control.ThreadCount(), 5);
  std::multiset<std::string> started(q.Seen.Started.begin(), q.Seen.Started.end());
  EXPECT_EQ(started.size(), kFiles);
  ASSERT_EQ(q.Seen.Ends.size(), kFiles);
  for (const auto& end : q.Seen.Ends) EXPECT_EQ(end.End, TJobEnd::DownloadDone) << end.Path;
  for (std::size_t i = 0; i < kFiles; ++i) {
    const std::string name = NumberedName(i, kFiles, "f", ".bin");
    EXPECT_EQ(started.count("/many/" + name), 1u) << name;
    EXPECT_EQ(ReadFile(local / name), "content of " + std::to_string(i));
  }
}

}  // namespace

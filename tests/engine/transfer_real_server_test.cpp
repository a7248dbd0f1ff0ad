// Transfers against a real FTP server (pyftpdlib on a loopback port): files of
// many sizes both ways in both data connection modes, ASCII line ends,
// skipping, resuming, the re-queue on different data, and cancelling a
// transfer in the middle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/clock.h"
#include "platform/local_file.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
namespace platform = drelm::platform;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

constexpr std::size_t kBig = 50u << 20;

class TransferRealServer : public TPyFtpdTest {
 protected:
  std::unique_ptr<TWorkerHarness> Harness(bool passive) {
    auto h = std::make_unique<TWorkerHarness>(Server().Host(), Server().Port());
    h->Info.Username = Server().User();
    h->Info.Password = Server().Password();
    UseDataMode(*h, passive);
    return h;
  }
  static void GiveDownload(TWorkerHarness& h, const fs::path& localDir, const std::string& name,
                           std::int64_t size, std::uint8_t flags = 0) {
    TFTPJob job;
    h.GiveOnNeedJob(MakeTransferJob(job, jkDownload, localDir, "/down/", name, size, flags));
  }
  TTempFolder local_{"drelm-transfer"};
};

// Files compared without printing megabytes when they differ.
::testing::AssertionResult SameBytes(const std::string& expected, const fs::path& file) {
  const std::string actual = ReadFile(file);
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto diff = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  return ::testing::AssertionFailure()
         << file << " holds " << actual.size() << " bytes, expected " << expected.size()
         << "; first difference at " << (diff.first - expected.begin());
}

}  // namespace

TEST_F(TransferRealServer, FilesOfManySizesGoBothWaysByteForByte) {
  const std::vector<std::size_t> sizes = {0, 1, 4095, 4096, 4097, kBig};
  std::vector<std::string> downs, ups;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    downs.push_back(PatternBytes(sizes[i], 10 + i));
    ups.push_back(PatternBytes(sizes[i], 20 + i));
    WriteFile(Server().Root() / "down" / ("d" + std::to_string(i)), downs[i]);
    WriteFile(local_ / "out" / ("u" + std::to_string(i)), ups[i]);
  }
  MakeFolder(Server().Root() / "up");
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    const std::string mode = passive ? "passive" : "active";
    MakeFolder(local_ / mode);
    auto h = Harness(passive);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      // Size 0: the worker asks the server with SIZE.
      GiveDownload(*h, local_ / mode, "d" + std::to_string(i), 0);
      TFTPJob up;
      h->GiveOnNeedJob(MakeTransferJob(up, jkUpload, local_ / "out", "/up/", "u" + std::to_string(i),
                                       static_cast<std::int64_t>(sizes[i])));
    }
    h->Start();
    ASSERT_TRUE(h->RunUntil(
        [&] {
          return h->Count(ncDownloadDone) + h->Count(ncUploadDone) == 2 * static_cast<int>(sizes.size()) ||
                 h->Count(ncDownloadFailed) + h->Count(ncUploadFailed) > 0;
        },
        60000));
    ASSERT_EQ(h->Count(ncDownloadFailed) + h->Count(ncUploadFailed), 0)
        << h->Notes[std::max(h->IndexOf(ncDownloadFailed), h->IndexOf(ncUploadFailed))].ErrorMessage;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      SCOPED_TRACE(sizes[i]);
      EXPECT_TRUE(SameBytes(downs[i], local_ / mode / ("d" + std::to_string(i))));
      EXPECT_TRUE(SameBytes(ups[i], Server().Root() / "up" / ("u" + std::to_string(i))));
      fs::remove(Server().Root() / "up" / ("u" + std::to_string(i)));
    }
  }
}

TEST_F(TransferRealServer, AsciiTypeConvertsLineEnds) {
  WriteFile(Server().Root() / "down" / "text.txt", "line one\nline two\n");
  // A local text file with this system's line ends, and one that already
  // has CR LF: both arrive as the server's text.
  WriteFile(local_ / "out" / "notes.txt", "first\nsecond\r\nthird\n");
  MakeFolder(Server().Root() / "up");
  MakeFolder(local_ / "in");
  auto h = Harness(true);
  GiveDownload(*h, local_ / "in", "text.txt", 0, jfAscii);
  TFTPJob up;
  h->GiveOnNeedJob(MakeTransferJob(up, jkUpload, local_ / "out", "/up/", "notes.txt", 20, jfAscii));
  h->Start();
  ASSERT_TRUE(h->RunUntilCode(ncUploadDone, 10000));
  EXPECT_EQ(ReadFile(local_ / "in" / "text.txt"), "line one\nline two\n");
  EXPECT_EQ(ReadFile(Server().Root() / "up" / "notes.txt"), "first\nsecond\nthird\n");
  EXPECT_THAT(h->SentCommands(), Contains("TYPE A"));
}

TEST_F(TransferRealServer, SkipsACompleteCopyAndResumesACutOne) {
  const std::string content = PatternBytes(1 << 20, 3);
  WriteFile(Server().Root() / "down" / "whole", content);
  WriteFile(Server().Root() / "down" / "cut", content);
  WriteFile(local_ / "whole", content);
  WriteFile(local_ / "cut", content.substr(0, 300000));
  auto h = Harness(false);
  GiveDownload(*h, local_.Path(), "whole", 1 << 20);
  GiveDownload(*h, local_.Path(), "cut", 1 << 20);
  TDrelm& worker = h->Start();
  ASSERT_TRUE(h->RunUntilCode(ncDownloadDone, 10000));
  EXPECT_TRUE(worker.Report().RestSupported);
  EXPECT_EQ(h->Count(ncDownloadSkipped), 1);
  EXPECT_THAT(h->SentCommands(), Not(Contains("RETR /down/whole")));
  EXPECT_THAT(h->SentCommands(), Contains("REST 299936"));
  EXPECT_TRUE(h->Notes[h->IndexOf(ncDownloadBegins)].Resumed);
  EXPECT_TRUE(SameBytes(content, local_ / "cut"));
}

TEST_F(TransferRealServer, DifferentDataRequeuesTheJobAndTheWholeFileFollows) {
  const std::string content = PatternBytes(1 << 20, 4);
  WriteFile(Server().Root() / "down" / "changed", content);
  const std::string stale = PatternBytes(300000, 5);
  WriteFile(local_ / "changed", stale);
  auto h = Harness(true);
  GiveDownload(*h, local_.Path(), "changed", 1 << 20);
  h->React = [&](int code, TDrelm&, TFTPJob* job) {
    if (code == ncNewJob) h->GiveOnNeedJob(*job);  // what the queue does with it
  };
  h->Start();
  ASSERT_TRUE(h->RunUntilCode(ncDownloadDone, 10000));
  EXPECT_EQ(h->Count(ncResumeMismatch), 1);
  ASSERT_EQ(h->NewJobs.size(), 1u);
  EXPECT_TRUE(h->NewJobs[0]->Flags & jfNoResume);
  EXPECT_EQ(h->Count(ncDownloadFailed), 0);
  const auto sent = h->SentCommands();
  const auto abor = std::find(sent.begin(), sent.end(), "ABOR");
  ASSERT_NE(abor, sent.end());
  EXPECT_EQ(*(abor + 1), "NOOP");
  EXPECT_TRUE(SameBytes(content, local_ / "changed"));
}

TEST_F(TransferRealServer, CancellingInTheMiddleEndsATransferPromptly) {
  const std::string big = PatternBytes(kBig, 6);
  WriteFile(Server().Root() / "down" / "big", big);
  WriteFile(local_ / "out" / "big", PatternBytes(kBig, 7));
  MakeFolder(Server().Root() / "up");
  for (bool download : {true, false}) {
    SCOPED_TRACE(download ? "download" : "upload");
    auto h = Harness(true);
    // 512 KiB/s: the transfer surely runs for many seconds. (The pause after
    // each 4096- or 786-byte block is rounded to whole milliseconds, so a
    // high limit would not hold these blocks back at all.)
    h->BeforeStart = [](TDrelm& worker) { worker.SetSpeedLimit(512 << 10); };
    TFTPJob job;
    if (download)
      MakeTransferJob(job, jkDownload, local_.Path(), "/down/", "big", kBig);
    else
      MakeTransferJob(job, jkUpload, local_ / "out", "/up/", "big", kBig);
    h->GiveOnNeedJob(job);
    h->Start();
    ASSERT_TRUE(h->RunUntilCode(download ? ncDownloadBegins : ncUploadBegins, 10000));
    const std::int64_t began = platform::TickCount();
    h->RunUntil([&] { return platform::TickCount() - began > 300; });
    const std::int64_t cancelled = platform::TickCount();
    h->Worker().Cancel();
    const int failure = download ? ncDownloadFailed : ncUploadFailed;
    ASSERT_TRUE(h->RunUntilCode(failure, 30000));
    const TNote& failed = h->Notes[h->IndexOf(failure)];
    const std::int64_t took = failed.Tick - cancelled;
    std::cout << (download ? "download" : "upload") << " ended " << took << " ms after the cancel ("
              << failed.ErrorMessage << ")\n";
    EXPECT_LT(took, 15000);  // the transfer itself would go on far longer
    EXPECT_THAT(failed.ErrorMessage, AnyOf("terminated", "operation timed out or aborted"));
    ASSERT_TRUE(h->RunUntilEnded(5000));
  }
  // The cut download resumes to the whole file.
  const std::int64_t partial = platform::LocalFileSize((local_ / "big").string());
  ASSERT_GT(partial, 64);
  ASSERT_LT(partial, static_cast<std::int64_t>(kBig));
  auto h = Harness(false);
  GiveDownload(*h, local_.Path(), "big", kBig);
  h->Start();
  ASSERT_TRUE(h->RunUntilCode(ncDownloadDone, 20000));
  EXPECT_THAT(h->SentCommands(), Contains("REST " + std::to_string(partial - 64)));
  EXPECT_TRUE(SameBytes(big, local_ / "big"));
}

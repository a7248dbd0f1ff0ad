// Tree walks against a real FTP server (pyftpdlib on a loopback port): a
// remote tree fetched through the download jobs its explore announces, a
// local tree sent through the upload jobs of a local explore, a tree deleted
// again, a command list, and a directory of 2,000 files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Every file and folder below a folder: relative path -> contents (folders
// map to "/").
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> items;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = fs::relative(entry.path(), folder).string();
    items[path] = entry.is_directory() ? std::string("/") : ReadFile(entry.path());
  }
  return items;
}

class WalksRealServer : public TPyFtpdTest {
 protected:
  std::unique_ptr<TWorkerHarness> Harness() {
    auto h = std::make_unique<TWorkerHarness>(Server().Host(), Server().Port());
    h->Info.Username = Server().User();
    h->Info.Password = Server().Password();
    UseDataMode(*h, true);
    return h;
  }

  // Gives the walk job, then every job the walk announces, as the queue
  // would; returns once the walk has ended and every transfer with it.
  // Returns the walk's total size (Job.Size at its end) in `total`.
  static void RunWalkWithItsJobs(TWorkerHarness& h, TFTPJob& walk, int walkDone, int walkFailed,
                                 std::int64_t* total = nullptr) {
    h.GiveOnNeedJob(walk);
    h.React = [&h, walkDone, total](int code, TDrelm& worker, TFTPJob* job) {
      if (code == ncNewJob) h.GiveOnNeedJob(*job);
      if (code == walkDone && total != nullptr) *total = worker.Job.Size;
    };
    h.Start();
    auto transfersOver = [&h] {
      return h.Count(ncDownloadDone) + h.Count(ncUploadDone) + h.Count(ncDownloadFailed) +
                 h.Count(ncUploadFailed) ==
             static_cast<int>(h.NewJobs.size());
    };
    ASSERT_TRUE(h.RunUntil([&] { return h.Count(walkDone) + h.Count(walkFailed) > 0; }, 30000));
    ASSERT_EQ(h.Count(walkFailed), 0) << h.Notes[h.IndexOf(walkFailed)].ErrorMessage;
    ASSERT_TRUE(h.RunUntil([&] { return h.AllJobsGiven() && transfersOver(); }, 30000));
    ASSERT_EQ(h.Count(ncDownloadFailed) + h.Count(ncUploadFailed), 0);
  }

  TTempFolder local_{"drelm-walks"};
};

}  // namespace

TEST_F(WalksRealServer, ExploreFetchesATreeOfThreeLevelsWithBlanksInItsNames) {
  const fs::path top = Server().Root() / "top dir";
  WriteFile(top / "a file.txt", PatternBytes(1000, 1));
  WriteFile(top / "level two" / "b b.bin", PatternBytes(5000, 2));
  WriteFile(top / "level two" / "level three+" / "c.txt", "c");
  MakeFolder(top / "level two" / "empty dir");

  auto h = Harness();
  TFTPJob explore;
  explore.Kind = jkExplore;
  explore.RemoteDir = "/";
  explore.FileName = "top dir";
  explore.LocalDir = (local_ / "in").string() + "/";
  std::int64_t total = -1;
  RunWalkWithItsJobs(*h, explore, ncExploreDone, ncExploreFailed, &total);

  EXPECT_EQ(h->NewJobs.size(), 3u);
  EXPECT_EQ(total, 6001);
  // Folder names lose their blanks and "+"; file names keep theirs.
  EXPECT_EQ(Snapshot(local_ / "in"), (std::map<std::string, std::string>{
                                         {"top_dir", "/"},
                                         {"top_dir/a file.txt", PatternBytes(1000, 1)},
                                         {"top_dir/level_two", "/"},
                                         {"top_dir/level_two/b b.bin", PatternBytes(5000, 2)},
                                         {"top_dir/level_two/empty_dir", "/"},
                                         {"top_dir/level_two/level_three_", "/"},
                                         {"top_dir/level_two/level_three_/c.txt", "c"},
                                     }));
}

TEST_F(WalksRealServer, LocalExploreSendsAWholeTreeAndAgainOntoDirectoriesThatExist) {
  const fs::path tree = local_ / "out" / "my tree";
  WriteFile(tree / "x.txt", PatternBytes(3000, 3));
  WriteFile(tree / "sub dir" / "y.bin", PatternBytes(70000, 4));
  WriteFile(tree / "sub dir" / "deeper" / "z", "");
  MakeFolder(tree / "empty");

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    auto h = Harness();
    TFTPJob upload;
    upload.Kind = jkLocExplore;
    upload.LocalDir = (local_ / "out").string() + "/";
    upload.FileName = "my tree";
    upload.RemoteDir = "/";
    std::int64_t total = -1;
    RunWalkWithItsJobs(*h, upload, ncLocExploreDone, ncLocExploreFailed, &total);
    EXPECT_EQ(h->NewJobs.size(), 3u);
    EXPECT_EQ(total, 73000);
    EXPECT_EQ(h->Count(ncMakeDirFailed), 0);  // "File exists" is not a refusal
    EXPECT_EQ(Snapshot(Server().Root() / "my tree"), Snapshot(tree));
    // The second round finds the directories there and fills them again.
    fs::remove(Server().Root() / "my tree" / "sub dir" / "y.bin");
  }
}

TEST_F(WalksRealServer, TreeDeletionLeavesTheServerAsItWasBeforeTheTree) {
  WriteFile(Server().Root() / "keep" / "k.txt", "keep me");
  const auto before = Snapshot(Server().Root());
  const fs::path tree = local_ / "doomed";
  WriteFile(tree / "a", "a");
  WriteFile(tree / "one" / "b", "b");
  WriteFile(tree / "one" / "two" / "c", "c");
  MakeFolder(tree / "one" / "empty");
  {
    auto h = Harness();
    TFTPJob upload;
    upload.Kind = jkLocExplore;
    upload.LocalDir = local_.Path().string() + "/";
    upload.FileName = "doomed";
    upload.RemoteDir = "/";
    RunWalkWithItsJobs(*h, upload, ncLocExploreDone, ncLocExploreFailed);
  }
  ASSERT_EQ(Snapshot(Server().Root() / "doomed"), Snapshot(tree));

  auto h = Harness();
  h->GiveOnNeedJob(jkChangeDir, "/keep");
  h->GiveOnNeedJob(jkRecDelete, "doomed", "/");
  h->Start();
  ASSERT_TRUE(
      h->RunUntil([&] { return h->Count(ncRecDeleteDone) + h->Count(ncRecDeleteFailed) > 0; }, 10000));
  ASSERT_EQ(h->Count(ncRecDeleteFailed), 0) << h->Notes[h->IndexOf(ncRecDeleteFailed)].ErrorMessage;
  EXPECT_EQ(Snapshot(Server().Root()), before);
  EXPECT_EQ(h->Worker().Report().CurrentDir, "/keep/");  // back where it started
}

TEST_F(WalksRealServer, ACommandListMakesAndRemovesDirectories) {
  auto h = Harness();
  h->GiveOnNeedJob(jkCustom, "MKD one;MKD one/two;MKD three;RMD one/two");
  h->Start();
  ASSERT_TRUE(h->RunUntilCode(ncCustomDone));
  EXPECT_EQ(Snapshot(Server().Root()), (std::map<std::string, std::string>{{"one", "/"}, {"three", "/"}}));
  // Replies are read but not judged: 257 for the MKDs, 250 for the RMD.
  std::vector<std::string> codes;
  for (const std::string& line : h->Responses()) codes.push_back(line.substr(0, 3));
  EXPECT_THAT(std::vector<std::string>(codes.end() - 4, codes.end()),
              ElementsAre("257", "257", "257", "250"));
}

TEST_F(WalksRealServer, TwoThousandFilesBecomeTwoThousandJobsInListingOrder) {
  constexpr std::size_t kCount = 2000;
  std::int64_t expectedTotal = 0;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kCount; ++i) {
    names.push_back(NumberedName(i, kCount, "file ", ".dat"));
    const std::size_t size = i % 97 + 1;
    WriteFile(Server().Root() / "many" / names.back(), std::string(size, 'm'));
    expectedTotal += static_cast<std::int64_t>(size);
  }
  auto h = Harness();
  TFTPJob explore;
  explore.Kind = jkExplore;
  explore.RemoteDir = "/";
  explore.FileName = "many";
  explore.LocalDir = local_.Path().string() + "/";
  h->GiveOnNeedJob(explore);
  std::int64_t total = -1;
  std::vector<std::string> listed;
  h->React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code != ncExploreDone) return;
    total = worker.Job.Size;
    for (const TDirListEntry& entry : worker.Report().DirList)
      if (entry.Name != "..") listed.push_back(entry.Name);
  };
  h->Start();
  ASSERT_TRUE(h->RunUntilCode(ncExploreDone, 30000));

  ASSERT_EQ(h->NewJobs.size(), kCount);
  std::vector<std::string> jobNames;
  for (const auto& job : h->NewJobs) jobNames.push_back(job->FileName);
  EXPECT_EQ(jobNames, listed);  // the order of the server's listing
  std::sort(jobNames.begin(), jobNames.end());
  EXPECT_EQ(jobNames, names);
  EXPECT_EQ(total, expectedTotal);
  EXPECT_THAT(Snapshot(local_.Path() / "many"), IsEmpty());  // the folder only; the files come with the jobs
}

// Local explore against the scripted server: the MKD of every folder, the
// upload jobs of the files, refusals of MKD, and the folders and entries the
// walk leaves out (link loops, pipes, names that would split a command).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "platform/file_time.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/scripted_ftp_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
namespace platform = drelm::platform;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One fixed modification time is set on every written file, so that each upload job's Date can be
// compared with UnixTimeToDateTime of the same number.
constexpr std::int64_t kFileTime = 1600000000;

// ASSERT_TRUE in a void helper returns from the helper only; the test itself goes on after a
// failed SetFileModTime.
void WriteDatedFile(const fs::path& file, const std::string& contents) {
  WriteFile(file, contents);
  ASSERT_TRUE(platform::SetFileModTime(file.string(), kFileTime));
}

// Flags, MaxAttempts and Size get values that the upload jobs must not inherit: the test expects
// Flags 0, MaxAttempts 1, and a Size that the walk replaces with the total of the files.
std::unique_ptr<TFTPJob> LocalExploreJob(const fs::path& localDir, const std::string& name,
                                         const std::string& remoteDir) {
  auto job = std::make_unique<TFTPJob>();
  job->Kind = jkLocExplore;
  job->LocalDir = localDir.string() + "/";
  job->FileName = name;
  job->RemoteDir = remoteDir;
  job->Flags = jfNoResume | jfAscii;  // not passed on to the upload jobs
  job->MaxAttempts = 5;
  job->Size = 999;
  return job;
}

// Gives one "remote folder, space, file name" string per job, in the order the jobs were
// announced.
std::vector<std::string> PathsOf(const std::vector<std::unique_ptr<TFTPJob>>& jobs) {
  std::vector<std::string> paths;
  for (const auto& job : jobs) paths.push_back(job->RemoteDir + " " + job->FileName);
  return paths;
}

}  // namespace

// The tree holds three files that reach upload (3, 10 and 20 bytes), a folder whose MKD is refused
// as already existing, a folder whose MKD is denied with two files beneath it, and an empty folder
// zz.
TEST(WorkerLocalExplore, FoldersAreMadeAndFilesBecomeUploadJobsUnlessMkdIsDenied) {
  TTempFolder local("drelm-upload");
  const fs::path tree = local / "tree";
  WriteDatedFile(tree / "a.txt", "0123456789");
  WriteDatedFile(tree / ".hidden", "abc");
  WriteDatedFile(tree / "exists" / "b.bin", std::string(20, 'b'));
  WriteDatedFile(tree / "locked" / "c", "ccccc");
  WriteDatedFile(tree / "locked" / "inner" / "d", "d");
  MakeFolder(tree / "zz");

  TRemoteTree remote;
  // A 550 that says the folder exists still lets the walk go in: b.bin becomes a job, and no
  // ncMakeDirFailed is raised for it.
  remote.SetReply("MKD /in/tree/exists", "550 /in/tree/exists: File exists");
  // A denied MKD drops the folder with all it holds, so no MKD is sent for locked/inner, and
  // neither c nor d becomes a job.
  remote.SetReply("MKD /in/tree/locked", "550 Permission denied.");
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(remote.Handler()));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(*LocalExploreJob(local.Path(), "tree", "/in/"));
  std::int64_t totalAtEnd = -1;
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    // Read at the end of the walk, Job.Size holds the bytes of the files that became jobs: 3 + 10
    // + 20 = 33. The 5 + 1 under locked are left out, and the 999 the job started with is gone.
    if (code == ncLocExploreDone) totalAtEnd = worker.Job.Size;
  };
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncLocExploreDone) + h.Count(ncLocExploreFailed) > 0; }));

  // The empty folder zz still gets its MKD, although it yields no job.
  EXPECT_EQ(CommandsAfterLogOn(server.CommandsOf(1)),
            (std::vector<std::string>{"MKD /in/tree", "MKD /in/tree/exists", "MKD /in/tree/locked",
                                      "MKD /in/tree/zz"}));
  // Hidden files count; a folder whose MKD was denied is left out whole.
  ASSERT_THAT(PathsOf(h.NewJobs), ElementsAre("/in/tree .hidden", "/in/tree a.txt", "/in/tree/exists b.bin"));
  const std::string localTree = tree.string() + "/";
  const std::string expectedLocalDirs[] = {localTree, localTree, localTree + "exists/"};
  const std::int64_t expectedSizes[] = {3, 10, 20};
  for (std::size_t i = 0; i < h.NewJobs.size(); ++i) {
    SCOPED_TRACE(h.NewJobs[i]->FileName);
    const TFTPJob& job = *h.NewJobs[i];
    EXPECT_EQ(job.Kind, jkUpload);
    EXPECT_EQ(job.LocalDir, expectedLocalDirs[i]);
    EXPECT_EQ(job.Size, expectedSizes[i]);
    EXPECT_DOUBLE_EQ(job.Date, UnixTimeToDateTime(kFileTime));
    // The walk's jfNoResume | jfAscii and its five attempts are not carried over: each upload
    // starts with no flags and one attempt.
    EXPECT_EQ(job.Flags, 0);
    EXPECT_EQ(job.MaxAttempts, 1);
    EXPECT_EQ(job.ServerInfo(), &h.Info);
  }
  EXPECT_EQ(totalAtEnd, 33);
  // Only the denied MKD counts as a failure; the "File exists" refusal does not.
  ASSERT_EQ(h.Count(ncMakeDirFailed), 1);
  const TNote& denied = h.Notes[h.IndexOf(ncMakeDirFailed)];
  EXPECT_EQ(denied.LastResponse, "550 Permission denied.");
  EXPECT_EQ(denied.JobKind, jkLocExplore);  // not cleared: the walk goes on
  EXPECT_EQ(h.Notes[h.IndexOf(ncLocExploreDone)].JobKind, jkIdle);
}

// The walk must skip a folder link that loops back, a link to nothing, a pipe and a name holding
// CR LF, and report each as a response line; a link to another folder is followed like a real
// folder.
TEST(WorkerLocalExplore, LinkLoopsPipesAndUnsafeNamesAreLeftOutAndReported) {
  TTempFolder local("drelm-upload");
  const fs::path tree = local / "tree";
  WriteFile(tree / "sub" / "f", "f");
  fs::create_directory_symlink("..", tree / "sub" / "back");  // a loop
  fs::create_directory_symlink("sub", tree / "alias");        // a second way to sub: followed
  fs::create_symlink("nowhere", tree / "dangling");
  ASSERT_EQ(mkfifo((tree / "pipe").c_str(), 0600), 0);
  // CR LF in this name would put a second command on the control connection; the report shows each
  // of those two characters as '?'.
  WriteFile(tree / "bad\r\nDELE x", "x");

  TRemoteTree remote;
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(remote.Handler()));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(*LocalExploreJob(local.Path(), "tree", "/in/"));
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncLocExploreDone) + h.Count(ncLocExploreFailed) > 0; }));

  EXPECT_EQ(h.Count(ncLocExploreDone), 1);
  // alias is made and walked in full, so sub's file f becomes two uploads, one under each path.
  EXPECT_EQ(CommandsAfterLogOn(server.CommandsOf(1)),
            (std::vector<std::string>{"MKD /in/tree", "MKD /in/tree/alias", "MKD /in/tree/sub"}));
  EXPECT_THAT(PathsOf(h.NewJobs), ElementsAre("/in/tree/alias f", "/in/tree/sub f"));
  const std::vector<std::string> log = h.Responses();
  const std::string at = tree.string() + "/";
  // The loop is found along both paths into sub, and no MKD is sent for either back folder.
  EXPECT_THAT(log, Contains("SKIPPED: folder link back to itself: " + at + "alias/back/"));
  EXPECT_THAT(log, Contains("SKIPPED: folder link back to itself: " + at + "sub/back/"));
  EXPECT_THAT(log, Contains("SKIPPED: neither a file nor a folder: " + at + "pipe"));
  EXPECT_THAT(log, Contains("SKIPPED: neither a file nor a folder: " + at + "dangling"));
  EXPECT_THAT(log, Contains("SKIPPED: unsafe name: bad??DELE x"));
}

// A control connection reset at the second MKD ends the walk with ncLocExploreFailed; the job for
// a, announced before the reset, stays announced.
TEST(WorkerLocalExplore, ALostConnectionFailsTheWalk) {
  TTempFolder local("drelm-upload");
  WriteFile(local / "tree" / "a", "a");
  WriteFile(local / "tree" / "sub" / "b", "b");
  TRemoteTree remote;
  remote.SetAction("MKD /in/tree/sub", [](TFtpSession& s) { s.ResetControl(); });
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(remote.Handler()));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(*LocalExploreJob(local.Path(), "tree", "/in/"));
  h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncLocExploreFailed));
  EXPECT_EQ(h.Count(ncLocExploreDone), 0);
  EXPECT_THAT(PathsOf(h.NewJobs), ElementsAre("/in/tree a"));
  EXPECT_EQ(h.Notes[h.IndexOf(ncLocExploreFailed)].JobKind, jkIdle);
  // With its connection gone, the worker ends without further help from the test.
  EXPECT_TRUE(h.RunUntilEnded());
}

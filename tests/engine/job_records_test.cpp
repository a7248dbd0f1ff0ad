#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/url_data.h"

using namespace drelm::engine;

namespace {

// Copying a job by value would bypass the reference count.
static_assert(!std::is_copy_constructible_v<TFTPJob> && !std::is_copy_assignable_v<TFTPJob>);

TEST(FTPRecords, NewObjectsHoldTheDefaults) {
  const TFTPJob job;
  EXPECT_EQ(job.ServerInfo(), nullptr);
  EXPECT_EQ(job.Attempt, 1);
  EXPECT_EQ(job.MaxAttempts, 1);
  EXPECT_EQ(job.Kind.load(), jkIdle);
  EXPECT_EQ(job.Flags, 0);
  EXPECT_TRUE(job.LocalDir.empty() && job.RemoteDir.empty() && job.FileName.empty());
  EXPECT_EQ(job.Size, 0);
  EXPECT_EQ(job.Date, 0.0);
  EXPECT_EQ(job.ViewPhase, 0);

  const TFTPServerInfo info;
  EXPECT_EQ(info.JobRefs.load(), 0);
  EXPECT_EQ(info.ThreadRefs.load(), 0);
  EXPECT_TRUE(info.Address.empty() && info.Hostname.empty() && info.Username.empty() &&
              info.Password.empty() && info.ProxyServer.empty());
  EXPECT_EQ(info.Port, 0);
  EXPECT_EQ(info.ConRetries, 0);
  EXPECT_EQ(info.MaxLogin, 0);
  EXPECT_EQ(info.RetryDelay, 0);
  EXPECT_EQ(info.Timeout, 0);
  EXPECT_EQ(info.Idletimeout, 0);
  EXPECT_EQ(info.Mode, pmNone);
  EXPECT_FALSE(info.UseProxy);
}

TEST(FTPRecords, KindReadsAndWritesLikeAPlainByte) {
  TFTPJob job;
  job.Kind = jkDownload;
  EXPECT_TRUE(job.Kind == jkDownload);
  const std::uint8_t kind = job.Kind;
  EXPECT_EQ(kind, 6);
}

TEST(FTPRecords, SetServerInfoMovesOneCount) {
  TFTPServerInfo a, b;
  {
    TFTPJob job;
    job.SetServerInfo(&a);
    EXPECT_EQ(a.JobRefs.load(), 1);
    job.SetServerInfo(&a);  // the same object: no change
    EXPECT_EQ(a.JobRefs.load(), 1);
    job.SetServerInfo(&b);
    EXPECT_EQ(a.JobRefs.load(), 0);
    EXPECT_EQ(b.JobRefs.load(), 1);
    EXPECT_EQ(job.ServerInfo(), &b);
    job.SetServerInfo(nullptr);
    EXPECT_EQ(b.JobRefs.load(), 0);
    EXPECT_EQ(job.ServerInfo(), nullptr);
    job.SetServerInfo(nullptr);
    EXPECT_EQ(b.JobRefs.load(), 0);
    job.SetServerInfo(&b);
  }
  // Destruction lets go of the reference.
  EXPECT_EQ(a.JobRefs.load(), 0);
  EXPECT_EQ(b.JobRefs.load(), 0);
  EXPECT_EQ(a.ThreadRefs.load(), 0);
}

class JobAssign : public ::testing::Test {
 protected:
  void SetUp() override {
    source.SetServerInfo(&shared);
    source.Attempt = 2;
    source.MaxAttempts = 5;
    source.Kind = jkUpload;
    source.Flags = jfNoResume | jfAscii;
    source.LocalDir = "/home/me/up/";
    source.RemoteDir = "/incoming/";
    source.FileName = "report.txt";
    source.Size = 123456;
    source.Date = 45000.25;
    source.ViewPhase = 2;
  }
  void ExpectCopiedFrom(const TFTPJob& copy) const {
    EXPECT_EQ(copy.ServerInfo(), &shared);
    EXPECT_EQ(copy.Attempt, 2);
    EXPECT_EQ(copy.MaxAttempts, 5);
    EXPECT_EQ(copy.Kind.load(), jkUpload);
    EXPECT_EQ(copy.Flags, jfNoResume | jfAscii);
    EXPECT_EQ(copy.LocalDir, "/home/me/up/");
    EXPECT_EQ(copy.RemoteDir, "/incoming/");
    EXPECT_EQ(copy.FileName, "report.txt");
    EXPECT_EQ(copy.Size, 123456);
    EXPECT_EQ(copy.Date, 45000.25);
  }
  TFTPServerInfo shared, other;  // outlive the jobs below
  TFTPJob source;
};

TEST_F(JobAssign, CopiesTheFieldsButNotViewPhaseAndSharesTheServer) {
  {
    TFTPJob copy;
    copy.SetServerInfo(&other);
    copy.ViewPhase = 1;
    copy.Assign(source);
    ExpectCopiedFrom(copy);
    EXPECT_EQ(copy.ViewPhase, 1);
    EXPECT_EQ(shared.JobRefs.load(), 2);
    EXPECT_EQ(other.JobRefs.load(), 0);

    copy.Assign(source);  // again: still one count per job
    EXPECT_EQ(shared.JobRefs.load(), 2);
    copy.Assign(copy);  // onto itself: nothing changes
    ExpectCopiedFrom(copy);
    EXPECT_EQ(shared.JobRefs.load(), 2);
  }
  EXPECT_EQ(shared.JobRefs.load(), 1);
}

TEST_F(JobAssign, SourceWithoutServerReleasesTheTargetsServer) {
  TFTPJob empty;
  TFTPJob target;
  target.Assign(source);
  ASSERT_EQ(shared.JobRefs.load(), 2);
  target.Assign(empty);
  EXPECT_EQ(target.ServerInfo(), nullptr);
  EXPECT_EQ(target.Kind.load(), jkIdle);
  EXPECT_TRUE(target.FileName.empty());
  EXPECT_EQ(shared.JobRefs.load(), 1);
}

TEST_F(JobAssign, CloneIsACountedCopyWithoutViewPhase) {
  std::unique_ptr<TFTPJob> copy = source.Clone();
  ExpectCopiedFrom(*copy);
  EXPECT_EQ(copy->ViewPhase, 0);
  EXPECT_EQ(shared.JobRefs.load(), 2);
  copy.reset();
  EXPECT_EQ(shared.JobRefs.load(), 1);
}

TEST(FTPRecords, JobAssignURLTakesPathAndFlags) {
  TFTPJob job;
  job.Flags = jfNoResume | jfAscii;
  job.LocalDir = "/home/me/dl/";
  job.RemoteDir = "/old/";
  job.FileName = "old.bin";

  TURLData url;
  ASSERT_TRUE(ParseURL("http://web/files/a.zip", url));
  EXPECT_EQ(job.AssignURL(url), jfHTTP);
  EXPECT_EQ(job.Flags, jfHTTP);
  EXPECT_EQ(job.RemoteDir, "/files/");
  EXPECT_EQ(job.FileName, "a.zip");
  EXPECT_EQ(job.LocalDir, "/home/me/dl/");  // the URL has none: kept

  url.LocalDir = "/tmp/in/";
  ASSERT_TRUE(ParseURL("ftp://host", url));
  EXPECT_EQ(job.AssignURL(url), 0);
  EXPECT_EQ(job.Flags, 0);
  EXPECT_EQ(job.RemoteDir, "");
  EXPECT_EQ(job.FileName, "");
  EXPECT_EQ(job.LocalDir, "/tmp/in/");
}

TEST(FTPRecords, ServerInfoAssignURLTakesTheAccount) {
  TFTPServerInfo info;
  info.ConRetries = 3;
  info.Timeout = 60;
  info.Mode = pmPASV;
  info.UseProxy = true;
  TURLData url;
  ASSERT_TRUE(ParseURL("ftp://Joe:Secret@Files.Example.COM:2121/pub/x", url));
  info.AssignURL(url);
  EXPECT_EQ(info.Hostname, "files.example.com");
  EXPECT_EQ(info.Address, "files.example.com");
  EXPECT_EQ(info.Port, 2121);
  EXPECT_EQ(info.Username, "Joe");
  EXPECT_EQ(info.Password, "Secret");
  // Session settings are not part of a URL.
  EXPECT_EQ(info.ConRetries, 3);
  EXPECT_EQ(info.Timeout, 60);
  EXPECT_EQ(info.Mode, pmPASV);
  EXPECT_TRUE(info.UseProxy);
  EXPECT_EQ(info.JobRefs.load(), 0);
}

}  // namespace

// What drelmftp-cli's get plans from its URLs and from what their servers
// say about their paths (a scripted stand-in for the servers): tree walks,
// downloads, the whole top of a server, failures, and when the output folder
// is made.
#include "cli/url_jobs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cli/path_lookup.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "tests/support/temp_folder.h"

using namespace drelm;
using namespace drelm::cli;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Answers by path ("/pub/f.bin"); records every question.
class TScriptedLookups final : public TPathLookups {
 public:
  std::map<std::string, TPathLookup> Answers;
  TStepEnd LogOnEnd = TStepEnd::Done;
  std::string LogOnFolderText = "/home/u/";
  std::vector<std::string> Asked;

  TPathLookup LookUp(const engine::TURLData& url) override {
    const std::string path = url.RemoteDir + url.FileName;
    Asked.push_back(path);
    const auto found = Answers.find(path);
    return found != Answers.end() ? found->second : TPathLookup{};
  }
  TStepEnd LogOnFolder(const engine::TURLData&, std::string& folder, std::string& problem) override {
    Asked.push_back("log-on folder");
    folder = LogOnEnd == TStepEnd::Done ? LogOnFolderText : std::string();
    problem = LogOnEnd == TStepEnd::Done ? std::string() : "all log-on attempts failed for h";
    return LogOnEnd;
  }
};

TPathLookup Found(TPathKind kind, TStepEnd end = TStepEnd::Done) {
  TPathLookup lookup;
  lookup.End = end;
  lookup.Kind = kind;
  lookup.Problem = kind == TPathKind::Folder ? "" : "550 No";
  if (end == TStepEnd::Lost) lookup.Problem = "the connection ended";
  return lookup;
}

class PlanGetTest : public ::testing::Test {
 protected:
  TPlannedJobs Plan(const std::vector<std::string>& urls, bool recursive = true) {
    options.Command = TCommand::Get;
    options.Arguments = urls;
    options.Recursive = recursive;
    options.OutputDir = (work / "down").string();
    return PlanGet(options, control, lookups);
  }
  std::string Down() const { return fs::absolute(work / "down").lexically_normal().string() + "/"; }

  drelm::testing::TTempFolder work;
  TCliOptions options;
  engine::TDrelmControl control;
  TScriptedLookups lookups;
};

TEST_F(PlanGetTest, EachURLFormBecomesItsJob) {
  lookups.Answers["/pub/tree"] = Found(TPathKind::Folder);
  lookups.Answers["/pub/f.bin"] = Found(TPathKind::File);
  lookups.Answers["/pub/quiet"] = Found(TPathKind::Unknown);
  const struct {
    std::string url;
    std::uint8_t kind;
    std::string remoteDir;
    std::string fileName;
    std::vector<std::string> asked;
  } cases[] = {
      // The top: its content lands directly in the output folder.
      {"ftp://h/", engine::jkExplore, "/", "", {}},
      {"ftp://h//", engine::jkExplore, "/", "", {}},
      // No path: the folder the server logs on into, also directly.
      {"ftp://h", engine::jkExplore, "/home/u/", "", {"log-on folder"}},
      // A "/" at the end says folder: nobody is asked.
      {"ftp://h/pub/tree/", engine::jkExplore, "/pub/", "tree", {}},
      {"ftp://h/pub/tree", engine::jkExplore, "/pub/", "tree", {"/pub/tree"}},
      {"ftp://h/pub/f.bin", engine::jkDownload, "/pub/", "f.bin", {"/pub/f.bin"}},
      // The server would not tell: its answer to the download decides.
      {"ftp://h/pub/quiet", engine::jkDownload, "/pub/", "quiet", {"/pub/quiet"}},
  };
  for (const auto& c : cases) {
    lookups.Asked.clear();
    fs::remove_all(work / "down");
    const TPlannedJobs plan = Plan({c.url});
    ASSERT_EQ(plan.Error, "") << c.url;
    EXPECT_THAT(plan.Failures, IsEmpty()) << c.url;
    ASSERT_EQ(plan.Jobs.size(), 1u) << c.url;
    const engine::TFTPJob& job = *plan.Jobs.front();
    EXPECT_EQ(job.Kind, c.kind) << c.url;
    EXPECT_EQ(job.RemoteDir, c.remoteDir) << c.url;
    EXPECT_EQ(job.FileName, c.fileName) << c.url;
    EXPECT_EQ(job.LocalDir, Down()) << c.url;
    EXPECT_EQ(lookups.Asked, c.asked) << c.url;
    // Made for a download; a tree walk makes it once its start is entered.
    EXPECT_EQ(fs::is_directory(work / "down"), c.kind == engine::jkDownload) << c.url;
  }
}

TEST_F(PlanGetTest, PathsThatCannotBeFetchedAreFailuresAndMakeNoFolder) {
  lookups.Answers["/pub/shut"] = Found(TPathKind::ClosedFolder);
  lookups.Answers["/pub/none"] = Found(TPathKind::Missing);
  lookups.Answers["/pub/gone"] = Found(TPathKind::Unknown, TStepEnd::Lost);
  lookups.LogOnEnd = TStepEnd::Lost;
  const TPlannedJobs plan = Plan({"ftp://h/pub/shut", "ftp://h/pub/none", "ftp://h/pub/gone", "ftp://h"});
  EXPECT_EQ(plan.Error, "");
  EXPECT_FALSE(plan.Interrupted);
  EXPECT_THAT(plan.Jobs, IsEmpty());
  EXPECT_THAT(plan.Failures,
              ElementsAre("h:/pub/shut: the folder cannot be entered: 550 No",
                          "h:/pub/none: no such file or folder (550 No)", "h:/pub/gone: the connection ended",
                          "h: all log-on attempts failed for h"));
  EXPECT_FALSE(fs::exists(work / "down"));
}

TEST_F(PlanGetTest, AStopSignalEndsThePlanAtOnce) {
  lookups.Answers["/a"] = Found(TPathKind::Unknown, TStepEnd::Interrupted);
  const TPlannedJobs plan = Plan({"ftp://h/pub/tree/", "ftp://h/a", "ftp://h/b"});
  EXPECT_TRUE(plan.Interrupted);
  EXPECT_THAT(lookups.Asked, ElementsAre("/a"));
  EXPECT_FALSE(fs::exists(work / "down"));
}

TEST_F(PlanGetTest, WithoutRecursionNobodyIsAsked) {
  const TPlannedJobs plan = Plan({"ftp://h/pub/f.bin", "http://w/x.html"}, false);
  ASSERT_EQ(plan.Error, "");
  ASSERT_EQ(plan.Jobs.size(), 2u);
  EXPECT_EQ(plan.Jobs[0]->Kind, engine::jkDownload);
  EXPECT_EQ(plan.Jobs[1]->Kind, engine::jkDownload);
  EXPECT_THAT(lookups.Asked, IsEmpty());
  // A folder URL without -r, or http with -r, is a usage error before anyone is asked.
  EXPECT_THAT(Plan({"ftp://h/pub/f.bin", "ftp://h/pub/"}, false).Error,
              ::testing::HasSubstr("names a folder"));
  EXPECT_THAT(Plan({"ftp://h/pub/f.bin", "http://w/x"}).Error,
              ::testing::HasSubstr("-r needs an ftp:// URL"));
  EXPECT_THAT(lookups.Asked, IsEmpty());
}

}  // namespace

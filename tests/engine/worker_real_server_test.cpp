// The worker against a real FTP server (pyftpdlib on a loopback port): log-on,
// directory changes and a listing of 10,000 entries in both data connection
// modes, and a rejected password.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/worker_harness.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;

namespace {

class WorkerRealServer : public TPyFtpdTest {
 protected:
  // Builds a harness for the fixture's server, using its username and password. Passive mode is
  // chosen by setting Info.UseProxy and Info.Mode = pmPASV. For active mode both fields are left
  // untouched.
  std::unique_ptr<TWorkerHarness> Harness(bool passive) {
    auto h = std::make_unique<TWorkerHarness>(Server().Host(), Server().Port());
    h->Info.Username = Server().User();
    h->Info.Password = Server().Password();
    if (passive) {
      h->Info.UseProxy = true;
      h->Info.Mode = pmPASV;
    }
    return h;
  }
};

}  // namespace

TEST_F(WorkerRealServer, LogsOnChangesDirectoriesAndListsTenThousandEntries) {
  // The folder many holds 10,000 numbered files plus one folder whose name contains a space.
  MakeNumberedFiles(Server().Root() / "many", 10000, "file", ".txt");
  MakeFolder(Server().Root() / "many" / "sub folder");
  // Each mode gets a fresh harness and the same three jobs: change into many, list it, and change
  // back with "..".
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    auto h = Harness(passive);
    h->GiveOnNeedJob(jkChangeDir, "many");
    h->GiveOnNeedJob(jkList);
    h->GiveOnNeedJob(jkChangeDir, "..");
    TDrelm& worker = h->Start();
    ASSERT_TRUE(h->RunUntilCode(ncLoggedOn, 10000));
    // The worker starts at the server's root, which is reported as "/".
    EXPECT_EQ(worker.Report().CurrentDir, "/");
    // This server refuses REST while the type is ASCII: the probe runs after
    // "TYPE I" and finds resume support.
    EXPECT_TRUE(worker.Report().RestSupported);
    EXPECT_EQ(worker.Report().SystemType, "UNIX Type: L8");

    ASSERT_TRUE(h->RunUntilCode(ncDirListed, 20000));
    const int listed = h->IndexOf(ncDirListed);
    EXPECT_EQ(h->Count(ncDirListFailed), 0);
    ASSERT_EQ(worker.Report().DirList.size(), 10002u);  // "..", the files and the folder
    EXPECT_EQ(worker.Report().DirList[0].Name, "..");
    const auto folder = std::find_if(worker.Report().DirList.begin(), worker.Report().DirList.end(),
                                     [](const TDirListEntry& e) { return e.Name == "sub folder"; });
    ASSERT_NE(folder, worker.Report().DirList.end());
    EXPECT_EQ(folder->Kind, dkDirectory);
    EXPECT_EQ(std::count_if(worker.Report().DirList.begin(), worker.Report().DirList.end(),
                            [](const TDirListEntry& e) {
                              // A file entry counts only if it is a dkFile, its name starts with
                              // "file" and its attribute string starts with '-'. All 10,000 must
                              // match.
                              return e.Kind == dkFile && e.Name.rfind("file", 0) == 0 &&
                                     e.Attributes[0] == '-';
                            }),
              10000);
    const auto responses = h->Responses();
    // No response recorded during the run may start with LISTERROR.
    EXPECT_EQ(std::count_if(responses.begin(), responses.end(),
                            [](const std::string& r) { return r.rfind("LISTERROR", 0) == 0; }),
              0);

    // The search for the next directory change starts at the listing's index, so the earlier
    // change into many is not matched. The change to ".." goes out as CDUP.
    ASSERT_TRUE(h->RunUntilCode(ncDirChanged, 5000, listed));
    EXPECT_EQ(worker.Report().CurrentDir, "/");
    EXPECT_THAT(h->SentCommands(), Contains("CDUP"));
    // The data command that was sent shows the mode: PASV when passive, and PORT with the loopback
    // address when active.
    if (passive)
      EXPECT_THAT(h->SentCommands(), Contains("PASV"));
    else
      EXPECT_THAT(h->SentCommands(), Contains(::testing::StartsWith("PORT 127,0,0,1,")));
  }
}

TEST_F(WorkerRealServer, ARejectedPasswordIsReportedAndRetried) {
  auto h = Harness(true);
  h->Info.Password = "wrong";
  // A wrong password, two connection retries and a retry delay of 1. Waiting for a second
  // ncConnecting note shows that a new attempt followed the refusal.
  h->Info.ConRetries = 2;
  h->Info.RetryDelay = 1;
  h->Start();
  // The server waits a few seconds before it refuses a password.
  ASSERT_TRUE(h->RunUntil([&] { return h->Count(ncConnecting) == 2; }, 15000));
  const int authFailed = h->IndexOf(ncAuthFailed);
  ASSERT_GE(authFailed, 0);
  const int attemptFailed = h->IndexOf(ncLogonAttemptFailed);
  // The note for the failed log-on attempt carries state wsAuthFailed and the server's refusal
  // text.
  EXPECT_EQ(h->Notes[attemptFailed].State, wsAuthFailed);
  EXPECT_EQ(h->Notes[attemptFailed].ErrorMessage, "Invalid username or password");
}

// The controller against a real FTP server (pyftpdlib on a loopback port):
// browsing with the main connection beside a transfer worker. (A rejected
// password is the scripted tests' business: this server answers it after a
// pause of seconds.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/worker_state.h"
#include "tests/engine/drelm_control_harness.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::ElementsAre;

namespace {

class DrelmControlRealServer : public TPyFtpdTest {
 protected:
  void ConnectAs(TControlHarness& h, const std::string& password) {
    h.Control.Hostname = Server().Host();
    h.Control.Port = Server().Port();
    h.Control.Username = Server().User();
    h.Control.Password = password;
    h.Control.Connect();
  }
};

std::vector<std::string> NamesOf(const std::vector<TDirListEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.Name);
  return names;
}

}  // namespace

TEST_F(DrelmControlRealServer, TheMainConnectionBrowsesWhileAWorkerListsOnItsOwn) {
  MakeNumberedFiles(Server().Root() / "docs", 3, "file", ".txt");
  TControlHarness h;
  ConnectAs(h, Server().Password());
  TDrelm* main = h.Control.MainThread();
  ASSERT_TRUE(h.RunUntilEvent("OnLogin", main, 0, 10000));
  EXPECT_THAT(h.MilestonesOf(main), ElementsAre("OnConnecting", "OnConnect", "OnLogin"));
  EXPECT_EQ(h.Control.ServerInfo()->Address, "127.0.0.1");
  EXPECT_EQ(h.Control.RemoteDir(), "/");

  h.Control.ChangeDir("docs");
  ASSERT_TRUE(h.RunUntilEvent("OnChangeDir", main, 0, 10000));
  EXPECT_EQ(h.Control.RemoteDir(), "/docs/");
  ASSERT_TRUE(h.RunUntil([&] { return main->Progress().State == wsIdle; }));
  h.Control.ListDir();
  ASSERT_TRUE(h.RunUntilEvent("OnDirList", main, 0, 10000));
  EXPECT_EQ(h.Count("OnNoDirList"), 0);
  EXPECT_EQ(NamesOf(main->Report().DirList).size(), 4u);  // "..", and the three files

  // A transfer worker of the same account lists the top folder when asked;
  // its listing raises no OnDirList, its replies do raise OnResponse.
  TFTPJob list;
  list.Kind = jkList;
  bool given = false;
  h.React = [&](const TEventNote& note, TDrelm& worker, TFTPJob*) {
    if (note.Name == "OnNeedJob" && !given) {
      worker.AssignJob(list);
      given = true;
    }
  };
  TDrelm* other = h.Control.StartThread(h.Control.ServerInfo());
  ASSERT_TRUE(h.RunUntil([&] { return given && h.Count("OnNeedJob", other) >= 2; }, 10000));
  EXPECT_EQ(h.Count("OnDirList"), 1);
  EXPECT_GT(h.Count("OnResponse", other), 0);
  EXPECT_THAT(NamesOf(other->Report().DirList), ::testing::Contains("docs"));
  EXPECT_EQ(h.Control.ServerInfo()->ThreadRefs, 2);

  h.Control.Disconnect();
  EXPECT_EQ(h.Count("OnDisconnect", main), 1);
  ASSERT_TRUE(h.RunUntilEvent("OnEndThread", main, 0, 5000));
  // The account stays: the transfer worker still counts it.
  ASSERT_EQ(h.Control.ServerInfoCount(), 1);
  EXPECT_EQ(h.Control.ServerInfos(0)->ThreadRefs, 1);
}

// Where data connections go and whom they come from: a server cannot aim
// the worker at another host with its PASV reply, and no one but the
// server can take the place of the data connection in active mode.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/ftp_job.h"
#include "tests/engine/remote_tree_server.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/worker_scripts.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::vector<std::string> ListedNames(const TDrelm& worker) {
  std::vector<std::string> names;
  for (const TDirListEntry& entry : worker.Report().DirList)
    if (entry.Name != "..") names.push_back(entry.Name);
  return names;
}

// A connection to 127.0.0.1 that comes from another loopback address, as
// another host on the network would.
TUniqueFd ConnectFromOtherAddress(std::uint16_t port) {
  TUniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) return {};
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return {};
  return fd;
}

}  // namespace

TEST(WorkerDataAddress, APassiveReplyNamingAnotherHostIsServedFromTheServersOwnAddress) {
  TRemoteTree tree;
  tree.AddDir("/", {FileLine("a.txt", 3)});
  // The reply names 127.0.0.2, where nothing listens; the port is the one
  // the server really opened on its own address.
  tree.SetAction("PASV", [](TFtpSession& s) {
    const std::uint16_t port = s.ListenPassive();
    s.Reply("227 Entering Passive Mode (127,0,0,2," + std::to_string(port >> 8) + "," +
            std::to_string(port & 0xff) + ")");
  });
  TScriptedFtpServer server;
  server.AddConnection(StandardLogOn().Serve(tree.Handler()));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.Info.UseProxy = true;
  h.Info.Mode = pmPASV;
  h.GiveOnNeedJob(jkList);
  h.GiveOnNeedJob(jkList);
  std::vector<std::vector<std::string>> listings;
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncDirListed) listings.push_back(ListedNames(worker));
  };
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return listings.size() == 2 || h.Count(ncDirListFailed) > 0; }));
  EXPECT_EQ(h.Count(ncDirListFailed), 0);
  EXPECT_THAT(listings, ElementsAre(ElementsAre("a.txt"), ElementsAre("a.txt")));
  // Said once on the connection, not at every transfer.
  int told = 0;
  for (const std::string& line : h.Responses())
    told += line == "PASV address 127.0.0.2 replaced by the server's 127.0.0.1";
  EXPECT_EQ(told, 1);
}

TEST(WorkerDataAddress, ActiveModeTakesTheDataConnectionOnlyFromTheServer) {
  TRemoteTree tree;
  tree.AddDir("/", {FileLine("real.txt", 3)});
  // Someone else reaches the worker's data port before the server does and
  // offers a listing of its own.
  struct TStrangers {
    std::vector<TUniqueFd> Connections;  // the server's thread only
    std::atomic<int> Count{0};
  };
  auto strangers = std::make_shared<TStrangers>();
  TScriptedFtpServer server;
  server.AddConnection(
      StandardLogOn().Serve([tree = tree.Handler(), strangers](TFtpSession& s, const std::string& command) {
        if (command.starts_with("PORT ")) {
          s.SetActiveTarget(command.substr(5));
          TUniqueFd stranger = ConnectFromOtherAddress(s.ActiveTarget().second);
          if (!stranger) {
            s.RecordFailure("cannot connect from 127.0.0.2");
          } else {
            const std::string fake = FileLine("stolen.txt", 9) + "\r\n";
            ::send(stranger.Get(), fake.data(), fake.size(), MSG_NOSIGNAL);
            strangers->Connections.push_back(std::move(stranger));
            ++strangers->Count;
          }
          s.Reply("200 PORT command successful");
          return true;
        }
        return tree(s, command);
      }));
  server.Start();
  TWorkerHarness h(server.Host(), server.Port());
  h.GiveOnNeedJob(jkList);
  std::vector<std::string> listed;
  h.React = [&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncDirListed) listed = ListedNames(worker);
  };
  h.Start();
  ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncDirListed) + h.Count(ncDirListFailed) > 0; }));
  EXPECT_EQ(h.Count(ncDirListFailed), 0);
  EXPECT_THAT(listed, ElementsAre("real.txt"));
  EXPECT_THAT(server.Failures(), Not(Contains(HasSubstr("127.0.0.2"))));
  EXPECT_EQ(strangers->Count, 1);
}

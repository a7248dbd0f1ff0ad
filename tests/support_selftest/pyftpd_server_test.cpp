/*
 * Drives the pyftpdlib fixture through a raw FTP client. The tests cover log-on with right and
 * wrong passwords, a passive NLST within the advertised port range, and an active-mode upload that
 * lands in the root. They also check that Stop, restart, the destructor and a start timeout leave
 * no process behind. TPyFtpdTest supplies an already started Server(), while the lifetime tests
 * build their own server and skip when IsAvailable is false.
 */
#include "tests/support/pyftpd_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "tests/support/raw_ftp_client.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Signal 0 only probes; only ESRCH counts as gone.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// The 220 greeting has to be read before LogOn sends USER. It is checked with EXPECT, so the
// log-on reply is still returned on a mismatch.
TFtpReply LogOn(TRawFtpClient& client, TPyFtpdServer& server, const std::string& password) {
  client.Connect(server.Port());
  EXPECT_EQ(client.ReadReply().code, 220);
  return client.LogOn(server.User(), password);
}

class PyFtpdServer : public TPyFtpdTest {};

TEST_F(PyFtpdServer, LogsOnAndAnswersPwd) {
  TRawFtpClient client;
  EXPECT_EQ(LogOn(client, Server(), Server().Password()).code, 230);
  EXPECT_EQ(client.Command("PWD").Last(), "257 \"/\" is the current directory.");
}

// pyftpdlib holds back its answer to a wrong password for 3 seconds.
TEST_F(PyFtpdServer, RefusesAWrongPassword) {
  TRawFtpClient client;
  EXPECT_EQ(LogOn(client, Server(), "not-the-password").code, 530);
}

TEST_F(PyFtpdServer, ListsFilesMadeInItsRootOverItsPassiveRange) {
  // 120 files give three-digit names, f000 to f119.
  MakeNumberedFiles(Server().Root() / "many", 120, "f", ".txt", "data");
  TRawFtpClient client;
  ASSERT_EQ(LogOn(client, Server(), Server().Password()).code, 230);
  EXPECT_EQ(client.Command("CWD many").code, 250);

  const TFtpReply pasv = client.Command("PASV");
  ASSERT_EQ(pasv.code, 227);
  // The port is high * 256 + low, taken from the last two numbers in the 227 reply.
  const auto [host, port] = TRawFtpClient::ParsePasv(pasv.Last());
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_GE(port, Server().PassivePorts().first);
  EXPECT_LE(port, Server().PassivePorts().second);

  // The data connection is made right after PASV and before NLST, as passive mode requires.
  const TUniqueFd data = ConnectWithin(host, port, TMillis(5000), -1);
  // 125 when the server has already taken the data connection, else 150.
  EXPECT_EQ(client.Command("NLST").code / 100, 1);
  std::istringstream names(client.ReadAll(data));
  std::vector<std::string> listed;
  for (std::string name; std::getline(names, name);) {
    // NLST lines end in CRLF while getline splits only at LF, so the trailing CR is dropped here.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    listed.push_back(name);
  }
  EXPECT_EQ(client.ReadReply().code, 226);
  ASSERT_EQ(listed.size(), 120u);
  // Sorted because the listing order is not fixed; the zero padding makes text order match number
  // order.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed.front(), "f000.txt");
  EXPECT_EQ(listed.back(), "f119.txt");
}

TEST_F(PyFtpdServer, StoresAnUploadInItsRoot) {
  TRawFtpClient client;
  ASSERT_EQ(LogOn(client, Server(), Server().Password()).code, 230);
  EXPECT_EQ(client.Command("TYPE I").code, 200);
  // The listener must exist before STOR so the server has somewhere to open its data connection.
  const TUniqueFd listener = client.ListenActive();
  EXPECT_EQ(client.Command("STOR up.bin").code / 100, 1);
  std::string bytes(100000, '\0');
  // i * 7 wraps modulo 256 in a char. Byte 37, for example, is 259 mod 256 = 3, and since 7 is odd
  // every 256 bytes in a row take each value once, so a shifted or lost byte shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  {
    const TUniqueFd data = client.AcceptData(listener);
    client.WriteAll(data, bytes);
  }
  EXPECT_EQ(client.ReadReply().code, 226);
  EXPECT_EQ(ReadFile(Server().Root() / "up.bin"), bytes);
}

TEST_F(PyFtpdServer, StopLeavesNoProcess) {
  const pid_t pid = Server().Pid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0);
  Server().Stop();
  EXPECT_TRUE(ProcessGone(pid));
  EXPECT_EQ(Server().Pid(), -1);
  TRawFtpClient client;
  // Nothing listens on the port any more, so the connect is refused.
  EXPECT_THROW(client.Connect(Server().Port()), std::system_error);
  Server().Stop();  // a second stop is harmless
}

TEST_F(PyFtpdServer, RestartsOverTheSameFolder) {
  WriteFile(Server().Root() / "kept.txt", "kept");
  const pid_t first = Server().Pid();
  Server().Stop();
  // An empty string from Start means success.
  ASSERT_EQ(Server().Start(), "");
  EXPECT_NE(Server().Pid(), first);
  EXPECT_TRUE(ProcessGone(first));
  TRawFtpClient client;
  ASSERT_EQ(LogOn(client, Server(), Server().Password()).code, 230);
  // pyftpdlib answers SIZE only in binary mode.
  EXPECT_EQ(client.Command("TYPE I").code, 200);
  // 4 is the length of "kept", so the file survived the restart.
  EXPECT_EQ(client.Command("SIZE kept.txt").Last(), "213 4");
}

TEST(PyFtpdServerLifetime, DestructorStopsTheProcessAndRemovesItsFolder) {
  if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
  pid_t pid = -1;
  std::filesystem::path root;
  {
    TPyFtpdServer server;
    ASSERT_EQ(server.Start(), "");
    pid = server.Pid();
    root = server.Root();
    EXPECT_TRUE(std::filesystem::is_directory(root));
  }
  EXPECT_TRUE(ProcessGone(pid));
  // The root's parent is the server's temp folder, which the destructor removes too.
  EXPECT_FALSE(std::filesystem::exists(root.parent_path()));
}

TEST(PyFtpdServerLifetime, AFailedStartReportsTheLogAndLeavesNoProcess) {
  if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
  TPyFtpdOptions options;
  // 1 ms is far too short for start-up, forcing the timeout path.
  options.startTimeout = TMillis(1);
  TPyFtpdServer server(options);
  const std::string failure = server.Start();
  EXPECT_THAT(failure, StartsWith("pyftpdlib did not start: no start-up line within 1 ms"));
  EXPECT_THAT(failure, HasSubstr("--- server log ---"));
  // A Pid of -1 after the failed start shows the half-started process was ended and cleared.
  EXPECT_EQ(server.Pid(), -1);
}

}  // namespace
}  // namespace drelm::testing

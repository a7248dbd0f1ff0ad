// CR, LF and NUL from drelmftp-cli's command line never reach a server: a
// URL whose percent-decoded parts hold one, a local file name or a proxy
// log-on that holds one is a usage error, and the scripted server below,
// which answers like a real one, never sees the command they would inject.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>

#include "tests/cli/cli_process.h"
#include "tests/support/scripted_ftp_server.h"

using namespace drelm::testing;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Logs anybody on and refuses every other command, as a server would that
// holds nothing the client asks for.
TFtpScript AnswerLikeAServer() {
  return TFtpScript()
      .Reply("220 Ready")
      .ServeReplies([](const std::string& command) -> std::optional<std::string> {
        if (command.starts_with("USER ")) return "331 Password required";
        if (command.starts_with("PASS ")) return "230 Logged on";
        return "550 Refused";
      });
}

TEST(CliCommandInjection, BreaksInURLsNamesAndProxyLogOnsAreRefusedBeforeAnythingIsSent) {
  TScriptedFtpServer server;
  server.SetFallbackConnection(AnswerLikeAServer());
  server.Start();
  const std::string at = "@127.0.0.1:" + std::to_string(server.Port());
  const std::string proxy = "127.0.0.1:" + std::to_string(server.Port());
  TTempFolder work;
  MakeFolder(work / "run");
  WriteFile(work / "up\r\nDELE x", "up");
  WriteFile(work / "plain.txt", "plain");
  const std::vector<std::vector<std::string>> cases = {
      {"get", "ftp://u:pw%0D%0ADELE%20x" + at + "/f.bin"},                               // password
      {"get", "ftp://u%0D%0ADELE%20x:pw" + at + "/f.bin"},                               // user
      {"get", "ftp://u:pw" + at + "/a%0D%0ADELE%20x"},                                   // file name
      {"get", "ftp://u:pw" + at + "/a%0d%0aDELE%20x"},                                   // lower-case escapes
      {"get", "ftp://u:pw" + at + "/dir%0ADELE%20x/f.bin"},                              // folder, LF alone
      {"get", "-r", "ftp://u:pw" + at + "/d%0D%0ADELE%20x/"},                            // folder tree
      {"get", "ftp://u:pw" + at + "/a\r\nDELE x"},                                       // raw bytes
      {"ls", "ftp://u:pw" + at + "/d%0D%0ADELE%20x"},                                    // listing
      {"rm", "-r", "ftp://u:pw" + at + "/d%00DELE%20x"},                                 // NUL
      {"put", (work / "up\r\nDELE x").string(), "ftp://u:pw" + at + "/"},                // local name
      {"put", (work / "plain.txt").string(), "ftp://u:pw" + at + "/in%0D%0ADELE%20x/"},  // remote folder
      {"get", "--proxy", proxy + ":pu\r\nDELE x:pp", "ftp://u:pw@far.example/f.bin"},    // proxy user
      {"get", "--proxy", proxy, "ftp://u:pw@far.example%0D%0ADELE%20x/f.bin"},  // host sent to the proxy
  };
  const std::regex errorAndHint("drelmftp-cli: [^\n]+\nTry 'drelmftp-cli --help' for more information\\.\n");
  for (const auto& args : cases) {
    const TCliResult result = RunCli(args, work / "run");
    EXPECT_EQ(result.Status, 2) << ::testing::PrintToString(args) << "\n" << result.All();
    EXPECT_THAT(result.Err, ::testing::ContainsRegex("CR.*LF")) << ::testing::PrintToString(args);
    // One line for the problem: the breaks are shown, not written.
    EXPECT_TRUE(std::regex_match(result.Err, errorAndHint)) << ::testing::PrintToString(args) << "\n"
                                                            << result.Err;
    EXPECT_THAT(result.All(), ::testing::Not(HasSubstr("pw%0D")));  // the password stays masked
  }
  for (const std::string& command : server.Commands())
    EXPECT_THAT(command, ::testing::Not(HasSubstr("DELE")));
  // Refused before any connection was made.
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

// Names found inside a local tree come from the disk, not the command line:
// the walk itself keeps them from the server.
TEST(CliCommandInjection, ABrokenNameInsideAnUploadedTreeIsNeverSent) {
  TScriptedFtpServer server;
  server.SetFallbackConnection(AnswerLikeAServer());
  server.Start();
  TTempFolder work;
  MakeFolder(work / "run");
  WriteFile(work / "tree" / "in\r\nDELE x", "in");
  MakeFolder(work / "tree" / "sub\r\nDELE y");
  const TCliResult result = RunCli(
      {"put", "-r", (work / "tree").string(), "ftp://u:pw@127.0.0.1:" + std::to_string(server.Port()) + "/"},
      work / "run");
  EXPECT_NE(result.Status, 2) << result.All();
  EXPECT_THAT(server.Commands(), ::testing::Contains(::testing::StartsWith("MKD ")));  // the tree was walked
  for (const std::string& command : server.Commands())
    EXPECT_THAT(command, ::testing::Not(HasSubstr("DELE")));
}

}  // namespace

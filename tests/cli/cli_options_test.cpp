// drelmftp-cli's command line: what it accepts and what is a usage error.
#include "cli/cli_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace drelm;
using namespace drelm::cli;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TEST(CliOptions, CommonOptionsAnywhereOnTheLine) {
  const TParsedCommandLine parsed =
      ParseCommandLine({"--threads",    "7",         "get",          "ftp://h/a",
                        "-o",           "out",       "--attempts=9", "--active",
                        "--no-resume",  "--ascii",   "--limit",      "1000",
                        "--timeout",    "30",        "--proxy",      "p.example:8021:pu:pp",
                        "--proxy-mode", "userlogin", "--http-proxy", "w.example:3128",
                        "--save-queue", "later.lfq", "-r",           "--verbose",
                        "ftp://h/b"});
  ASSERT_EQ(parsed.Error, "");
  const TCliOptions& o = parsed.Options;
  EXPECT_EQ(o.Command, TCommand::Get);
  EXPECT_THAT(o.Arguments, ElementsAre("ftp://h/a", "ftp://h/b"));
  EXPECT_EQ(o.OutputDir, "out");
  EXPECT_EQ(o.Threads, 7);
  EXPECT_EQ(o.Attempts, 9);
  EXPECT_TRUE(o.Active);
  EXPECT_TRUE(o.NoResume);
  EXPECT_EQ(o.Type, client::TTransferType::ASCII);
  EXPECT_EQ(o.Limit, 1000);
  EXPECT_EQ(o.Timeout, 30);
  EXPECT_EQ(o.Proxy, "p.example:8021:pu:pp");
  EXPECT_EQ(o.ProxyMode, engine::pmUSERLogin);
  EXPECT_EQ(o.HttpProxy, "w.example:3128");
  EXPECT_EQ(o.SaveQueue, "later.lfq");
  EXPECT_TRUE(o.Recursive);
  EXPECT_TRUE(o.Verbose);
}

TEST(CliOptions, Defaults) {
  const TParsedCommandLine parsed = ParseCommandLine({"run", "q.lfq"});
  ASSERT_EQ(parsed.Error, "");
  const TCliOptions& o = parsed.Options;
  EXPECT_EQ(o.Command, TCommand::Run);
  EXPECT_EQ(o.Threads, 5);
  EXPECT_EQ(o.Attempts, 3);
  EXPECT_FALSE(o.Active);
  EXPECT_EQ(o.Type, client::TTransferType::Binary);
  EXPECT_EQ(o.SaveQueue, "interrupted.lfq");
  EXPECT_EQ(o.OutputDir, ".");
}

TEST(CliOptions, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "no command"},
      {{"fetch", "ftp://h/a"}, "unknown command"},
      {{"get"}, "at least one URL"},
      {{"put", "ftp://h/"}, "local path"},
      {{"ls"}, "one URL"},
      {{"ls", "ftp://h/", "ftp://i/"}, "one URL"},
      {{"rm", "ftp://h/d"}, "-r"},
      {{"run"}, "one queue file"},
      {{"get", "ftp://h/a", "--threads", "0"}, "from 1 to 16"},
      {{"get", "ftp://h/a", "--threads", "17"}, "from 1 to 16"},
      {{"get", "ftp://h/a", "--threads", "5x"}, "from 1 to 16"},
      {{"get", "ftp://h/a", "--attempts", "51"}, "from 1 to 50"},
      {{"get", "ftp://h/a", "--limit", "-1"}, "--limit"},
      {{"get", "ftp://h/a", "--timeout"}, "needs a value"},
      {{"get", "ftp://h/a", "--ascii", "--binary"}, "exclude each other"},
      {{"get", "ftp://h/a", "--proxy", "nohost"}, "HOST:PORT"},
      {{"get", "ftp://h/a", "--proxy", "h:99999"}, "HOST:PORT"},
      {{"get", "ftp://h/a", "--proxy", "h:21:user"}, "HOST:PORT"},
      {{"get", "ftp://h/a", "--proxy-mode", "pasv"}, "user or userlogin"},
      {{"get", "ftp://h/a", "--http-proxy", "h:80:u:p"}, "HOST:PORT"},
      {{"get", "ftp://h/a", "--frobnicate"}, "unknown option"},
      {{"get", "ftp://h/a", "--active=yes"}, "takes no value"},
      {{"ls", "-r", "ftp://h/"}, "-r is for"},
      {{"get", "ftp://h/a", "--verbose", "--quiet"}, "exclude each other"},
      {{"get", "ftp://h/a", "--tls", "--no-tls"}, "exclude each other"},
      {{"get", "ftp://h/a", "--tls=yes"}, "takes no value"},
      {{"get", "ftp://h/a", "--trust", "SHA256:00:11"}, "SHA-256 fingerprint"},
      {{"get", "ftp://h/a", "--trust", "SHA1:" + std::string(64, 'a')}, "SHA-256 fingerprint"},
      {{"get", "ftp://h/a", "--trust"}, "needs a value"},
      {{"get", "ftp://h/a", "--ca-file="}, "needs a file name"},
  };
  for (const auto& c : cases) {
    const TParsedCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_THAT(parsed.Error, HasSubstr(c.error)) << ::testing::PrintToString(c.args);
  }
}

TEST(CliOptions, TlsChoices) {
  EXPECT_EQ(ParseCommandLine({"ls", "ftp://h/"}).Options.Tls, drelm::engine::tmExplicitIfOffered);
  EXPECT_EQ(ParseCommandLine({"ls", "--tls", "ftp://h/"}).Options.Tls, drelm::engine::tmExplicitRequired);
  EXPECT_EQ(ParseCommandLine({"ls", "ftp://h/", "--no-tls"}).Options.Tls, drelm::engine::tmPlain);
  const TParsedCommandLine parsed = ParseCommandLine(
      {"ls", "--ca-file", "authorities.pem", "--trust=sha256:" + std::string(64, 'a'), "ftps://h/"});
  ASSERT_EQ(parsed.Error, "");
  EXPECT_EQ(parsed.Options.CaFile, "authorities.pem");
  EXPECT_EQ(parsed.Options.Trust.size(), 7u + 32 * 3 - 1);
  EXPECT_TRUE(parsed.Options.Trust.starts_with("SHA256:AA:AA:"));
}

TEST(CliOptions, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(ParseCommandLine({"get", "--help"}).Options.Command, TCommand::Help);
  EXPECT_EQ(ParseCommandLine({"--version", "nonsense"}).Error, "");
  EXPECT_EQ(ParseCommandLine({"-V"}).Options.Command, TCommand::Version);
}

TEST(CliOptions, DoubleDashEndsTheOptions) {
  const TParsedCommandLine parsed = ParseCommandLine({"put", "--", "-odd name", "ftp://h/up/"});
  ASSERT_EQ(parsed.Error, "");
  EXPECT_THAT(parsed.Options.Arguments, ElementsAre("-odd name", "ftp://h/up/"));
}

}  // namespace

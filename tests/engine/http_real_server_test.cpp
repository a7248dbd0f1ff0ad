// HTTP retrieval against a real web server (nginx on a loopback port):
// whole files dated from Last-Modified, a partial file continued with a
// range, a redirection of the server's own, a refused file, and a request
// in the proxy's absolute form. Skipped when nginx cannot start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/date_time.h"
#include "platform/file_time.h"
#include "tests/engine/http_run.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/nginx_server.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
namespace platform = drelm::platform;

namespace {

// 17 September 2020 12:26:40 UTC, and 37 seconds.
constexpr std::int64_t kServedTime = 1600345600 + 37;

// The date the file gets: the server's Greenwich time taken as written,
// without the seconds.
std::int64_t ExpectedLocalTime(std::int64_t served) {
  const std::time_t t = static_cast<std::time_t>(served);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return static_cast<std::int64_t>(DateTimeToUnixTime(
      EncodeDate(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday) + EncodeTime(utc.tm_hour, utc.tm_min)));
}

class HttpRealServer : public TNginxTest {
 protected:
  TNginxOptions ServerOptions() const override {
    TNginxOptions options;
    options.serverDirectives =
        "    location = /moved { return 302 http://127.0.0.1:$server_port/files/Data.bin; }\n";
    return options;
  }

  void SetUp() override {
    TNginxTest::SetUp();
    if (IsSkipped()) return;
    content_ = PatternBytes(3 << 20, 11);
    WriteFile(Server().Root() / "files/Data.bin", content_);
    ASSERT_TRUE(platform::SetFileModTime((Server().Root() / "files/Data.bin").string(), kServedTime));
  }

  std::string content_;
};

TEST_F(HttpRealServer, FetchesAWholeFileDatedFromLastModified) {
  THttpRun run(Server().Host(), Server().Port(), "/files/", "Data.bin");
  run.Run();
  ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage << "\n" << Server().Log();
  EXPECT_EQ(ReadFile(run.Local("Data.bin")), content_);
  EXPECT_EQ(run.Outcome.Size, static_cast<std::int64_t>(content_.size()));
  EXPECT_FALSE(run.Outcome.Resumed);
  EXPECT_EQ(platform::FileModTime(run.Local("Data.bin").string()), ExpectedLocalTime(kServedTime));
}

TEST_F(HttpRealServer, ContinuesAPartialFileWithARange) {
  THttpRun run(Server().Host(), Server().Port(), "/files/", "Data.bin");
  WriteFile(run.Local("Data.bin"), content_.substr(0, 1000000));
  run.Run();
  ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage << "\n" << Server().Log();
  EXPECT_TRUE(run.Outcome.Resumed);  // the server answered 206
  EXPECT_EQ(ReadFile(run.Local("Data.bin")), content_);
  EXPECT_THAT(Server().Log(), ::testing::HasSubstr("\"GET /files/Data.bin HTTP/1.0\" 206 "));
}

TEST_F(HttpRealServer, FollowsTheServersRedirection) {
  THttpRun run(Server().Host(), Server().Port(), "/", "moved");
  run.Run();
  ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage << "\n" << Server().Log();
  EXPECT_EQ(run.Outcome.RemoteDir, "/files/");
  EXPECT_EQ(ReadFile(run.Local("Data.bin")), content_);
  EXPECT_FALSE(fs::exists(run.Local("moved")));
}

TEST_F(HttpRealServer, AMissingFileFailsAndLeavesTheLocalFileAsItWas) {
  THttpRun run(Server().Host(), Server().Port(), "/files/", "missing.bin");
  WriteFile(run.Local("missing.bin"), "mine");
  run.Run();
  EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
  EXPECT_EQ(run.Outcome.ErrorMessage, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(ReadFile(run.Local("missing.bin")), "mine");
}

TEST_F(HttpRealServer, AcceptsTheAbsoluteFormAProxyIsSent) {
  // The server itself plays the proxy: it takes the path of the absolute URL.
  THttpRun run("www.example.test", 8080, "/files/", "Data.bin");
  run.Proxy = Server().Host() + ":" + std::to_string(Server().Port());
  run.Run();
  ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage << "\n" << Server().Log();
  EXPECT_EQ(ReadFile(run.Local("Data.bin")), content_);
  EXPECT_THAT(Server().Log(),
              ::testing::HasSubstr("\"HEAD http://www.example.test:8080/files/Data.bin HTTP/1.0\" 200 "));
}

}  // namespace

// The version check against a scripted web server on 127.0.0.1: the
// published release read from "verinfo.dat", the threshold, refusals and
// malformed files, the proxy form and a bad proxy setting, the usage
// report's request byte for byte and when it is not sent, hostile answers,
// and stopping.
#include "online/version_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http_head_reader.h"
#include "online/answer_reader.h"
#include "platform/headless_event_loop.h"
#include "tests/online/online_run.h"
#include "tests/support/scripted_http_server.h"

using namespace drelm::online;
using namespace drelm::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Day counts with a fraction for the time of day. The two values lie on either side of the last
// day on which a usage report is sent, as TheReportStaysHomeWhenItIsNotDue shows.
constexpr double kBeforeLastReportDay = 36300.5;  // 20 May 1999, noon
constexpr double kAfterLastReportDay = 36310.01;  // 30 May 1999, just after midnight

THttpAnswer VerInfo(const std::string& body, const std::string& status = "HTTP/1.0 200 OK") {
  return HttpAnswer(status, {"Content-Type: text/plain"}, body);
}

// Fixture that builds a new check from Config on each run, so tests change Config before RunToEnd.
// The record is bound to each new check.
class VersionCheckTest : public ::testing::Test {
 protected:
  void Serve(TScriptedHttpServer::THandler handler) {
    server_ = std::make_unique<TScriptedHttpServer>(std::move(handler));
    server_->Start();
    Config.ServerHost = "127.0.0.1";
    Config.ServerPort = server_->Port();
  }
  // A POST is the usage report and gets a short reply. Every other request gets the version file,
  // so report tests see both requests answered.
  void ServeVersion(const std::string& body) {
    Serve([body](const THttpRequestSeen& request) {
      if (request.Method() == "POST") return HttpAnswer("HTTP/1.0 200 OK", {}, "thanks\r\n");
      return VerInfo(body);
    });
  }
  // Replaces any earlier check_ with one built from the current Config. An ASSERT here returns
  // only from this helper.
  void RunToEnd() {
    check_ = std::make_unique<TNewVerCheck>(Loop, Config);
    RecordCheck(*check_, Record);
    check_->Start();
    ASSERT_TRUE(Loop.RunUntil([this] { return Record.Ended; }, 20000)) << "the check did not end";
  }
  TScriptedHttpServer& Server() { return *server_; }

  // UserDir is the prefix of every path requested, as in "/~drelm/drelmftp/verinfo.dat". The
  // default day is before the last report day, so only the counters decide whether a report goes
  // out.
  void SetUp() override {
    Config.UserDir = "/~drelm";
    Config.NowDays = kBeforeLastReportDay;
  }
  // The check is destroyed before the server is stopped, while the loop it was built on still
  // exists.
  void TearDown() override {
    check_.reset();
    if (server_) server_->Stop();
  }

  drelm::platform::THeadlessEventLoop Loop;
  std::unique_ptr<TScriptedHttpServer> server_;
  TVersionCheckConfig Config;
  std::unique_ptr<TNewVerCheck> check_;
  TCheckRecord Record;
};

TEST_F(VersionCheckTest, ReadsThePublishedRelease) {
  ServeVersion("13300\r\n1.4 beta\r\n1\r\nFaster listings\r\nNew search window\r\n\r\nnot a note\r\n");
  RunToEnd();
  EXPECT_THAT(Record.Events, ElementsAre("version", "end"));
  EXPECT_EQ(Record.Info.Build, 13300);
  EXPECT_EQ(Record.Info.VersionText, "1.4 beta");
  EXPECT_EQ(Record.Info.ReleaseKind, 1);
  EXPECT_THAT(Record.Info.ReleaseNotes, ElementsAre("Faster listings", "New search window"));
  EXPECT_TRUE(Record.Info.IsNewer());
  ASSERT_EQ(Server().Requests().size(), 1u);
  const THttpRequestSeen request = Server().Requests()[0];
  // Exact request line and header order of the plain GET, with Connection first.
  EXPECT_EQ(request.RequestLine, "GET /~drelm/drelmftp/verinfo.dat HTTP/1.0");
  EXPECT_THAT(request.HeaderLines, ElementsAre("Connection: Close", "Accept: */*",
                                               "Host: 127.0.0.1:" + std::to_string(Server().Port())));
}

// Build 13207 is not newer and 13208 is, which places the threshold between them. -1 parses but is
// not newer. The release kind does not matter: kind 2 is on the older build and 0 on the newer. A
// file ending after the kind has no notes.
TEST_F(VersionCheckTest, TheThresholdDecidesWhatIsNewer) {
  struct TCase {
    const char* Body;
    bool Newer;
  };
  const TCase cases[] = {{"13207\n1.3\n2\n", false}, {"13208\n1.4\n0\n", true}, {"-1\nx\n5\n", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    Record = {};
    ServeVersion(c.Body);
    RunToEnd();
    ASSERT_THAT(Record.Events, ElementsAre("version", "end"));
    EXPECT_EQ(Record.Info.IsNewer(), c.Newer);
    EXPECT_TRUE(Record.Info.ReleaseNotes.empty());
    server_->Stop();
  }
}

// Refused statuses, 404 as well as a redirect, share one text. Unparsable numbers quote the value.
// 99999999999 lies beyond a 32-bit int's 2147483647, and an empty file quotes ''. A default
// THttpAnswer closes without a byte.
TEST_F(VersionCheckTest, FailuresEndWithTheirMessage) {
  struct TCase {
    const char* Name;
    THttpAnswer Answer;
    std::string Message;
  };
  THttpAnswer endlessBody = VerInfo("13300\r\n");
  endlessBody.End = THttpEnd::EndlessHeader;
  // Three header lines and then 30000 notes, to trip the line-count bound of the answer reader.
  std::string manyNotes = "13300\n1.4\n0\n";
  for (int i = 0; i < 30000; ++i) manyNotes += "note\n";
  const TCase cases[] = {
      {"not found", VerInfo("", "HTTP/1.0 404 Not Found"), NoVersionInfoText()},
      {"redirected", VerInfo("", "HTTP/1.0 301 Moved"), NoVersionInfoText()},
      {"build not a number", VerInfo("abc\n1.4\n0\n"), "'abc' is not a valid integer value"},
      {"kind not a number", VerInfo("13300\n1.4\nmajor\n"), "'major' is not a valid integer value"},
      {"build beyond 32 bits", VerInfo("99999999999\n1.4\n0\n"),
       "'99999999999' is not a valid integer value"},
      {"empty file", VerInfo(""), "'' is not a valid integer value"},
      {"garbage page", VerInfo("<html><body>Not here</body></html>\n"), "is not a valid integer value"},
      {"dropped", THttpAnswer{}, "connection closed by server"},
      {"endless line", endlessBody, AnswerLineTooLongText()},
      {"endless notes", VerInfo(manyNotes), AnswerTooManyLinesText()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Record = {};
    Serve([answer = c.Answer](const THttpRequestSeen&) { return answer; });
    RunToEnd();
    EXPECT_THAT(Record.Events, ElementsAre("failure", "end"));
    EXPECT_THAT(Record.Failure, HasSubstr(c.Message));
    server_->Stop();
  }
}

// A status line holding only "HTTP/1.0", with no code, is not treated as a refusal. The body is
// read and the kind 2 is reported.
TEST_F(VersionCheckTest, AShortStatusLineIsNotRefused) {
  Serve([](const THttpRequestSeen&) { return VerInfo("13300\n1.4\n2\n", "HTTP/1.0"); });
  RunToEnd();
  EXPECT_THAT(Record.Events, ElementsAre("version", "end"));
  EXPECT_EQ(Record.Info.ReleaseKind, 2);
}

// HTTPProxy is one "host:port" string. The check connects there and sends the absolute URL, and
// with port 80 the Host header names the update server without a port.
TEST_F(VersionCheckTest, ThroughTheProxyOfTheSettings) {
  ServeVersion("13300\n1.4\n0\n");
  Config.ServerHost = "update.invalid";
  Config.ServerPort = 80;
  Config.HTTPProxy = "127.0.0.1:" + std::to_string(Server().Port());
  RunToEnd();
  EXPECT_THAT(Record.Events, ElementsAre("version", "end"));
  ASSERT_EQ(Server().Requests().size(), 1u);
  EXPECT_EQ(Server().Requests()[0].RequestLine,
            "GET http://update.invalid/~drelm/drelmftp/verinfo.dat HTTP/1.0");
  EXPECT_EQ(Server().Requests()[0].Header("Host"), "update.invalid");
}

// The port part of the proxy setting goes through the same integer parsing as the file's numbers.
// Its failure ends the check before any request is sent.
TEST_F(VersionCheckTest, AProxyPortThatIsNoNumberFailsTheCheck) {
  ServeVersion("13300\n1.4\n0\n");
  Config.HTTPProxy = "127.0.0.1:web";
  RunToEnd();
  EXPECT_THAT(Record.Events, ElementsAre("failure", "end"));
  EXPECT_EQ(Record.Failure, "'web' is not a valid integer value");
  EXPECT_TRUE(Server().Requests().empty());
}

// Seven starts are enough to send a report, and it goes before the GET, so "report" precedes
// "version". Raw holds the head only, in a different header order from the GET. Content-Length 35
// is "starts=7" (8) + "&uptime=3600" (12) + "&since=19990101" (15).
TEST_F(VersionCheckTest, TheUsageReportByteForByte) {
  ServeVersion("13207\n1.3\n2\n");
  Config.Usage = TUsageCounters{7, 3600, "19990101"};
  RunToEnd();
  EXPECT_THAT(Record.Events, ElementsAre("report", "version", "end"));
  ASSERT_EQ(Server().Requests().size(), 2u);
  const THttpRequestSeen report = Server().Requests()[0];
  const std::string host = "127.0.0.1:" + std::to_string(Server().Port());
  EXPECT_EQ(report.Raw, "POST /~drelm/drelmftp/cgi-bin/stats.cgi HTTP/1.0\r\nAccept: */*\r\nHost: " + host +
                            "\r\nConnection: Close\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: 35\r\n\r\n");
  EXPECT_EQ(report.Body, "starts=7&uptime=3600&since=19990101");
  EXPECT_EQ(Server().Requests()[1].Method(), "GET");
}

// No counters, two starts, or a day past the last report day each keep the POST from being sent.
// Nine starts still send nothing after that day. In every case only the GET reaches the server.
TEST_F(VersionCheckTest, TheReportStaysHomeWhenItIsNotDue) {
  struct TCase {
    const char* Name;
    std::optional<TUsageCounters> Usage;
    double Now;
  };
  const TCase cases[] = {
      {"usage not counted", std::nullopt, kBeforeLastReportDay},
      {"two starts", TUsageCounters{2, 10, "19990101"}, kBeforeLastReportDay},
      {"after the last day", TUsageCounters{9, 10, "19990101"}, kAfterLastReportDay},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Record = {};
    ServeVersion("13207\n1.3\n2\n");
    Config.Usage = c.Usage;
    Config.NowDays = c.Now;
    RunToEnd();
    EXPECT_THAT(Record.Events, ElementsAre("version", "end"));
    ASSERT_EQ(Server().Requests().size(), 1u);
    EXPECT_EQ(Server().Requests()[0].Method(), "GET");
    server_->Stop();
  }
}

// The file's first line arrives and the rest is paused for 60000 ms, so the stop lands during the
// read. Only "end" follows: no failure and no version.
TEST_F(VersionCheckTest, StoppingEndsTheCheckWithoutNotifications) {
  Serve([](const THttpRequestSeen&) {
    THttpAnswer answer = VerInfo("13300\n");
    answer.Pieces = {"1.4\n0\n"};
    answer.PauseBeforePiece = TMillis(60000);
    return answer;
  });
  check_ = std::make_unique<TNewVerCheck>(Loop, Config);
  RecordCheck(*check_, Record);
  check_->Start();
  // Waiting until the server has the request makes the stop cut the read rather than the connect.
  ASSERT_TRUE(Loop.RunUntil([this] { return !Server().Requests().empty(); }, 20000));
  EXPECT_TRUE(check_->Running());
  check_->Stop();
  ASSERT_TRUE(Loop.RunUntil([this] { return Record.Ended; }, 20000));
  EXPECT_THAT(Record.Events, ElementsAre("end"));
  EXPECT_FALSE(check_->Running());
}

}  // namespace

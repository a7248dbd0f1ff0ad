// The FTP search against a scripted web service on 127.0.0.1: a recorded
// answer read into hits, the request as the service receives it directly
// and through a proxy, failures of the service, hostile answers (endless
// lines, huge bodies, garbage, dropped connections) and stopping.
#include "online/ftp_search.h"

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

// An answer as the service writes it: a page, the preformatted block with
// one line per hit, the rest of the page.
const std::string kRecordedBody =
    "<HTML><HEAD><TITLE>FTP search results</TITLE></HEAD>\r\n"
    "<BODY><H2>Results</H2>\r\n"
    "<PRE>     1 -rw-r--r--  <B> 1433600</B> 1998 Dec 12  <A HREF=\"ftp://ftp.a.test\">ftp.a.test</A> "
    "<A HREF=\"ftp://ftp.a.test/pub/tools\">/pub/tools</A> "
    "<A HREF=\"ftp://ftp.a.test/pub/tools/x.zip\">x.zip</A>\r\n"
    "     2 drwxr-xr-x  <B> 512</B> 1999 Jan 02  <A HREF=\"ftp://ftp.b.test\">ftp.b.test</A> "
    "<A HREF=\"ftp://ftp.b.test/mirror/x.zip\">/mirror/x.zip</A>\r\n"
    "     3 -rw-r--r--  <B> 99</B> 1997 Mar 03  <A HREF=\"ftp://ftp.c.test\">ftp.c.test</A> "
    "<A HREF=\"ftp://ftp.c.test/\">/</A> <A HREF=\"ftp://ftp.c.test/x.zip\">x.zip</A>\r\n"
    "</PRE>\r\n"
    "<P>never read as a hit <A HREF=\"x\">y</A></P></BODY></HTML>\r\n";

THttpAnswer Page(const std::string& body, const std::string& status = "HTTP/1.0 200 OK") {
  return HttpAnswer(status, {"Content-Type: text/html"}, body);
}

// Fixture for one search per test: a headless loop, a search bound to it and a record that SetUp
// wires to every callback. Members are destroyed in reverse order, so Search goes before the Loop
// it was built with. The scripted server is made anew by each Serve call.
class FTPSearchTest : public ::testing::Test {
 protected:
  void Serve(TScriptedHttpServer::THandler handler) {
    server_ = std::make_unique<TScriptedHttpServer>(std::move(handler));
    server_->Start();
    Search.ServiceHost = "127.0.0.1";
    Search.ServicePort = server_->Port();
  }
  // Pumps the loop until OnEndSearch sets Record.Ended, and gives up after 20000 ms. An ASSERT in
  // a void helper returns only from the helper, so the calling test carries on and its own
  // expectations report what went wrong.
  void RunToEnd() {
    Search.Search();
    ASSERT_TRUE(Loop.RunUntil([this] { return Record.Ended; }, 20000)) << "the search did not end";
  }
  TScriptedHttpServer& Server() { return *server_; }

  drelm::platform::THeadlessEventLoop Loop;
  std::unique_ptr<TScriptedHttpServer> server_;
  TFTPSearch Search{Loop};
  TSearchRecord Record;

  // Callbacks are bound before any test body runs, so even the first "connecting" is recorded.
  // "x.zip" is the query of every test that sets no filename of its own.
  void SetUp() override {
    RecordSearch(Search, Record);
    Search.Filename = "x.zip";
  }
  // server_ may be null here: NoServiceListeningFails resets it.
  void TearDown() override {
    if (server_) server_->Stop();
  }
};

TEST_F(FTPSearchTest, RecordedAnswerGivesOneRowPerHit) {
  Serve([](const THttpRequestSeen&) { return Page(kRecordedBody); });
  RunToEnd();
  EXPECT_THAT(Record.Events, ElementsAre("connecting", "connected", "hit", "hit", "hit", "end"));
  ASSERT_EQ(Record.Hits.size(), 3u);
  EXPECT_EQ(Record.Hits[0].URL, "ftp://ftp.a.test/pub/tools/x.zip");
  EXPECT_EQ(Record.Hits[0].Size, "1433600");
  EXPECT_FALSE(Record.Hits[0].IsDirectory);
  EXPECT_EQ(Record.Hits[1].URL, "ftp://ftp.b.test/mirror/x.zip");
  EXPECT_TRUE(Record.Hits[1].IsDirectory);
  // Path "/" and name "x.zip" are joined without collapsing the slashes, giving a double slash
  // after the host.
  EXPECT_EQ(Record.Hits[2].URL, "ftp://ftp.c.test//x.zip");
  EXPECT_FALSE(Search.Searching());
}

// Traces the settings into the query. "two words" becomes query=two+words, Domain fills limdom,
// and MaxHits 20 appears as hits=20. Minsize 0 leaves limsize1 empty while Maxsize 4096 fills
// limsize2, and SortOrder 2 appears as sort=hostdist.
TEST_F(FTPSearchTest, TheServiceSeesTheQueryOfTheWindow) {
  Serve([](const THttpRequestSeen&) { return Page("<PRE></PRE>\r\n"); });
  Search.Filename = "two words";
  Search.Domain = "test";
  Search.MaxHits = 20;
  Search.Minsize = 0;
  Search.Maxsize = 4096;
  Search.SortOrder = 2;
  RunToEnd();
  ASSERT_EQ(Server().Requests().size(), 1u);
  const THttpRequestSeen request = Server().Requests()[0];
  EXPECT_EQ(request.Method(), "GET");
  EXPECT_EQ(request.Target(),
            "/cgi-bin/search?form=medium&query=two+words&doit=Search&type=Case+insensitive+substring+search"
            "&hits=20&matches=&hitsprmatch=&limdom=test&limpath=&limsize1=&limsize2=4096&f1=Count&f2=Mode"
            "&f3=Size&f4=Date&f5=Host&f6=Path&header=none&sort=hostdist&trlen=20");
  // A direct request names the host together with the port it connected to.
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(Server().Port()));
  EXPECT_EQ(request.Header("User-Agent"), "DrelmFTP");
  EXPECT_EQ(request.Header("Accept"), "*/*");
  // The empty block in capitals: no hits, no failure.
  EXPECT_THAT(Record.Events, ElementsAre("connecting", "connected", "end"));
}

// Only the connection goes to the proxy. The request line carries the service's absolute URL, and
// with ServicePort 80 the Host header names the service without a port.
TEST_F(FTPSearchTest, ThroughAProxyTheTargetIsAbsolute) {
  // The scripted server plays the proxy; the service's host is never looked up.
  Serve([](const THttpRequestSeen&) { return Page(kRecordedBody); });
  // ".invalid" is a reserved top-level name that never resolves, so any attempt to reach it
  // directly would fail the test.
  Search.ServiceHost = "ftpsearch.invalid";
  Search.ServicePort = 80;
  Search.HTTPProxyServer = "127.0.0.1";
  Search.HTTPProxyPort = Server().Port();
  RunToEnd();
  ASSERT_EQ(Server().Requests().size(), 1u);
  // rfind with start 0 only checks that the target begins with the prefix. The rest of the query
  // is covered by the direct test.
  EXPECT_EQ(Server().Requests()[0].Target().rfind(
                "http://ftpsearch.invalid/cgi-bin/search?form=medium&query=x.zip&", 0),
            0u);
  EXPECT_EQ(Server().Requests()[0].Header("Host"), "ftpsearch.invalid");
  EXPECT_EQ(Record.Hits.size(), 3u);
}

// Every case must give exactly connecting, connected, error, end, with a message containing the
// case's text. The connection succeeds in all of them, and only the answer differs.
TEST_F(FTPSearchTest, FailuresEndWithAClearMessage) {
  struct TCase {
    const char* Name;
    THttpAnswer Answer;
    std::string Message;
  };
  THttpAnswer dropped;  // closes without a byte
  // Only a status line is sent. The expected text comes from the engine's head reader, so this
  // case fails while the head is still being read.
  THttpAnswer endlessHead = HttpAnswer("HTTP/1.0 200 OK", {});
  endlessHead.Bytes = "HTTP/1.0 200 OK\r\n";
  endlessHead.End = THttpEnd::EndlessHeader;
  // The head here is complete, so the line that never ends falls in the body. The answer reader's
  // line-length limit must trip, not the head reader's.
  THttpAnswer endlessBody = Page("<html>\r\n");
  endlessBody.End = THttpEnd::EndlessHeader;  // one line that never ends
  // 30000 lines of 5 bytes make only 150000 bytes. Many lines but a small body single out the
  // line-count bound.
  std::string manyLines;
  for (int i = 0; i < 30000; ++i) manyLines += "<br>\n";
  // Lines of 16000 bytes plus a newline are added until the body reaches 5 << 20 = 5242880 bytes,
  // which takes 328 lines. Few but long lines single out the size bound.
  const std::string bigLine(16000, 'x');
  std::string hugeBody;
  while (hugeBody.size() < (std::size_t{5} << 20)) hugeBody += bigLine + "\n";
  std::string garbage;
  // All 256 byte values, with byte 10 turned into a space so each copy stays one line. Two copies
  // are joined by a newline, and without a block the answer is unexpected.
  for (int i = 0; i < 256; ++i) garbage.push_back(static_cast<char>(i == '\n' ? ' ' : i));
  const TCase cases[] = {
      {"not found", Page("", "HTTP/1.0 404 Not Found"), "HTTP/1.0 404 Not Found"},
      {"moved", Page("", "HTTP/1.0 302 Found"), "HTTP/1.0 302 Found"},
      {"no pre block", Page("<html><body>maintenance</body></html>\r\n"), UnexpectedResponseText()},
      {"garbage", Page(garbage + "\n" + garbage), UnexpectedResponseText()},
      {"dropped", dropped, "connection closed by server"},
      {"endless head line", endlessHead, drelm::engine::HttpLineTooLongText()},
      {"endless body line", endlessBody, AnswerLineTooLongText()},
      {"endless lines", Page(manyLines), AnswerTooManyLinesText()},
      {"huge body", Page(hugeBody), AnswerTooLargeText()},
  };
  // Each case clears the record and serves its own answer from a fresh server. The server is
  // stopped at the end of the case so the next Serve starts alone.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Record = {};
    Serve([answer = c.Answer](const THttpRequestSeen&) { return answer; });
    RunToEnd();
    EXPECT_THAT(Record.Events, ElementsAre("connecting", "connected", "error", "end"));
    EXPECT_THAT(Record.Error, HasSubstr(c.Message));
    server_->Stop();
  }
}

// The answer stops in the middle of the second row's host link. The partial row is still read as a
// hit, and the drop after hits ends the search with no error event. That contrasts with the
// "dropped" failure, where not a byte arrived.
TEST_F(FTPSearchTest, ADroppedConnectionAmongTheHitsKeepsTheHitsSoFar) {
  Serve([](const THttpRequestSeen&) {
    return Page(
        "<PRE>     1 -rw  <B> 5</B> d  <A HREF=\"h\">h.test</A> <A HREF=\"p\">/p</A> "
        "<A HREF=\"f\">f</A>\r\n     2 -rw  <B> 6</B> d  <A HREF=\"h\">h.t");
  });
  RunToEnd();
  ASSERT_EQ(Record.Hits.size(), 2u);
  // The URL is built from the anchors' texts (h.test, /p, f), not from their HREFs "h", "p" and
  // "f".
  EXPECT_EQ(Record.Hits[0].URL, "ftp://h.test/p/f");
  EXPECT_THAT(Record.Events, ElementsAre("connecting", "connected", "hit", "hit", "end"));
}

// The port of a server that was started and then stopped has nothing listening. The search fails
// before "connected" is ever raised.
TEST_F(FTPSearchTest, NoServiceListeningFails) {
  Serve([](const THttpRequestSeen&) { return Page(""); });
  const std::uint16_t port = Server().Port();
  server_->Stop();
  server_.reset();
  Search.ServicePort = port;
  Search.Search();
  ASSERT_TRUE(Loop.RunUntil([this] { return Record.Ended; }, 20000));
  EXPECT_THAT(Record.Events, ElementsAre("connecting", "error", "end"));
  EXPECT_FALSE(Record.Error.empty());
}

TEST_F(FTPSearchTest, StoppingCancelsTheReadAndOnlyTheEndFollows) {
  Serve([](const THttpRequestSeen&) {
    // This row has only host and path links and still counts as a hit.
    THttpAnswer answer = Page("<PRE>     1 -rw  <B> 5</B> d  <A HREF=\"h\">h</A> <A HREF=\"p\">/p</A>\r\n");
    // The rest would come much later; the stop must not wait for it.
    answer.Pieces = {"more\r\n"};
    // The remaining piece waits 60000 ms, far beyond the 20000 ms the test waits. Any end seen
    // must therefore come from the stop.
    answer.PauseBeforePiece = TMillis(60000);
    return answer;
  });
  Search.Search();
  ASSERT_TRUE(Loop.RunUntil([this] { return !Record.Hits.empty(); }, 20000));
  // A second start while a search runs throws rather than starting again.
  EXPECT_THROW(Search.Search(), std::runtime_error);
  // The stop yields only "end": no error event and no further hits.
  Search.StopSearch();
  ASSERT_TRUE(Loop.RunUntil([this] { return Record.Ended; }, 20000));
  EXPECT_THAT(Record.Events, ElementsAre("connecting", "connected", "hit", "end"));
  EXPECT_FALSE(Search.Searching());
}

// The search is destroyed in the middle of its read. The callbacks capture events by reference,
// and events outlives the search.
TEST_F(FTPSearchTest, DestroyingARunningSearchEndsItWithoutEvents) {
  Serve([](const THttpRequestSeen&) {
    THttpAnswer answer = Page("<html>\r\n");
    answer.Pieces = {"<PRE></PRE>\r\n"};
    answer.PauseBeforePiece = TMillis(60000);
    return answer;
  });
  std::vector<std::string> events;
  {
    TFTPSearch search(Loop);
    search.ServiceHost = "127.0.0.1";
    search.ServicePort = Server().Port();
    search.Filename = "x";
    search.OnConnected = [&events] { events.push_back("connected"); };
    search.OnEndSearch = [&events] { events.push_back("end"); };
    search.Search();
    ASSERT_TRUE(Loop.RunUntil([&events] { return !events.empty(); }, 20000));
  }
  // The condition is never true, so this runs the loop for 50 ms. That lets any late callback from
  // the destroyed search show up before the check.
  Loop.RunUntil([] { return false; }, 50);
  EXPECT_THAT(events, ElementsAre("connected"));
}

}  // namespace

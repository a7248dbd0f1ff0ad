// The HTTP test servers themselves: the scripted server records requests,
// sends answers exactly, answers ranges like a web server and stops promptly
// while holding a connection; the nginx fixture serves its root and is gone
// once stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "tests/support/loopback_socket.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Signal 0 sends nothing and only probes. Only ESRCH counts as gone; a failure for any other
// reason, such as EPERM, leaves the process counted as present.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// Sends a request and reads the answer until the server closes.
std::string Exchange(std::uint16_t port, const std::string& request) {
  // Connect, send and each receive have their own 5 s limit; an empty chunk ends the loop.
  TUniqueFd connection = ConnectWithin("127.0.0.1", port, TMillis(5000), -1);
  SendAllWithin(connection.Get(), request, TMillis(5000), -1);
  std::string answer;
  for (std::string chunk; !(chunk = ReceiveSomeWithin(connection.Get(), 65536, TMillis(5000), -1)).empty();)
    answer += chunk;
  return answer;
}

TEST(ScriptedHttpServer, RecordsTheRequestAndSendsTheAnswerAsGiven) {
  TScriptedHttpServer server([](const THttpRequestSeen& request) {
    // The lookup uses "x-asked" in lower case while the request sends "X-Asked" with two spaces.
    // The expected "X-Seen: yes" thus shows that Header ignores case and trims the value.
    return HttpAnswer("HTTP/1.0 200 Fine", {"X-Seen: " + request.Header("x-asked").value_or("none")}, "body");
  });
  server.Start();
  const std::string request = "GET /a/b?c HTTP/1.0\r\nX-Asked:  yes\r\nHost: h\r\n\r\n";
  // HttpAnswer joins the status line and header lines with CRLF and puts an empty line before the
  // body; it adds no Content-Length of its own.
  EXPECT_EQ(Exchange(server.Port(), request), "HTTP/1.0 200 Fine\r\nX-Seen: yes\r\n\r\nbody");
  ASSERT_TRUE(server.WaitAnswered(1));
  const std::vector<THttpRequestSeen> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Raw keeps the request byte for byte, double space and final empty line included, while Header
  // returns the trimmed value.
  EXPECT_EQ(requests[0].Raw, request);
  EXPECT_EQ(requests[0].Method(), "GET");
  EXPECT_EQ(requests[0].Target(), "/a/b?c");
  EXPECT_THAT(requests[0].HeaderLines, ElementsAre("X-Asked:  yes", "Host: h"));
  EXPECT_EQ(requests[0].Header("HOST"), "h");
  EXPECT_EQ(requests[0].Header("Range"), std::nullopt);
  EXPECT_THAT(server.Failures(), ElementsAre());
}

TEST(ScriptedHttpServer, AnswersRangesLikeAWebServer) {
  TScriptedHttpServer server(
      [](const THttpRequestSeen& request) { return HttpFileAnswer(request, "0123456789"); });
  server.Start();
  EXPECT_EQ(Exchange(server.Port(), "GET / HTTP/1.0\r\n\r\n"),
            "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789");
  EXPECT_EQ(Exchange(server.Port(), "HEAD / HTTP/1.0\r\n\r\n"),
            "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n");
  // bytes=7- on a 10-byte body covers offsets 7 to 9: three bytes, with the total 10 after the
  // slash.
  EXPECT_EQ(Exchange(server.Port(), "GET / HTTP/1.0\r\nRange: bytes=7-\r\n\r\n"),
            "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 7-9/10\r\nContent-Length: 3\r\n\r\n789");
  // An open range starting at offset 10 lies past the last byte (9), so it cannot be met.
  EXPECT_THAT(Exchange(server.Port(), "GET / HTTP/1.0\r\nRange: bytes=10-\r\n\r\n"),
              StartsWith("HTTP/1.0 416 "));
}

TEST(ScriptedHttpServer, StopsPromptlyWhileHoldingAConnection) {
  TScriptedHttpServer server([](const THttpRequestSeen&) {
    THttpAnswer answer = HttpAnswer("HTTP/1.0 200 OK", {}, "part");
    // Hold keeps the connection open after the answer, so Stop must close it itself.
    answer.End = THttpEnd::Hold;
    return answer;
  });
  server.Start();
  TUniqueFd connection = ConnectWithin("127.0.0.1", server.Port(), TMillis(5000), -1);
  SendAllWithin(connection.Get(), "GET / HTTP/1.0\r\n\r\n", TMillis(5000), -1);
  std::string received;
  // Reads until the body has arrived, so Stop is timed while the server holds a live connection.
  while (received.find("part") == std::string::npos)
    received += ReceiveSomeWithin(connection.Get(), 4096, TMillis(5000), -1);
  const auto start = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // An empty receive after Stop shows the server closed the held connection instead of leaving it
  // hanging.
  EXPECT_EQ(ReceiveSomeWithin(connection.Get(), 4096, TMillis(5000), -1), "");  // closed by the server
}

// The subclass only names the suite; Server() comes from TNginxTest.
class NginxServer : public TNginxTest {};

TEST_F(NginxServer, ServesItsRootAndIsGoneOnceStopped) {
  WriteFile(Server().Root() / "files/a.txt", "served by nginx");
  const std::string answer = Exchange(Server().Port(), "GET /files/a.txt HTTP/1.0\r\n\r\n");
  // nginx answers with HTTP/1.1 even to an HTTP/1.0 request.
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(answer, HasSubstr("\r\n\r\nserved by nginx"));
  const pid_t pid = Server().Pid();
  ASSERT_GT(pid, 0);
  Server().Stop();
  EXPECT_TRUE(ProcessGone(pid));
  // Stop both ends the process and resets Pid to -1.
  EXPECT_EQ(Server().Pid(), -1);
}

}  // namespace
}  // namespace drelm::testing

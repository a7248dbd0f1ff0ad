// HTTP retrieval against the scripted HTTP server: the probe and the fetch
// with their exact requests, dates, resuming with a range and the answers to
// it, refusals, redirections (their limit and their names), the proxy form,
// broken and endless answer heads, short bodies, cancelling, progress and a
// full disk.
#include "engine/http_retrieval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/ftp_strings.h"
#include "engine/http_head_reader.h"
#include "platform/file_time.h"
#include "tests/engine/http_run.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_http_server.h"
#include "transport/socket_texts.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
namespace platform = drelm::platform;
using drelm::transport::SocketFailureText;
using drelm::transport::TSocketFailure;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::int64_t ModTime(const fs::path& file) { return platform::FileModTime(file.string()).value_or(-1); }

std::int64_t UnixTimeOf(TDateTime date) { return static_cast<std::int64_t>(DateTimeToUnixTime(date)); }

std::string Port(const TScriptedHttpServer& server) { return std::to_string(server.Port()); }

// The file at `path` for every request naming it, 404 for anything else.
TScriptedHttpServer::THandler ServeFile(const std::string& path, const std::string& content,
                                        std::vector<std::string> extraHeaders = {}, bool honourRange = true) {
  return [=](const THttpRequestSeen& request) {
    if (request.Target() != path) return HttpAnswer("HTTP/1.0 404 Not Found", {"Content-Length: 0"});
    return HttpFileAnswer(request, content, honourRange, extraHeaders);
  };
}

// Files in the folder that were not there before, besides `expected`.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(HttpRetrieval, ProbesWithHeadFetchesWithGetAndDatesTheFileFromLastModified) {
  const std::string content = PatternBytes(100000, 3);
  TScriptedHttpServer server(
      ServeFile("/pub/file.bin", content, {"Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT"}));
  server.Start();
  THttpRun run("127.0.0.1", server.Port(), "/pub/", "file.bin");
  run.Run();

  EXPECT_EQ(run.Outcome.Code, ncDownloadDone);
  EXPECT_EQ(ReadFile(run.Local("file.bin")), content);
  const std::vector<THttpRequestSeen> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string host = "Host: 127.0.0.1:" + Port(server);
  EXPECT_EQ(requests[0].Raw,
            "HEAD /pub/file.bin HTTP/1.0\r\nAccept: */*\r\nUser-Agent: DrelmFTP\r\n" + host + "\r\n\r\n");
  EXPECT_EQ(requests[1].Raw,
            "GET /pub/file.bin HTTP/1.0\r\n" + host + "\r\nAccept: */*\r\nUser-Agent: DrelmFTP\r\n\r\n");
  // Seconds are dropped, the time is taken as written.
  const TDateTime date = EncodeDate(1994, 11, 6) + EncodeTime(8, 49);
  EXPECT_EQ(run.Outcome.Date, date);
  EXPECT_EQ(ModTime(run.Local("file.bin")), UnixTimeOf(date));
  EXPECT_EQ(run.Outcome.Size, static_cast<std::int64_t>(content.size()));
  EXPECT_EQ(run.Outcome.BytesReceived, static_cast<std::int64_t>(content.size()));
  EXPECT_FALSE(run.Outcome.Resumed);
  // No FTP on the way: connecting, the data phase, then the end of the worker.
  EXPECT_THAT(run.h.States(), ElementsAre(wsConnecting, wsDownloadingHTTP, wsDisconnected));
  EXPECT_THAT(run.h.CodesWithoutStates(), ElementsAre(ncDownloadDone, ncDisconnected, ncThreadEnds));
  EXPECT_THAT(server.Failures(), ElementsAre());
}

TEST(HttpRetrieval, WithoutLastModifiedTheFileIsDatedTodayAtMidnight) {
  TScriptedHttpServer server(ServeFile("/a.txt", "hello"));
  server.Start();
  THttpRun run("127.0.0.1", server.Port(), "/", "a.txt");
  const TDateTime before = std::floor(Now());
  run.Run();
  const TDateTime after = std::floor(Now());
  ASSERT_EQ(run.Outcome.Code, ncDownloadDone);
  EXPECT_EQ(ReadFile(run.Local("a.txt")), "hello");
  EXPECT_TRUE(run.Outcome.Date == before || run.Outcome.Date == after) << run.Outcome.Date;
  EXPECT_EQ(ModTime(run.Local("a.txt")), UnixTimeOf(run.Outcome.Date));
}

TEST(HttpRetrieval, APartialLocalFileIsContinuedOnlyWhenTheServerAnswersTheRangeWith206) {
  const std::string content = PatternBytes(5000, 4);
  struct TCase {
    const char* Name;
    std::size_t LocalSize;  // of 'L' bytes; npos: no local file
    std::uint8_t Flags;
    bool HonourRange;
    const char* Range;  // the Range header asked for, "" for none
    bool Resumed;
  } cases[] = {
      {"206: continued after the local bytes", 1000, 0, true, "bytes=1000-", true},
      {"200 to the range: starts again from the beginning", 1000, 0, false, "bytes=1000-", false},
      {"no resume asked: no range", 1000, jfNoResume, true, "", false},
      {"an empty local file is continued from 0", 0, 0, true, "bytes=0-", true},
      {"a local file as large as the remote one is fetched again whole", 5000, 0, true, "", false},
      {"a larger local file is replaced", 9000, 0, true, "", false},
      {"no local file: no range", std::string::npos, 0, true, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedHttpServer server(ServeFile("/d/f.bin", content, {}, c.HonourRange));
    server.Start();
    THttpRun run("127.0.0.1", server.Port(), "/d/", "f.bin", c.Flags);
    if (c.LocalSize != std::string::npos) WriteFile(run.Local("f.bin"), std::string(c.LocalSize, 'L'));
    run.Run();
    ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage;
    const std::vector<THttpRequestSeen> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Range"), std::nullopt);  // never on the probe
    EXPECT_EQ(requests[1].Header("Range").value_or(""), c.Range);
    EXPECT_EQ(run.Outcome.RestSupported, std::string(c.Range) != "");
    EXPECT_EQ(run.Outcome.Resumed, c.Resumed);
    const std::string expected =
        c.Resumed ? std::string(c.LocalSize, 'L') + content.substr(c.LocalSize) : content;
    EXPECT_EQ(ReadFile(run.Local("f.bin")), expected);
    EXPECT_EQ(run.Outcome.BytesReceived, static_cast<std::int64_t>(content.size()));
  }
}

TEST(HttpRetrieval, AGetNotAnsweredWithTheFileLeavesTheLocalFileAsItWas) {
  const char* const statuses[] = {"HTTP/1.0 404 Not Found", "HTTP/1.0 416 Range Not Satisfiable",
                                  "HTTP/1.1 500 Internal Server Error", "HTTP/1.0 302 Found",
                                  "HTTP/1.0 204 No Content"};
  for (const char* status : statuses) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(status) + (existing ? ", local file there" : ", no local file"));
      TScriptedHttpServer server([status](const THttpRequestSeen& request) {
        if (request.Method() == "HEAD") return HttpAnswer("HTTP/1.0 200 OK", {"Content-Length: 5000"});
        return HttpAnswer(status, {"Content-Length: 21"}, "<html>error page</html>");
      });
      server.Start();
      THttpRun run("127.0.0.1", server.Port(), "/", "keep.bin");
      if (existing) {
        WriteFile(run.Local("keep.bin"), "old contents");
        ASSERT_TRUE(platform::SetFileModTime(run.Local("keep.bin").string(), 1000000000));
      }
      run.Run();
      EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
      EXPECT_EQ(run.Outcome.ErrorMessage, status);
      EXPECT_EQ(server.RequestLines().size(), 2u);
      if (existing) {
        EXPECT_EQ(ReadFile(run.Local("keep.bin")), "old contents");
        EXPECT_EQ(ModTime(run.Local("keep.bin")), 1000000000);
      } else {
        EXPECT_FALSE(fs::exists(run.Local("keep.bin")));
      }
    }
  }
}

TEST(HttpRetrieval, AHeadAnsweredWithAnotherCodeThan200Or300To302FailsWithTheStatusLine) {
  for (const char* status :
       {"HTTP/1.0 404 Not Found", "HTTP/1.0 303 See Other", "HTTP/1.1 307 Temporary Redirect",
        "HTTP/1.0 204 No Content", "HTTP/1.0 500 Oops", "HTTP/1.0 100 Continue"}) {
    SCOPED_TRACE(status);
    TScriptedHttpServer server(
        [status](const THttpRequestSeen&) { return HttpAnswer(status, {"Location: http://127.0.0.1:1/x"}); });
    server.Start();
    THttpRun run("127.0.0.1", server.Port(), "/", "f");
    run.Run();
    EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
    EXPECT_EQ(run.Outcome.ErrorMessage, status);
    EXPECT_THAT(server.RequestLines(), ElementsAre("HEAD /f HTTP/1.0"));
    EXPECT_THAT(FilesIn(run.Folder.Path()), ElementsAre());
    EXPECT_EQ(run.h.Count(ncSocketError), 0);
  }
}

TEST(HttpRetrieval, ARedirectionLeadsToASecondProbeAtTheNewAddressThatKeepsItsLetterCase) {
  const std::string content = PatternBytes(3000, 5);
  for (const char* status :
       {"HTTP/1.0 300 Multiple Choices", "HTTP/1.0 301 Moved Permanently", "HTTP/1.1 302 Found"}) {
    SCOPED_TRACE(status);
    TScriptedHttpServer mirror(ServeFile("/New/Path/File.BIN", content));
    mirror.Start();
    const std::string location = "http://127.0.0.1:" + Port(mirror) + "/New/Path/File.BIN";
    TScriptedHttpServer origin([&](const THttpRequestSeen&) {
      return HttpAnswer(status, {"Content-Length: 99", "Location: " + location, "Content-Length: bad"});
    });
    origin.Start();
    THttpRun run("127.0.0.1", origin.Port(), "/old/", "file");
    run.Run();
    ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage;
    EXPECT_THAT(origin.RequestLines(), ElementsAre("HEAD /old/file HTTP/1.0"));
    EXPECT_THAT(mirror.RequestLines(),
                ElementsAre("HEAD /New/Path/File.BIN HTTP/1.0", "GET /New/Path/File.BIN HTTP/1.0"));
    for (const THttpRequestSeen& request : mirror.Requests())
      EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + Port(mirror));
    // The local name is the new address's; the size is the new answer's.
    EXPECT_THAT(FilesIn(run.Folder.Path()), ElementsAre("File.BIN"));
    EXPECT_EQ(ReadFile(run.Local("File.BIN")), content);
    EXPECT_EQ(run.Outcome.RemoteDir, "/New/Path/");
    EXPECT_EQ(run.Outcome.FileName, "File.BIN");
    EXPECT_EQ(run.Outcome.Flags, jfHTTP);
    EXPECT_EQ(run.Outcome.Size, 3000);
    // The account is shared with other jobs: it keeps its own address.
    EXPECT_EQ(run.h.Info.Hostname, "127.0.0.1");
    EXPECT_EQ(run.h.Info.Port, origin.Port());
  }
}

TEST(HttpRetrieval, RedirectionsAreFollowedAtMostTenTimes) {
  // /r/0 -> /r/1 -> ... -> /r/<hops>, which is the file.
  for (int hops : {10, 11, 1000}) {
    SCOPED_TRACE(hops);
    std::uint16_t port = 0;
    TScriptedHttpServer server([&](const THttpRequestSeen& request) {
      const int at = std::stoi(request.Target().substr(3));
      if (at < hops)
        return HttpAnswer("HTTP/1.0 302 Found", {"Location: http://127.0.0.1:" + std::to_string(port) +
                                                 "/r/" + std::to_string(at + 1)});
      return HttpFileAnswer(request, "the file");
    });
    port = server.Port();
    server.Start();
    THttpRun run("127.0.0.1", server.Port(), "/r/", "0", jfNoResume);
    run.Run();
    const std::vector<std::string> lines = server.RequestLines();
    if (hops <= THttpRetrieval::kMaxRedirections) {
      EXPECT_EQ(run.Outcome.Code, ncDownloadDone);
      EXPECT_EQ(lines.size(), static_cast<std::size_t>(hops) + 2);
      EXPECT_EQ(ReadFile(run.Local(std::to_string(hops))), "the file");
      // The user's choice not to resume holds at the new address.
      EXPECT_EQ(run.Outcome.Flags, jfHTTP | jfNoResume);
    } else {
      EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
      EXPECT_EQ(run.Outcome.ErrorMessage, "more than 10 HTTP redirections");
      EXPECT_EQ(lines.size(), 11u);  // the first probe and ten followed
      EXPECT_THAT(lines, Each(::testing::StartsWith("HEAD ")));
      EXPECT_THAT(FilesIn(run.Folder.Path()), ElementsAre());
      // A retry starts again from the job's own address.
      EXPECT_EQ(run.Outcome.RemoteDir, "/r/");
      EXPECT_EQ(run.Outcome.FileName, "0");
    }
  }
}

TEST(HttpRetrieval, ALocalNameFromTheAddressOrARedirectionNeverLeavesTheLocalFolder) {
  struct TCase {
    const char* Name;
    std::string JobFile;   // the job's own name
    std::string Location;  // "" for no redirection; "@" stands for 127.0.0.1:port
    std::string Error;
  } cases[] = {
      {"redirection to a folder", "f", "http://@/dir/", "unsafe file name: "},
      {"redirection to ..", "f", "http://@/dir/..", "unsafe file name: .."},
      {"redirection to .", "f", "http://@/dir/.", "unsafe file name: ."},
      {"the job's own name ..", "..", "", "unsafe file name: .."},
      {"the job's own empty name", "", "", "unsafe file name: "},
      {"redirection to an ftp address", "f", "ftp://@/pub/f", BadRedirectionText("ftp://@/pub/f")},
      {"redirection to a path alone", "f", "/other/f", BadRedirectionText("/other/f")},
      {"redirection with a port that is no number", "f", "http://host:x/f",
       BadRedirectionText("http://host:x/f")},
      {"empty redirection", "f", " ", BadRedirectionText("")},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string location = c.Location;
    TScriptedHttpServer server([&](const THttpRequestSeen& request) {
      if (!location.empty() && request.Target() == "/sub/" + c.JobFile)
        return HttpAnswer("HTTP/1.0 301 Moved", {"Location: " + location});
      return HttpFileAnswer(request, "evil");
    });
    const std::string here = "127.0.0.1:" + Port(server);
    for (std::string* text : {&location, &c.Error})
      if (const std::size_t at = text->find('@'); at != std::string::npos) text->replace(at, 1, here);
    server.Start();
    THttpRun run("127.0.0.1", server.Port(), "/sub/", c.JobFile);
    run.Run();
    EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
    EXPECT_EQ(run.Outcome.ErrorMessage, c.Error);
    EXPECT_THAT(server.RequestLines(), Each(::testing::StartsWith("HEAD ")));
    EXPECT_THAT(FilesIn(run.Folder.Path()), ElementsAre());
    EXPECT_EQ(run.Outcome.FileName, c.JobFile);
  }
}

TEST(HttpRetrieval, ThroughAProxyTheRequestNamesTheAbsoluteURLAndTheConnectionGoesToTheProxy) {
  struct TCase {
    std::uint16_t TargetPort;
    const char* URL;
    const char* Host;
  } cases[] = {
      {80, "http://files.example/dir/a.bin", "files.example"},
      {8080, "http://files.example:8080/dir/a.bin", "files.example:8080"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.URL);
    TScriptedHttpServer proxy(
        [](const THttpRequestSeen& request) { return HttpFileAnswer(request, "via proxy"); });
    proxy.Start();
    THttpRun run("files.example", c.TargetPort, "/dir/", "a.bin");
    run.Proxy = "127.0.0.1:" + Port(proxy);
    run.Run();
    ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage;
    EXPECT_THAT(proxy.RequestLines(), ElementsAre(std::string("HEAD ") + c.URL + " HTTP/1.0",
                                                  std::string("GET ") + c.URL + " HTTP/1.0"));
    for (const THttpRequestSeen& request : proxy.Requests()) EXPECT_EQ(request.Header("Host"), c.Host);
    EXPECT_EQ(ReadFile(run.Local("a.bin")), "via proxy");
  }
}

TEST(HttpRetrieval, ThroughAProxyARedirectionWithoutAPortGoesToPort80OfTheNewHost) {
  TScriptedHttpServer proxy([](const THttpRequestSeen& request) {
    if (request.Target() == "http://files.example:8080/old")
      return HttpAnswer("HTTP/1.0 302 Found", {"location: http://Mirror.Example/Pub/B.bin"});
    return HttpFileAnswer(request, "from the mirror");
  });
  proxy.Start();
  THttpRun run("files.example", 8080, "/", "old");
  run.Proxy = "127.0.0.1:" + Port(proxy);
  run.Run();
  ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage;
  EXPECT_THAT(proxy.RequestLines(), ElementsAre("HEAD http://files.example:8080/old HTTP/1.0",
                                                "HEAD http://mirror.example/Pub/B.bin HTTP/1.0",
                                                "GET http://mirror.example/Pub/B.bin HTTP/1.0"));
  const std::vector<THttpRequestSeen> requests = proxy.Requests();
  EXPECT_EQ(requests[0].Header("Host"), "files.example:8080");
  EXPECT_EQ(requests[1].Header("Host"), "mirror.example");
  EXPECT_EQ(requests[2].Header("Host"), "mirror.example");
  EXPECT_EQ(ReadFile(run.Local("B.bin")), "from the mirror");
}

TEST(HttpRetrieval, AHostThatRefusesTheConnectionFailsTheJobAsASocketFailure) {
  for (bool throughProxy : {false, true}) {
    SCOPED_TRACE(throughProxy ? "the proxy refuses" : "the server refuses");
    const std::uint16_t closed = UnusedLoopbackPort();
    THttpRun run("127.0.0.1", closed, "/", "f");
    if (throughProxy) run.Proxy = "127.0.0.1:" + std::to_string(closed);
    run.Run();
    EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
    EXPECT_EQ(run.Outcome.ErrorMessage, SocketFailureText(TSocketFailure::NoConnection));
    // The socket failure is reported first, then the failed download.
    EXPECT_THAT(run.h.CodesWithoutStates(),
                ElementsAre(ncSocketError, ncDownloadFailed, ncDisconnected, ncThreadEnds));
    EXPECT_THAT(FilesIn(run.Folder.Path()), ElementsAre());
  }
}

TEST(HttpRetrieval, AProxyPortThatIsNoNumberFailsTheJobBeforeAnyConnection) {
  TScriptedHttpServer proxy([](const THttpRequestSeen& request) { return HttpFileAnswer(request, "x"); });
  proxy.Start();
  THttpRun run("files.example", 80, "/", "a");
  run.Proxy = "127.0.0.1:port";
  run.Run();
  EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
  EXPECT_EQ(run.Outcome.ErrorMessage, "'port' is not a valid integer value");
  EXPECT_THAT(proxy.RequestLines(), ElementsAre());
}

TEST(HttpRetrieval, AnAnswerHeadThatCannotBeReadFailsTheJobCleanly) {
  const std::string good = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";
  struct TCase {
    const char* Name;
    std::string Head;  // answer to HEAD
    std::string Get;   // answer to GET
    std::string Error;
  } cases[] = {
      {"Content-Length not a number", "HTTP/1.0 200 OK\r\nContent-Length: abc\r\n\r\n", good,
       "'abc' is not a valid integer value"},
      {"negative Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n", good,
       "'-5' is not a valid integer value"},
      {"Content-Length of the fetch not a number", good, "HTTP/1.0 200 OK\r\nContent-Length: 5x\r\n\r\nhello",
       "'5x' is not a valid integer value"},
      {"status line of another protocol", "220 ftp server ready\r\n", good,
       "'erv' is not a valid integer value"},
      {"status code with a letter", "HTTP/1.0 2O0 OK\r\n\r\n", good, "'2O0' is not a valid integer value"},
      {"status line cut short", "HTTP/1.0 20", good, FTPString(fsConnectionClosed)},
      {"nothing at all", "", good, FTPString(fsConnectionClosed)},
      {"head cut before its empty line", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n", good,
       FTPString(fsConnectionClosed)},
      {"fetch head cut before its empty line", good, "HTTP/1.0 200 OK\r\nContent-Le",
       FTPString(fsConnectionClosed)},
      {"date that cannot be read", "HTTP/1.0 200 OK\r\nLast-Modified: yesterday\r\n\r\n", good,
       "'yesterday' is not a valid date"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedHttpServer server([&](const THttpRequestSeen& request) {
      THttpAnswer answer;
      answer.Bytes = request.Method() == "HEAD" ? c.Head : c.Get;
      return answer;
    });
    server.Start();
    THttpRun run("127.0.0.1", server.Port(), "/", "f.txt");
    WriteFile(run.Local("f.txt"), "as it was");
    run.Run();
    EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
    EXPECT_EQ(run.Outcome.ErrorMessage, c.Error);
    EXPECT_EQ(ReadFile(run.Local("f.txt")), "as it was");
    EXPECT_EQ(run.h.Count(ncAbend), 0);  // the job failed, not the worker
  }
}

TEST(HttpRetrieval, AnEndlessHeaderLineOrHeadIsCutOffWithBoundedMemory) {
  {
    TScriptedHttpServer server([](const THttpRequestSeen&) {
      THttpAnswer answer;
      answer.Bytes = "HTTP/1.0 200 OK\r\n";
      answer.End = THttpEnd::EndlessHeader;
      return answer;
    });
    server.Start();
    THttpRun run("127.0.0.1", server.Port(), "/", "f");
    run.Run();
    EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
    EXPECT_EQ(run.Outcome.ErrorMessage, HttpLineTooLongText());
    server.Stop();
    // The reader gave up after its cap, long before the server's own limit.
    EXPECT_THAT(server.Failures(), ElementsAre());
    EXPECT_LT(server.EndlessBytesSent(), std::size_t{8} << 20);
  }
  {
    std::string head = "HTTP/1.0 200 OK\r\n";
    for (int i = 0; i <= THttpHeadReader::kMaxHeaderLines; ++i)
      head += "X-Filler: " + std::to_string(i) + "\r\n";
    TScriptedHttpServer server([&](const THttpRequestSeen&) {
      THttpAnswer answer;
      answer.Bytes = head;
      answer.End = THttpEnd::Hold;  // the head has no end
      return answer;
    });
    server.Start();
    THttpRun run("127.0.0.1", server.Port(), "/", "f");
    run.Run();
    EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
    EXPECT_EQ(run.Outcome.ErrorMessage, HttpTooManyHeadersText());
  }
}

TEST(HttpRetrieval, ABodyShorterThanItsContentLengthFailsAndIsContinuedByTheNextAttempt) {
  const std::string content = PatternBytes(50000, 6);
  TScriptedHttpServer server([&](const THttpRequestSeen& request) {
    THttpAnswer answer = HttpFileAnswer(request, content);
    // The first fetch breaks off after 20000 bytes of the body.
    if (request.Method() == "GET" && !request.Header("Range"))
      answer.Bytes.resize(answer.Bytes.size() - content.size() + 20000);
    return answer;
  });
  server.Start();
  {
    THttpRun run("127.0.0.1", server.Port(), "/", "big.bin");
    run.Run();
    EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
    EXPECT_EQ(run.Outcome.ErrorMessage, FTPString(fsConnectionClosed));
    EXPECT_EQ(ReadFile(run.Local("big.bin")), content.substr(0, 20000));  // kept for the next attempt
    // The next attempt continues it with a range.
    THttpRun retry("127.0.0.1", server.Port(), "/", "big.bin");
    fs::copy_file(run.Local("big.bin"), retry.Local("big.bin"));
    retry.Run();
    EXPECT_EQ(retry.Outcome.Code, ncDownloadDone);
    EXPECT_TRUE(retry.Outcome.Resumed);
    EXPECT_EQ(ReadFile(retry.Local("big.bin")), content);
  }
}

TEST(HttpRetrieval, CancellingTheWorkerDuringTheBodyFailsTheJob) {
  TScriptedHttpServer server([](const THttpRequestSeen& request) {
    if (request.Method() == "HEAD") return HttpAnswer("HTTP/1.0 200 OK", {"Content-Length: 100000"});
    THttpAnswer answer = HttpAnswer("HTTP/1.0 200 OK", {"Content-Length: 100000"}, std::string(1000, 'x'));
    answer.End = THttpEnd::Hold;
    return answer;
  });
  server.Start();
  THttpRun run("127.0.0.1", server.Port(), "/", "slow");
  run.h.React = [](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncStateChanged && worker.Progress().State == wsDownloadingHTTP) worker.Cancel();
  };
  run.Run();
  EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
  // The abort request fails the read it meets, or the worker sees the
  // terminate flag between reads.
  EXPECT_THAT(
      run.Outcome.ErrorMessage,
      ::testing::AnyOf(FTPString(fsTerminated), SocketFailureText(TSocketFailure::TimedOutOrAborted)));
}

TEST(HttpRetrieval, AWorkerCancelledBeforeItsJobCameEndsWithoutAFailure) {
  TScriptedHttpServer server(ServeFile("/late", "late file"));
  server.Start();
  THttpRun run("127.0.0.1", server.Port(), "/", "late");
  // Only the HTTP flag: the worker takes the HTTP road and waits for a job kind.
  run.Job.Kind = jkIdle;
  run.Start();
  EXPECT_FALSE(run.h.RunUntilEnded(150));  // still waiting
  run.h.Worker().Cancel();
  ASSERT_TRUE(run.h.RunUntilEnded());
  EXPECT_EQ(run.Outcome.Code, 0);
  EXPECT_THAT(run.h.CodesWithoutStates(), ElementsAre(ncDisconnected, ncThreadEnds));
  EXPECT_THAT(server.RequestLines(), ElementsAre());
}

TEST(HttpRetrieval, ProgressGivesSpeedAndTimeLeftAndWarnsWhenTheDiskRunsLow) {
  const std::string content = PatternBytes(100000, 7);
  TScriptedHttpServer server([&](const THttpRequestSeen& request) {
    if (request.Method() == "HEAD") return HttpFileAnswer(request, content);
    THttpAnswer answer = HttpAnswer("HTTP/1.0 200 OK", {"Content-Length: " + std::to_string(content.size())});
    // About 100 KB/s: a second in all, so that the time left is whole seconds.
    for (std::size_t at = 0; at < content.size(); at += 2000)
      answer.Pieces.push_back(content.substr(at, 2000));
    answer.PauseBeforePiece = TMillis(20);
    return answer;
  });
  server.Start();
  THttpRun run("127.0.0.1", server.Port(), "/", "p.bin");
  run.h.Timings.ProgressMs = 20;
  std::vector<std::string> asked;
  run.h.BeforeStart = [&](TDrelm& worker) {
    worker.EditSettings().FreeSpaceQuery =
        [&asked](const std::string& folder) -> std::optional<std::uint64_t> {
      asked.push_back(folder);  // in the worker's thread, read after the worker ended
      return 10000;
    };
  };
  run.Run();
  ASSERT_EQ(run.Outcome.Code, ncDownloadDone) << run.Outcome.ErrorMessage;
  EXPECT_EQ(ReadFile(run.Local("p.bin")), content);
  ASSERT_FALSE(asked.empty());
  EXPECT_THAT(asked, Each(run.Job.LocalDir));
  std::vector<TNote> low;
  for (const TNote& note : run.h.Notes)
    if (note.Code == ncSpaceLow) low.push_back(note);
  ASSERT_FALSE(low.empty());
  for (const TNote& note : low) {
    EXPECT_EQ(note.State, wsDownloadingHTTP);  // the download goes on
    EXPECT_GT(note.Speed, 0);
    EXPECT_GT(note.BytesReceived, 0);
    EXPECT_LE(note.BytesReceived, static_cast<std::int64_t>(content.size()));
  }
  EXPECT_TRUE(std::any_of(low.begin(), low.end(), [](const TNote& note) { return note.TimeLeft > 0; }));
}

TEST(HttpRetrieval, AFullDiskFailsTheDownload) {
  const std::string content = PatternBytes(1 << 20, 8);
  TScriptedHttpServer server(ServeFile("/full", content));
  server.Start();
  THttpRun run("127.0.0.1", server.Port(), "/", "full");
  {
    TFileSizeLimit limit(100000);
    run.Run();
  }
  EXPECT_EQ(run.Outcome.Code, ncDownloadFailed);
  EXPECT_EQ(run.Outcome.ErrorMessage, FTPString(fsDiskFull));
  EXPECT_EQ(run.h.Count(ncDiskFull), 1);
  EXPECT_LT(run.h.IndexOf(ncDiskFull), run.h.IndexOf(ncDownloadFailed));
}

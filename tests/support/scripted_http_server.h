#pragma once
// An HTTP server inside the test process: each request is answered by a
// handler of the test's making with bytes sent exactly as given (odd status
// lines, broken headers, redirections, ranges), on 127.0.0.1 and a port the
// system picked. Connections are served one after the other on one thread,
// one request each, as HTTP/1.0 clients use them. The same server plays an
// HTTP proxy: the request line then names an absolute URL.
//
//   TScriptedHttpServer server([](const THttpRequestSeen& request) {
//     return HttpAnswer("HTTP/1.0 200 OK", {"Content-Length: 5"}, "hello");
//   });
//   server.Start();
//   ... let the code under test talk to 127.0.0.1:server.Port() ...
//   EXPECT_EQ(server.Requests()[0].Target(), "/file");
//
// Every wait is bounded by the step time-out, and Stop() (also run by the
// destructor) ends the thread promptly. Accessors are safe from any thread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"
#include "tests/support/stop_signal.h"
#include "tests/support/unique_fd.h"

namespace drelm::testing {

// One request as the server received it.
struct THttpRequestSeen {
  std::string RequestLine;
  std::vector<std::string> HeaderLines;  // without line ends, in order
  std::string Raw;                       // every byte up to the empty line
  // The bytes after the empty line that a Content-Length header announced
  // (at most 1 MiB; fewer when the client stopped sending).
  std::string Body;

  // The first and second word of the request line.
  std::string Method() const;
  std::string Target() const;
  // The value of the first header with this name (any case), without the
  // blanks after the colon; nothing when there is none.
  std::optional<std::string> Header(std::string_view name) const;
};

// What the server does with a connection after the request.
enum class THttpEnd {
  Close,          // sends Bytes and closes
  Hold,           // sends Bytes and keeps the connection open until the client goes
  EndlessHeader,  // sends Bytes, then one header line that never ends
};

struct THttpAnswer {
  std::string Bytes;
  // Sent after Bytes one by one, with a pause before each (a slow body).
  std::vector<std::string> Pieces;
  TMillis PauseBeforePiece{0};
  THttpEnd End = THttpEnd::Close;
};

// A status line, header lines and a body, joined with CR LF as HTTP writes them.
THttpAnswer HttpAnswer(const std::string& statusLine, const std::vector<std::string>& headers,
                       const std::string& body = {});

// A file served as a web server serves it: HEAD gives the head only, GET the
// whole content (200) or, for "Range: bytes=N-" with N inside the content
// and `honourRange`, the rest from N (206 with Content-Range). Content-Length
// is always sent; `extraHeaders` follow it.
THttpAnswer HttpFileAnswer(const THttpRequestSeen& request, const std::string& content,
                           bool honourRange = true, const std::vector<std::string>& extraHeaders = {});

struct TScriptedHttpOptions {
  // Bounds every wait inside a connection (the request, each send stall).
  TMillis stepTimeout{5000};
  // An endless header line stops after this many bytes if the client has not gone.
  std::size_t endlessLimit = std::size_t{64} << 20;
};

class TScriptedHttpServer {
 public:
  using THandler = std::function<THttpAnswer(const THttpRequestSeen& request)>;

  // Listens at once, so Port() is known before Start(). The handler runs on
  // the server's thread.
  explicit TScriptedHttpServer(THandler handler, TScriptedHttpOptions options = {});
  ~TScriptedHttpServer();
  TScriptedHttpServer(const TScriptedHttpServer&) = delete;
  TScriptedHttpServer& operator=(const TScriptedHttpServer&) = delete;

  std::string Host() const { return "127.0.0.1"; }
  std::uint16_t Port() const { return port_; }

  void Start();
  // Stops accepting, ends the connection being served and joins the thread.
  // Safe to call more than once.
  void Stop();

  std::vector<THttpRequestSeen> Requests() const;
  // Request lines only, in arrival order.
  std::vector<std::string> RequestLines() const;
  // Waits until this many requests have been answered (the connection
  // ended); false at the time-out.
  bool WaitAnswered(std::size_t count, TMillis timeout = TMillis(5000)) const;
  // Bytes of endless header lines sent so far.
  std::size_t EndlessBytesSent() const;
  std::vector<std::string> Failures() const;

 private:
  void AcceptLoop();
  void Serve(TUniqueFd connection);
  void AddFailure(const std::string& failure);

  THandler handler_;
  TScriptedHttpOptions options_;
  TStopSignal stop_;
  TUniqueFd listener_;
  std::uint16_t port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable answeredChanged_;
  std::vector<THttpRequestSeen> requests_;
  std::size_t answered_ = 0;
  std::size_t endlessBytes_ = 0;
  std::vector<std::string> failures_;
};

}  // namespace drelm::testing

/*
 * Serves HTTP requests for tests on one background thread. AcceptLoop takes connections one at a
 * time. Serve reads the request head and any announced body, records the request, asks the test's
 * handler for an answer and sends it, then ends the connection as the answer's End says. Requests,
 * the answered count, endless-header bytes and failures share one mutex, and the condition
 * variable wakes WaitAnswered after each connection. The free helpers parse request lines and
 * headers and build answers, including byte-range file answers.
 */
#include "tests/support/scripted_http_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace drelm::testing {

namespace {

// Upper bound on a request head, checked before each read, so the head may grow past it by up to
// one 4096-byte chunk before it is refused.
constexpr std::size_t kMaxRequestHead = 64 * 1024;

// ASCII-only lower-casing, independent of the locale, used to compare header names.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Returns the word at this zero-based position among space-separated words, or empty when the line
// has too few spaces; for "GET /a HTTP/1.0", index 1 gives "/a". When no space follows, the
// subtraction wraps and substr keeps the rest of the line.
std::string Word(const std::string& line, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = line.find(' ', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return line.substr(start, line.find(' ', start) - start);
}

// "bytes=N-" gives N; anything else npos.
std::size_t RangeStart(const std::optional<std::string>& range) {
  constexpr std::size_t kNone = std::string::npos;
  if (!range || range->rfind("bytes=", 0) != 0 || range->back() != '-') return kNone;
  // For "bytes=100-" (10 characters) this takes 3 characters from position 6, giving "100".
  const std::string digits = range->substr(6, range->size() - 7);
  // More than 18 digits is refused so that stoull cannot overflow; signs and blanks fail the digit
  // check.
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
    return kNone;
  return static_cast<std::size_t>(std::stoull(digits));
}

}  // namespace

std::string THttpRequestSeen::Method() const { return Word(RequestLine, 0); }
std::string THttpRequestSeen::Target() const { return Word(RequestLine, 1); }

std::optional<std::string> THttpRequestSeen::Header(std::string_view name) const {
  for (const std::string& line : HeaderLines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !SameText(std::string_view(line).substr(0, colon), name)) continue;
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    // A header with nothing after the colon gives an empty string, not nullopt.
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return std::nullopt;
}

THttpAnswer HttpAnswer(const std::string& statusLine, const std::vector<std::string>& headers,
                       const std::string& body) {
  THttpAnswer answer;
  answer.Bytes = statusLine + "\r\n";
  for (const std::string& header : headers) answer.Bytes += header + "\r\n";
  answer.Bytes += "\r\n" + body;
  return answer;
}

THttpAnswer HttpFileAnswer(const THttpRequestSeen& request, const std::string& content, bool honourRange,
                           const std::vector<std::string>& extraHeaders) {
  // npos means there is no usable range: ranges are not honoured, there is no Range header, or it
  // is not of the form bytes=N-.
  const std::size_t from = honourRange ? RangeStart(request.Header("Range")) : std::string::npos;
  std::string status = "HTTP/1.0 200 OK";
  std::string body = content;
  std::vector<std::string> headers;
  // For content "hello", bytes=2- gives 206 with body "llo" and "Content-Range: bytes 2-4/5".
  if (from < content.size()) {
    status = "HTTP/1.0 206 Partial Content";
    body = content.substr(from);
    headers.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                      std::to_string(content.size() - 1) + "/" + std::to_string(content.size()));
  } else if (from != std::string::npos) {
    return HttpAnswer("HTTP/1.0 416 Range Not Satisfiable", {"Content-Length: 0"});
  }
  headers.push_back("Content-Length: " + std::to_string(body.size()));
  headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
  // HEAD keeps the Content-Length of the body it would have sent but sends no body.
  return HttpAnswer(status, headers, request.Method() == "HEAD" ? std::string() : body);
}

TScriptedHttpServer::TScriptedHttpServer(THandler handler, TScriptedHttpOptions options)
    : handler_(std::move(handler)),
      options_(options),
      listener_(ListenOnLoopback(0)),
      port_(LocalPort(listener_.Get())) {}

TScriptedHttpServer::~TScriptedHttpServer() { Stop(); }

void TScriptedHttpServer::Start() {
  // Does nothing while running or once Stop has fired, so a stopped server cannot restart.
  if (thread_.joinable() || stop_.IsFired()) return;
  thread_ = std::thread([this] { AcceptLoop(); });
}

void TScriptedHttpServer::Stop() {
  stop_.Fire();
  if (thread_.joinable()) thread_.join();
  listener_.Reset();
}

std::vector<THttpRequestSeen> TScriptedHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> TScriptedHttpServer::RequestLines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  for (const THttpRequestSeen& request : requests_) lines.push_back(request.RequestLine);
  return lines;
}

bool TScriptedHttpServer::WaitAnswered(std::size_t count, TMillis timeout) const {
  std::unique_lock lock(mutex_);
  // answered_ counts ended connections, whether or not Serve recorded a failure.
  return answeredChanged_.wait_for(lock, timeout, [&] { return answered_ >= count; });
}

std::size_t TScriptedHttpServer::EndlessBytesSent() const {
  std::lock_guard lock(mutex_);
  return endlessBytes_;
}

std::vector<std::string> TScriptedHttpServer::Failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

void TScriptedHttpServer::AddFailure(const std::string& failure) {
  std::lock_guard lock(mutex_);
  failures_.push_back(failure);
}

void TScriptedHttpServer::AcceptLoop() {
  try {
    for (;;) {
      // Waiting for a client is the server's rest state: only Stop ends it.
      TUniqueFd connection = AcceptWithin(listener_.Get(), TMillis(-1), stop_.Handle());
      // Served synchronously: the next client waits in the listen queue until this one ends.
      Serve(std::move(connection));
      {
        std::lock_guard lock(mutex_);
        // Counted even when Serve failed, so WaitAnswered also returns for broken requests.
        ++answered_;
      }
      answeredChanged_.notify_all();
    }
  } catch (const TStopRequested&) {
  } catch (const std::exception& error) {
    AddFailure(std::string("accepting a connection: ") + error.what());
  }
}

void TScriptedHttpServer::Serve(TUniqueFd connection) {
  const int fd = connection.Get();
  try {
    std::string received;
    std::size_t headEnd = std::string::npos;
    // Reads in chunks until the empty line; bytes past it are kept as the start of the body.
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
      if (received.size() > kMaxRequestHead) throw std::runtime_error("request head too long");
      const std::string chunk = ReceiveSomeWithin(fd, 4096, options_.stepTimeout, stop_.Handle());
      if (chunk.empty()) throw std::runtime_error("the client left before the end of its request");
      received += chunk;
    }
    THttpRequestSeen request;
    request.Raw = received.substr(0, headEnd + 4);
    // Keeps the CR LF that ends the last header line but not the empty line, so every line in head
    // has its ending.
    std::string head = received.substr(0, headEnd + 2);
    bool first = true;
    while (std::optional<std::string> line = TakeLine(head)) {
      if (first)
        request.RequestLine = *line;
      else
        request.HeaderLines.push_back(*line);
      first = false;
    }
    if (const std::optional<std::string> length = request.Header("Content-Length")) {
      // A value that is not a number gives 0; larger values are capped at 1 MiB (1 << 20).
      const std::size_t wanted = std::min<std::size_t>(std::strtoull(length->c_str(), nullptr, 10), 1 << 20);
      std::string body = received.substr(headEnd + 4);
      while (body.size() < wanted) {
        const std::string chunk = ReceiveSomeWithin(fd, 4096, options_.stepTimeout, stop_.Handle());
        // A client that stops sending leaves a short body rather than a failure.
        if (chunk.empty()) break;
        body += chunk;
      }
      request.Body = body.substr(0, wanted);
    }
    {
      // Recorded before the handler runs, so Requests() shows it even when sending the answer
      // fails.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const THttpAnswer answer = handler_(request);
    SendAllWithin(fd, answer.Bytes, options_.stepTimeout, stop_.Handle());
    for (const std::string& piece : answer.Pieces) {
      PauseUnlessStopped(answer.PauseBeforePiece, stop_.Handle());
      SendAllWithin(fd, piece, options_.stepTimeout, stop_.Handle());
    }
    switch (answer.End) {
      case THttpEnd::Close:
        return;
      case THttpEnd::Hold:
        // Until the client goes (end of stream or a reset) or the server stops.
        while (!ReceiveSomeWithin(fd, 4096, TMillis(-1), stop_.Handle()).empty()) {
        }
        return;
      case THttpEnd::EndlessHeader: {
        SendAllWithin(fd, "X-Endless: ", options_.stepTimeout, stop_.Handle());
        const std::string block(4096, 'a');
        std::size_t sent = 0;
        // With the default 64 MiB limit this sends 16384 blocks of 4096 bytes. The count is
        // updated per block, so EndlessBytesSent can be watched while sending.
        while (sent < options_.endlessLimit) {
          SendAllWithin(fd, block, options_.stepTimeout, stop_.Handle());
          sent += block.size();
          std::lock_guard lock(mutex_);
          endlessBytes_ += block.size();
        }
        // Reaching the limit means the client kept reading and never gave up.
        AddFailure("the client read an endless header line without giving up");
        return;
      }
    }
  } catch (const TStopRequested&) {
    // Rethrown so that AcceptLoop ends on Stop.
    throw;
  } catch (const std::system_error& error) {
    // A client that gives up (on an endless header, a held answer, an
    // unwanted body) closes the connection: sending then fails, as it should.
    if (error.code() == std::errc::broken_pipe || error.code() == std::errc::connection_reset) return;
    AddFailure(error.what());
  } catch (const std::exception& error) {
    AddFailure(error.what());
  }
}

}  // namespace drelm::testing

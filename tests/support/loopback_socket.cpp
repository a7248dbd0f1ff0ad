#include "tests/support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace drelm::testing {

namespace {

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
std::system_error SystemError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

// The port is stored in network byte order; text that is not a dotted IPv4 address throws a
// runtime_error.
sockaddr_in LoopbackAddress(const std::string& dotted, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (::inet_pton(AF_INET, dotted.c_str(), &address.sin_addr) != 1) {
    throw std::runtime_error("not an IPv4 address: \"" + dotted + "\"");
  }
  return address;
}

TUniqueFd NewTcpSocket() {
  // Non-blocking and close-on-exec are set atomically with the socket's creation.
  TUniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) throw SystemError("socket");
  return fd;
}

// Waits and turns the outcome into exceptions.
void WaitOrThrow(int fd, bool forRead, TMillis timeout, int stopFd, const char* what) {
  switch (WaitForFd(fd, forRead, timeout, stopFd)) {
    case TWaitOutcome::Ready:
      return;
    case TWaitOutcome::Stopped:
      throw TStopRequested{};
    case TWaitOutcome::TimedOut:
      throw TNetTimeout(std::string("timed out after ") + std::to_string(timeout.count()) + " ms " + what);
  }
}

}  // namespace

TWaitOutcome WaitForFd(int fd, bool forRead, TMillis timeout, int stopFd) {
  using Clock = std::chrono::steady_clock;
  // A negative time-out means an unbounded wait that only readiness or the stop handle ends.
  const bool bounded = timeout.count() >= 0;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pollfd fds[2] = {{fd, static_cast<short>(forRead ? POLLIN : POLLOUT), 0}, {stopFd, POLLIN, 0}};
    int waitMs = -1;
    if (bounded) {
      // The remaining time is recomputed on each pass so that retries after EINTR do not stretch
      // the deadline; it is clamped at zero for a final non-waiting poll.
      const auto left = std::chrono::duration_cast<TMillis>(deadline - Clock::now()).count();
      waitMs = left > 0 ? static_cast<int>(left) : 0;
    }
    // The stop descriptor is polled only when one is given.
    const int count = ::poll(fds, stopFd >= 0 ? 2 : 1, waitMs);
    if (count < 0) {
      if (errno == EINTR) continue;
      throw SystemError("poll");
    }
    // The stop handle is checked first, so Stopped wins when the stop and the socket are ready
    // together.
    if (stopFd >= 0 && (fds[1].revents & POLLIN)) return TWaitOutcome::Stopped;
    // Errors and hang-ups count as ready: the following call reports them.
    if (fds[0].revents != 0) return TWaitOutcome::Ready;
    // Poll returned with neither descriptor ready: ends only once the deadline has passed,
    // otherwise polls again.
    if (bounded && Clock::now() >= deadline) return TWaitOutcome::TimedOut;
  }
}

void PauseUnlessStopped(TMillis pause, int stopFd) {
  if (stopFd < 0) {
    // Nothing can end it early: a plain poll on no descriptor.
    ::poll(nullptr, 0, static_cast<int>(pause.count()));
    return;
  }
  // The stop descriptor itself is waited on; its turning readable means a stop, and running out of
  // time is the normal end of the pause.
  if (WaitForFd(stopFd, true, pause, -1) == TWaitOutcome::Ready) throw TStopRequested{};
}

TUniqueFd ListenOnLoopback(std::uint16_t port) {
  TUniqueFd fd = NewTcpSocket();
  const int on = 1;
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = LoopbackAddress("127.0.0.1", port);
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw SystemError("bind");
  }
  if (::listen(fd.Get(), 16) != 0) throw SystemError("listen");
  return fd;
}

std::uint16_t LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw SystemError("getsockname");
  }
  // getsockname gives the port in network byte order.
  return ntohs(address.sin_port);
}

std::uint16_t UnusedLoopbackPort() {
  // Bound but never listening: the port is taken from the system's free
  // ones, and connections to it are refused once the socket is closed.
  TUniqueFd fd = NewTcpSocket();
  const sockaddr_in address = LoopbackAddress("127.0.0.1", 0);
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw SystemError("bind");
  }
  return LocalPort(fd.Get());
}

std::optional<std::string> TakeLine(std::string& pending) {
  // Only a line feed ends a line: "USER a\r\nPASS" returns "USER a" and leaves "PASS" pending.
  const std::size_t end = pending.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = pending.substr(0, end);
  pending.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool IsLoopbackAddress(const std::string& dotted) {
  in_addr address{};
  if (::inet_pton(AF_INET, dotted.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

TUniqueFd AcceptWithin(int listenFd, TMillis timeout, int stopFd) {
  for (;;) {
    WaitOrThrow(listenFd, true, timeout, stopFd, "waiting for a connection");
    // The accepted socket gets the same non-blocking and close-on-exec flags as sockets made by
    // NewTcpSocket.
    TUniqueFd fd(::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (fd) return fd;
    // A connection that went away before it was accepted: wait for the next.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR) {
      // Each new wait is given the full time-out again.
      continue;
    }
    throw SystemError("accept");
  }
}

TUniqueFd ConnectWithin(const std::string& dotted, std::uint16_t port, TMillis timeout, int stopFd) {
  if (!IsLoopbackAddress(dotted)) {
    throw std::runtime_error("refusing to connect to " + dotted + ": only 127.0.0.0/8 is allowed in tests");
  }
  TUniqueFd fd = NewTcpSocket();
  const sockaddr_in address = LoopbackAddress(dotted, port);
  const std::string target = dotted + ":" + std::to_string(port);
  // A non-blocking connect usually reports EINPROGRESS; an immediate success returns the socket at
  // once.
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) throw SystemError(("connect to " + target).c_str());
    // The socket turning writable means the connect attempt ended; its outcome is then read from
    // SO_ERROR.
    WaitOrThrow(fd.Get(), false, timeout, stopFd, ("connecting to " + target).c_str());
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
      throw std::system_error(error, std::generic_category(), "connect to " + target);
    }
  }
  return fd;
}

void SendAllWithin(int fd, std::string_view bytes, TMillis timeout, int stopFd) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE signal.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      // Partial sends only advance the view; the loop resends the rest.
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitOrThrow(fd, false, timeout, stopFd, "sending");
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    throw SystemError("send");
  }
}

std::string ReceiveSomeWithin(int fd, std::size_t maxBytes, TMillis timeout, int stopFd) {
  // The buffer is sized for the largest read and then shrunk to what arrived.
  std::string buffer(maxBytes, '\0');
  for (;;) {
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    // A result of zero means the peer closed the connection and comes back as an empty string.
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      return buffer;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitOrThrow(fd, true, timeout, stopFd, "receiving");
      continue;
    }
    if (errno == EINTR) continue;
    throw SystemError("recv");
  }
}

void SetNoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void CloseWithReset(TUniqueFd& fd) {
  if (!fd) return;
  // Lingering with a zero time makes the close send a reset instead of an orderly end.
  const linger resetOnClose{1, 0};
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
  fd.Reset();
}

}  // namespace drelm::testing

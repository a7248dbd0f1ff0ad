#include "transport/blocking_client_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/handle_wait.h"
#include "transport/host_resolver.h"
#include "transport/socket_handle.h"
#include "transport/speed_limit.h"

// The socket library needs no start-up or per-thread hook on Linux: the abort
// request is a descriptor that every wait polls together with the socket.

namespace drelm::transport {

namespace {

bool IsTransient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

TBlockingClientSocket::~TBlockingClientSocket() { Close(); }

void TBlockingClientSocket::Fail(TSocketFailure kind) {
  ResetAndCloseHandle(handle_);
  throw ESocketException(SocketFailureText(kind));
}

bool TBlockingClientSocket::Open() {
  if (Connected()) throw ESocketException(SocketText(kAlreadyConnectedTextIndex));
  if (Host.empty() || Port == 0) throw ESocketException(SocketText(kHostOrPortEmptyTextIndex));

  addr_.clear();
  remoteAddress_ = 0;
  localAddr_.clear();
  const TResolveResult resolved = ResolveHostIPv4(Host);
  if (resolved.status != TResolveStatus::Found) Fail(TSocketFailure::NoDnsEntry);
  remoteAddress_ = resolved.address;
  addr_ = DottedAddress(remoteAddress_);

  handle_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle_ < 0) Fail(TSocketFailure::NoMoreSockets);
  ApplyClientOptions(handle_);

  // Connect without blocking, then wait for the outcome so that the abort
  // request can end the wait. There is no bound of our own: the system's
  // connect time-out ends a connect that gets no answer.
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(Port);
  remote.sin_addr.s_addr = remoteAddress_;
  if (!SetNonBlocking(handle_, true)) Fail(TSocketFailure::NoConnection);
  if (connect(handle_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) Fail(TSocketFailure::NoConnection);
    if (platform::WaitForHandle(handle_, false, -1) != platform::TWaitResult::Ready)
      Fail(TSocketFailure::NoConnection);
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      Fail(TSocketFailure::NoConnection);
  }
  if (!SetNonBlocking(handle_, false)) Fail(TSocketFailure::NoConnection);
  ReadLocalAddress();
  return true;
}

void TBlockingClientSocket::Close() { CloseHandle(handle_); }

bool TBlockingClientSocket::WaitReady(bool forRead) {
  const std::int64_t timeoutMs = Timeout > 0 ? std::int64_t{Timeout} * 1000 : 0;
  return platform::WaitForHandle(handle_, forRead, timeoutMs) == platform::TWaitResult::Ready;
}

int TBlockingClientSocket::ReceiveBuf(void* buffer, int size, bool peek) {
  const std::int64_t start = platform::TickCount();
  if (size <= 0 || !Connected()) return 0;
  for (;;) {
    if (!WaitReady(true)) Fail(TSocketFailure::TimedOutOrAborted);
    const ssize_t received =
        recv(handle_, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
    if (received < 0) {
      if (IsTransient(errno)) continue;
      Fail(TSocketFailure::ConnectionReset);
    }
    if (received == 0) {
      Close();
      return 0;
    }
    if (!peek) PauseForSpeedLimit(received, start);
    return static_cast<int>(received);
  }
}

void TBlockingClientSocket::Read(void* buffer, int size, int& count) {
  count = ReceiveBuf(buffer, size, false);
}

void TBlockingClientSocket::SendBuf(const void* buffer, int count) {
  if (count > 0) Send(static_cast<const char*>(buffer), static_cast<std::size_t>(count), true);
}

void TBlockingClientSocket::SendText(std::string_view text) { Send(text.data(), text.size(), false); }

void TBlockingClientSocket::Send(const char* data, std::size_t size, bool speedLimited) {
  std::size_t sent = 0;
  while (sent < size) {
    const std::int64_t start = platform::TickCount();
    if (!WaitReady(false)) Fail(TSocketFailure::TimedOutOrAborted);
    // Never blocks (the wait above is the only wait) and never raises SIGPIPE.
    const ssize_t accepted = send(handle_, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (accepted < 0) {
      if (IsTransient(errno)) continue;
      Fail(TSocketFailure::ConnectionReset);
    }
    sent += static_cast<std::size_t>(accepted);
    if (speedLimited) PauseForSpeedLimit(accepted, start);
  }
}

void TBlockingClientSocket::PauseForSpeedLimit(std::int64_t count, std::int64_t startTick) {
  if (SpeedLimit <= 0) return;
  const std::int64_t pause = SpeedLimitPauseMs(count, SpeedLimit, platform::TickCount() - startTick);
  // Cut short by the abort request, which then stays pending for the next wait.
  if (pause > 0) platform::AbortableSleep(pause);
}

std::string TBlockingClientSocket::ReadLn() {
  std::string line;
  char peeked[kLinePeekSize];
  for (;;) {
    const int available = ReceiveBuf(peeked, kLinePeekSize, true);
    if (available <= 0) return line;
    const void* lineFeed = std::memchr(peeked, '\n', static_cast<std::size_t>(available));
    const std::size_t take = lineFeed
                                 ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - peeked) + 1
                                 : static_cast<std::size_t>(available);
    const std::size_t textLength = line.size() + (lineFeed ? take - 1 : take);
    if (textLength > kMaxLineLength) {
      ResetAndCloseHandle(handle_);
      throw ESocketException(kLineTooLongText);
    }
    // Consume exactly the bytes looked at, up to and including the line feed.
    const std::size_t old = line.size();
    line.resize(old + take);
    std::size_t got = 0;
    while (got < take) {
      int count = 0;
      Read(line.data() + old + got, static_cast<int>(take - got), count);
      if (count <= 0) {
        line.resize(old + got);
        return line;
      }
      got += static_cast<std::size_t>(count);
    }
    if (lineFeed) {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
  }
}

void TBlockingClientSocket::ReadLocalAddress() {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET)
    localAddr_ = DottedAddress(local.sin_addr.s_addr);
  else
    localAddr_.clear();
}

void TBlockingClientSocket::AttachHandle(int handle) {
  Close();
  handle_ = handle;
  if (handle_ < 0) return;
  ApplyClientOptions(handle_);
  ReadLocalAddress();
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (getpeername(handle_, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET) {
    remoteAddress_ = peer.sin_addr.s_addr;
    addr_ = DottedAddress(remoteAddress_);
  }
}

void TBlockingClientSocket::Assign(TBlockingClientSocket& source) {
  if (&source == this) return;
  Close();
  handle_ = source.handle_;
  source.handle_ = -1;
  ApplyClientOptions(handle_);
  addr_ = source.addr_;
  remoteAddress_ = source.remoteAddress_;
  localAddr_ = source.localAddr_;
  Host = source.Host;
  SpeedLimit = source.SpeedLimit;
}

}  // namespace drelm::transport

#include "transport/blocking_client_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/abort_request.h"
#include "platform/clock.h"
#include "platform/handle_wait.h"
#include "transport/host_resolver.h"
#include "transport/socket_handle.h"
#include "transport/speed_limit.h"
#include "transport/tls_texts.h"

// The socket library needs no start-up or per-thread hook on Linux: the abort
// request is a descriptor that every wait polls together with the socket.

namespace drelm::transport {

namespace {

bool IsTransient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

bool AbortMayBePending() { return platform::CurrentThreadAbortRequest()->MayBePending(); }

std::int64_t TimeoutMs(std::int32_t seconds) { return seconds > 0 ? std::int64_t{seconds} * 1000 : 0; }

}  // namespace

TBlockingClientSocket::~TBlockingClientSocket() { Close(); }

void TBlockingClientSocket::Fail(TSocketFailure kind) {
  Reset();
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

  handle_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (handle_ < 0) Fail(TSocketFailure::NoMoreSockets);
  SetCloseLinger(handle_);

  // Connect without blocking, then wait for the outcome so that the abort
  // request can end the wait. There is no bound of our own: the system's
  // connect time-out ends a connect that gets no answer.
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(Port);
  remote.sin_addr.s_addr = remoteAddress_;
  if (connect(handle_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) Fail(TSocketFailure::NoConnection);
    if (platform::WaitForHandle(handle_, false, -1) != platform::TWaitResult::Ready)
      Fail(TSocketFailure::NoConnection);
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      Fail(TSocketFailure::NoConnection);
  }
  ReadLocalAddress();
  return true;
}

void TBlockingClientSocket::DrainUntilPeerCloses() {
  const std::int64_t deadline =
      platform::TickCount() + std::min<std::int64_t>(TimeoutMs(Timeout), kCloseWaitMs);
  std::size_t drained = 0;
  char scratch[16384];
  while (drained < kMostDrainedBytes) {
    const ssize_t received = recv(handle_, scratch, sizeof scratch, MSG_DONTWAIT);
    if (received == 0) return;
    if (received > 0) {
      drained += static_cast<std::size_t>(received);
      continue;
    }
    if (!IsTransient(errno)) return;
    const std::int64_t left = deadline - platform::TickCount();
    if (left <= 0 || platform::WaitForHandle(handle_, true, left) != platform::TWaitResult::Ready) return;
  }
}

void TBlockingClientSocket::DropTls() {
  tls_.reset();
  tlsPeer_ = TTlsPeer{};
}

void TBlockingClientSocket::Reset() {
  DropTls();
  ResetAndCloseHandle(handle_);
  ahead_.clear();
  aheadStart_ = 0;
}

void TBlockingClientSocket::Close() {
  if (tls_ && handle_ >= 0) {
    // The close_notify alert tells the peer that nothing was cut off. What
    // the peer sent and we did not read (TLS 1.3 sends session tickets after
    // the handshake) would make the close a reset that can destroy data the
    // peer has not read yet: it is read and dropped until the peer closes
    // too, for at most the linger time. Records that have arrived are taken
    // through TLS first, so that session tickets among them are kept for
    // the next connection.
    tls_->SendCloseNotify();
    ::shutdown(handle_, SHUT_WR);
    DrainUntilPeerCloses();
  }
  DropTls();
  CloseHandle(handle_);
  ahead_.clear();
  aheadStart_ = 0;
}

void TBlockingClientSocket::CloseWithoutWait() {
  ClearCloseLinger(handle_);
  Close();
}

bool TBlockingClientSocket::WaitReady(bool forRead) {
  if (forRead && (Buffered() > 0 || (tls_ && tls_->Pending() > 0))) return true;
  return platform::WaitForHandle(handle_, forRead, TimeoutMs(Timeout)) == platform::TWaitResult::Ready;
}

void TBlockingClientSocket::FailTls(const char* what) {
  const std::string text =
      std::string(what) + ": " + (tls_ ? tls_->ErrorText() : std::string(kTlsPeerClosedText));
  Reset();
  throw ESocketException(text);
}

template <class TStep>
TTlsStep TBlockingClientSocket::StepTlsUntilItEnds(TStep step, bool mayWaitFirst) {
  bool wait = mayWaitFirst;
  bool forRead = true;
  for (;;) {
    if (wait && platform::WaitForHandle(handle_, forRead, TimeoutMs(Timeout)) != platform::TWaitResult::Ready)
      Fail(TSocketFailure::TimedOutOrAborted);
    const TTlsStep result = step();
    if (result != TTlsStep::WantRead && result != TTlsStep::WantWrite) return result;
    forRead = result == TTlsStep::WantRead;
    wait = true;
  }
}

template <class TStep>
bool TBlockingClientSocket::RunTlsStep(TStep step, bool mayWaitFirst) {
  switch (StepTlsUntilItEnds(step, mayWaitFirst)) {
    case TTlsStep::Done:
      return true;
    case TTlsStep::Closed:
      return false;
    default:
      // A peer that went away is a reset connection, as without TLS.
      if (tls_->ErrorText() == kTlsPeerClosedText) Fail(TSocketFailure::ConnectionReset);
      FailTls(kTlsStreamFailedText);
  }
}

void TBlockingClientSocket::StartTls(const TTlsContext& context, const TTlsSession& reuse,
                                     const std::string& serverName) {
  if (!Connected()) throw ESocketException(std::string(kTlsHandshakeFailedText) + ": " + kTlsPeerClosedText);
  // Bytes that came in plain text after the request for TLS cannot be
  // trusted to belong to the encrypted session: they are dropped.
  ahead_.clear();
  aheadStart_ = 0;
  DropTls();
  try {
    tls_ = std::make_unique<TTlsConnection>(context, handle_, serverName.empty() ? Host : serverName, reuse);
  } catch (const std::exception& error) {
    Reset();
    throw ESocketException(error.what());
  }
  if (StepTlsUntilItEnds([this] { return tls_->Handshake(); }, AbortMayBePending()) != TTlsStep::Done)
    FailTls(kTlsHandshakeFailedText);
  tlsPeer_ = tls_->Peer();
}

int TBlockingClientSocket::TakeBuffered(void* buffer, int size, bool peek) {
  const std::size_t count = std::min(Buffered(), static_cast<std::size_t>(size));
  std::memcpy(buffer, ahead_.data() + aheadStart_, count);
  if (!peek) {
    aheadStart_ += count;
    if (aheadStart_ == ahead_.size()) {
      ahead_.clear();
      aheadStart_ = 0;
    }
  }
  return static_cast<int>(count);
}

int TBlockingClientSocket::ReceiveBuf(void* buffer, int size, bool peek) {
  const std::int64_t start = platform::TickCount();
  if (size <= 0) return 0;
  if (Buffered() > 0) return TakeBuffered(buffer, size, peek);
  if (!Connected()) return 0;
  // What has arrived already is taken without a wait; a pending abort request
  // still fails the call, through the wait.
  bool wait = AbortMayBePending();
  if (tls_) {
    // A peek reads ahead into the socket's own buffer and copies from there.
    char* target = static_cast<char*>(buffer);
    if (peek) {
      ahead_.resize(static_cast<std::size_t>(size));
      target = ahead_.data();
    }
    std::size_t received = 0;
    const bool open = RunTlsStep([&] { return tls_->Read(target, static_cast<std::size_t>(size), received); },
                                 wait && (tls_->Pending() == 0));
    if (peek) ahead_.resize(open ? received : 0);
    if (!open) {
      Close();
      return 0;
    }
    if (peek) return TakeBuffered(buffer, size, true);
    // A record holds at most 16 KiB: the records that have arrived already
    // fill the rest of a larger block without a wait, so that a transfer
    // moves whole blocks as without TLS. What ends the connection is left
    // for the next call, which meets it again.
    while (received < static_cast<std::size_t>(size)) {
      std::size_t more = 0;
      if (tls_->Read(static_cast<char*>(buffer) + received, static_cast<std::size_t>(size) - received,
                     more) != TTlsStep::Done)
        break;
      received += more;
    }
    PauseForSpeedLimit(static_cast<std::int64_t>(received), start);
    return static_cast<int>(received);
  }
  for (;;) {
    if (wait && !WaitReady(true)) Fail(TSocketFailure::TimedOutOrAborted);
    const ssize_t received =
        recv(handle_, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
    if (received < 0) {
      wait = true;
      if (IsTransient(errno)) continue;
      Fail(TSocketFailure::ConnectionReset);
    }
    if (received == 0) {
      // The peer has ended its side: closing ours need not wait for the
      // acknowledgement of our end (a round trip on every data connection).
      ClearCloseLinger(handle_);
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
  // While the system's buffer has room the send needs no wait; a pending
  // abort request (or a socket that is not connected) still fails the call,
  // through the wait.
  bool wait = !Connected() || AbortMayBePending();
  if (tls_) {
    while (sent < size) {
      const std::int64_t start = platform::TickCount();
      std::size_t accepted = 0;
      if (!RunTlsStep([&] { return tls_->Write(data + sent, size - sent, accepted); }, wait))
        Fail(TSocketFailure::ConnectionReset);
      wait = false;
      sent += accepted;
      if (speedLimited) PauseForSpeedLimit(static_cast<std::int64_t>(accepted), start);
    }
    return;
  }
  while (sent < size) {
    const std::int64_t start = platform::TickCount();
    if (wait && !WaitReady(false)) Fail(TSocketFailure::TimedOutOrAborted);
    // Never blocks (the wait above is the only wait) and never raises SIGPIPE.
    const ssize_t accepted = send(handle_, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (accepted < 0) {
      wait = true;
      if (IsTransient(errno)) continue;
      Fail(TSocketFailure::ConnectionReset);
    }
    // A part taken means a full buffer: wait before the rest.
    wait = static_cast<std::size_t>(accepted) < size - sent;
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
  for (;;) {
    if (Buffered() == 0) {
      // Whatever has arrived, up to a block: usually the whole reply.
      char block[kLinePeekSize];
      const int count = ReceiveBuf(block, kLinePeekSize, false);
      if (count <= 0) return line;
      ahead_.assign(block, static_cast<std::size_t>(count));
      aheadStart_ = 0;
    }
    const char* begin = ahead_.data() + aheadStart_;
    const void* lineFeed = std::memchr(begin, '\n', Buffered());
    const std::size_t take =
        lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - begin) + 1 : Buffered();
    const std::size_t textLength = line.size() + (lineFeed ? take - 1 : take);
    if (textLength > kMaxLineLength) {
      Reset();
      throw ESocketException(kLineTooLongText);
    }
    line.append(begin, take);
    aheadStart_ += take;
    if (aheadStart_ == ahead_.size()) {
      ahead_.clear();
      aheadStart_ = 0;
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
  tls_ = std::move(source.tls_);
  tlsPeer_ = std::move(source.tlsPeer_);
  source.tlsPeer_ = TTlsPeer{};
  ahead_ = std::move(source.ahead_);
  aheadStart_ = source.aheadStart_;
  source.ahead_.clear();
  source.aheadStart_ = 0;
  addr_ = source.addr_;
  remoteAddress_ = source.remoteAddress_;
  localAddr_ = source.localAddr_;
  Host = source.Host;
  SpeedLimit = source.SpeedLimit;
}

}  // namespace drelm::transport

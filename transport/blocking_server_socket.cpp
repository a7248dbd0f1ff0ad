#include "transport/blocking_server_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/handle_wait.h"
#include "transport/socket_handle.h"

namespace drelm::transport {

TBlockingServerSocket::~TBlockingServerSocket() { Close(); }

void TBlockingServerSocket::Fail(TSocketFailure kind) {
  Close();
  throw ESocketException(SocketFailureText(kind));
}

void TBlockingServerSocket::Close() { CloseHandle(handle_); }

void TBlockingServerSocket::Listen() {
  if (Listening()) throw ESocketException(kSocketAlreadyListeningText);
  handle_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle_ < 0) Fail(TSocketFailure::NoMoreSockets);
  // Lets a fixed port be bound again while old connections on it linger in
  // TIME_WAIT; Linux still refuses a port that another socket listens on.
  const int on = 1;
  setsockopt(handle_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // The accept after a readiness wait must not block when the pending
  // connection went away in between.
  SetNonBlocking(handle_, true);

  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(Port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!BindAddr.empty() && inet_pton(AF_INET, BindAddr.c_str(), &local.sin_addr) != 1)
    Fail(TSocketFailure::NotListening);
  if (bind(handle_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    Fail(TSocketFailure::NotListening);
  socklen_t length = sizeof local;
  if (getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    Fail(TSocketFailure::NotListening);
  Port = ntohs(local.sin_port);
  if (listen(handle_, 5) != 0) Fail(TSocketFailure::NotListening);
}

void TBlockingServerSocket::Accept(TBlockingClientSocket& client) {
  if (!Listening()) throw ESocketException(kSocketNotListeningText);
  const bool bounded = Timeout > 0;
  const std::int64_t deadline = platform::TickCount() + (bounded ? std::int64_t{Timeout} * 1000 : 0);
  for (;;) {
    std::int64_t waitMs = -1;
    if (bounded) {
      waitMs = deadline - platform::TickCount();
      if (waitMs < 0) waitMs = 0;
    }
    if (platform::WaitForHandle(handle_, true, waitMs) != platform::TWaitResult::Ready)
      Fail(bounded ? TSocketFailure::TimedOutOrAborted : TSocketFailure::AcceptFailed);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int accepted =
        accept4(handle_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted >= 0 && AcceptOnlyFrom != 0 &&
        (peer.sin_family != AF_INET || peer.sin_addr.s_addr != AcceptOnlyFrom)) {
      int stranger = accepted;
      ResetAndCloseHandle(stranger);
      continue;
    }
    if (accepted >= 0) {
      // Sets the client's Addr and remote address from the peer's end.
      client.AttachHandle(accepted);
      return;
    }
    // The connection that made the handle ready went away: wait for the next.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
    Fail(TSocketFailure::AcceptFailed);
  }
}

}  // namespace drelm::transport

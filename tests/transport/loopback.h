#pragma once
// Loopback helpers for the socket tests: a plain blocking POSIX listener on
// 127.0.0.1 and a free port (with the backlog and listening state a test
// chooses), the far end of a connection, and a runner that cancels a blocked
// call from another thread. The test servers' own non-blocking helpers are in
// tests/support/loopback_socket.h; the descriptor type is shared.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "platform/abort_request.h"
#include "platform/clock.h"
#include "tests/support/unique_fd.h"
#include "transport/blocking_client_socket.h"

namespace drelm::transport::testing {

// The test support's descriptor that closes itself.
using drelm::testing::TUniqueFd;

inline sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A socket bound to 127.0.0.1 and a free port; listening unless told otherwise.
class TLoopbackListener {
 public:
  explicit TLoopbackListener(int backlog = 5, bool listening = true)
      : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = LoopbackAddress(0);
    EXPECT_EQ(bind(fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    EXPECT_EQ(getsockname(fd_.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
    if (listening) {
      EXPECT_EQ(listen(fd_.Get(), backlog), 0);
    }
  }
  std::uint16_t Port() const { return port_; }
  // Accepts one connection, waiting at most 5 s; an invalid TUniqueFd on failure.
  TUniqueFd AcceptPeer() {
    pollfd p{fd_.Get(), POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return TUniqueFd();
    return TUniqueFd(accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  }

 private:
  TUniqueFd fd_;
  std::uint16_t port_ = 0;
};

// Sends all bytes over a plain descriptor; false when the peer went away.
inline bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads from a plain descriptor until the peer closes it (at most 5 s of silence).
inline std::string ReceiveUntilClosed(int fd) {
  std::string all;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return all;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return all;
    all.append(buffer, static_cast<std::size_t>(n));
  }
}

// Makes the next close of `fd` reset the connection instead of closing it in order.
inline void ResetOnClose(int fd) {
  linger hard{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// A client socket connected to a plain peer descriptor over loopback.
struct TConnectedPair {
  TLoopbackListener listener;
  TBlockingClientSocket client;
  TUniqueFd peer;

  explicit TConnectedPair(std::int32_t timeoutSeconds = 5) {
    client.Host = "127.0.0.1";
    client.Port = listener.Port();
    client.Timeout = timeoutSeconds;
    client.Open();
    peer = listener.AcceptPeer();
    EXPECT_GE(peer.Get(), 0);
  }
  void PeerSends(std::string_view data) { ASSERT_TRUE(SendAll(peer.Get(), data)); }
};

// What happened to a call that another thread cancelled.
struct TAbortOutcome {
  bool threw = false;
  std::string message;
  bool endedBeforePost = false;  // the call ended before the abort was posted
  std::int64_t msAfterPost = 0;  // from the post to the end of the call
};

// Runs `body` on a thread of its own. The body sets up its socket, calls
// `aboutToBlock()` right before the blocking call, and makes the call. After
// `delayMs` the abort request of that thread is posted. Any ESocketException
// from the body is caught and reported.
inline TAbortOutcome AbortWhileBlocked(const std::function<void(const std::function<void()>&)>& body,
                                       std::int64_t delayMs = 100) {
  std::promise<std::shared_ptr<platform::TAbortRequest>> ready;
  std::atomic<bool> ended{false};
  std::atomic<std::int64_t> endTick{0};
  auto run = std::async(std::launch::async, [&] {
    bool announced = false;
    TAbortOutcome outcome;
    try {
      body([&] {
        announced = true;
        ready.set_value(platform::CurrentThreadAbortRequest());
      });
    } catch (const ESocketException& e) {
      outcome.threw = true;
      outcome.message = e.what();
    }
    endTick = platform::TickCount();
    ended = true;
    if (!announced) ready.set_value(nullptr);
    return outcome;
  });
  auto request = ready.get_future().get();
  if (request) platform::SleepMs(delayMs);
  const bool endedEarly = ended.load();
  const std::int64_t postTick = platform::TickCount();
  if (request) request->Post();
  TAbortOutcome outcome = run.get();
  outcome.endedBeforePost = endedEarly || !request;
  outcome.msAfterPost = endTick.load() - postTick;
  return outcome;
}

// Clears an abort request that a failed test may have left on the test thread.
class TSocketTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::CurrentThreadAbortRequest()->Consume(); }
};

}  // namespace drelm::transport::testing

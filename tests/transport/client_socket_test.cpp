// TBlockingClientSocket: opening, receiving, sending, time-outs and the abort
// request from another thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <thread>

#include "loopback.h"
#include "platform/abort_request.h"
#include "platform/clock.h"
#include "transport/blocking_client_socket.h"

using namespace drelm::transport;
using namespace drelm::transport::testing;
using drelm::platform::CurrentThreadAbortRequest;
using drelm::platform::TickCount;

namespace {

// Every time-out and every abort request yields this message, whether the call was reading,
// sending or waiting on an unopened socket.
const char* const kTimedOutOrAborted = "operation timed out or aborted";

// Turns a failure of Open into its message so tests can compare failures as strings; a successful
// Open yields a marker text instead.
std::string OpenMessage(TBlockingClientSocket& socket) {
  try {
    socket.Open();
  } catch (const ESocketException& e) {
    return e.what();
  }
  return "(no exception)";
}

using ClientSocketTest = TSocketTest;

TEST_F(ClientSocketTest, StartsNotConnectedWithItsDefaults) {
  TBlockingClientSocket socket;
  EXPECT_FALSE(socket.Connected());
  EXPECT_EQ(socket.Handle(), -1);
  // Timeout is in seconds; a SpeedLimit of 0 means no limit, as NoSpeedLimitMeansNoPause shows.
  EXPECT_EQ(socket.Timeout, 120);
  EXPECT_EQ(socket.SpeedLimit, 0);
  EXPECT_EQ(socket.Port, 0);
  EXPECT_EQ(socket.Host, "");
  EXPECT_EQ(socket.Addr(), "");
  // Closing a socket that was never opened must not throw.
  EXPECT_NO_THROW(socket.Close());
}

TEST_F(ClientSocketTest, OpenConnectsAndReportsBothAddresses) {
  TLoopbackListener listener;
  TBlockingClientSocket socket;
  socket.Host = "127.0.0.1";
  socket.Port = listener.Port();
  EXPECT_TRUE(socket.Open());
  EXPECT_TRUE(socket.Connected());
  EXPECT_EQ(socket.Addr(), "127.0.0.1");
  // RemoteAddress is in network byte order, hence htonl on INADDR_LOOPBACK.
  EXPECT_EQ(socket.RemoteAddress(), htonl(INADDR_LOOPBACK));
  EXPECT_EQ(socket.LocalAddr(), "127.0.0.1");
  // Open returns once the handshake is done, and the peer is then taken from the listener's queue.
  TUniqueFd peer = listener.AcceptPeer();
  ASSERT_GE(peer.Get(), 0);
  socket.SendText("USER anonymous\r\n");
  SendAll(peer.Get(), "331 ok\r\n");
  EXPECT_EQ(socket.ReadLn(), "331 ok");
  socket.Close();
  EXPECT_FALSE(socket.Connected());
  // The peer gets exactly the bytes sent followed by an orderly end, because Close ends the
  // connection in order rather than resetting it.
  EXPECT_EQ(ReceiveUntilClosed(peer.Get()), "USER anonymous\r\n");
}

TEST_F(ClientSocketTest, OpenRefusesAMissingHostOrPort) {
  struct {
    const char* host;
    std::uint16_t port;
  } cases[] = {{"127.0.0.1", 0}, {"", 21}, {"", 0}};
  for (const auto& c : cases) {
    TBlockingClientSocket socket;
    socket.Host = c.host;
    socket.Port = c.port;
    EXPECT_EQ(OpenMessage(socket), "host or port are empty") << c.host << ":" << c.port;
    EXPECT_FALSE(socket.Connected());
  }
}

TEST_F(ClientSocketTest, OpenTwiceFailsAndKeepsTheFirstConnection) {
  TConnectedPair pair;
  // TConnectedPair has already opened the client, so a second Open must fail while the first
  // connection stays usable.
  EXPECT_EQ(OpenMessage(pair.client), "open: already connected!");
  EXPECT_TRUE(pair.client.Connected());
  pair.PeerSends("200 still here\r\n");
  EXPECT_EQ(pair.client.ReadLn(), "200 still here");
}

TEST_F(ClientSocketTest, RefusedConnectionIsNoConnection) {
  // A port that is bound but not listening refuses connections, which Open reports as no
  // connection.
  TLoopbackListener closedPort(5, false);  // bound but not listening
  TBlockingClientSocket socket;
  socket.Host = "127.0.0.1";
  socket.Port = closedPort.Port();
  EXPECT_EQ(OpenMessage(socket), "no connection");
  EXPECT_FALSE(socket.Connected());
}

TEST_F(ClientSocketTest, UnknownHostIsNoDnsEntry) {
  TBlockingClientSocket socket;
  // Names under .invalid do not resolve, so the lookup fails.
  socket.Host = "no-such-host.invalid";
  socket.Port = 21;
  EXPECT_EQ(OpenMessage(socket), "no DNS entry");
  EXPECT_FALSE(socket.Connected());
}

TEST_F(ClientSocketTest, ReceiveBufOfSizeZeroReturnsAtOnce) {
  TConnectedPair pair(60);
  char byte = 0;
  const auto start = TickCount();
  EXPECT_EQ(pair.client.ReceiveBuf(&byte, 0), 0);
  // The pair's time-out is 60 s, so a zero-length receive that waited for data would take far
  // longer than 30 s.
  EXPECT_LT(TickCount() - start, 30000);  // a wait would take the whole minute
  EXPECT_TRUE(pair.client.Connected());

  TBlockingClientSocket idle;
  EXPECT_EQ(idle.ReceiveBuf(&byte, 1), 0);  // not connected: 0, no exception
}

TEST_F(ClientSocketTest, PeekLeavesTheBytesQueued) {
  TConnectedPair pair;
  pair.PeerSends("abc");
  char buffer[8] = {};
  // Loopback delivers the three bytes at once, so the peek sees all of them.
  EXPECT_EQ(pair.client.ReceiveBuf(buffer, sizeof buffer, true), 3);
  int count = 0;
  // Read still gets all three bytes, which shows the peek took none of them.
  pair.client.Read(buffer, sizeof buffer, count);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "abc");
}

TEST_F(ClientSocketTest, PeerClosingMakesReceiveReturnZeroAndCloses) {
  TConnectedPair pair;
  // Resetting the TUniqueFd closes the peer in order, and the client sees that as the end of the
  // stream.
  pair.peer.Reset();
  char buffer[8];
  EXPECT_EQ(pair.client.ReceiveBuf(buffer, sizeof buffer), 0);
  EXPECT_FALSE(pair.client.Connected());
}

TEST_F(ClientSocketTest, ResetByPeerFailsReceiveAndSend) {
  for (bool sending : {false, true}) {
    SCOPED_TRACE(sending ? "send" : "receive");
    TConnectedPair pair;
    // With SO_LINGER at zero the close sends a reset, so the client's next receive or send fails
    // instead of seeing an end of stream.
    ResetOnClose(pair.peer.Get());
    pair.peer.Reset();
    try {
      const std::string block(4096, 's');
      if (sending) {
        // Several 4 KiB sends are made because the first ones may still be accepted into the
        // buffer before the reset is noticed.
        for (int i = 0; i < 16; ++i) pair.client.SendBuf(block.data(), static_cast<int>(block.size()));
      } else {
        char buffer[16];
        pair.client.ReceiveBuf(buffer, sizeof buffer);
      }
      ADD_FAILURE() << "no exception";
    } catch (const ESocketException& e) {
      EXPECT_STREQ(e.what(), "connection reset by peer");
    }
    EXPECT_FALSE(pair.client.Connected());
  }
}

// The signal handler increments this counter; it is atomic so the test sees the handler's update.
std::atomic<int> pipeSignals{0};

TEST_F(ClientSocketTest, SendingIntoABrokenPipeRaisesNoSignal) {
  struct sigaction counting {
  }, previous{};
  // A capture-less lambda converts to the plain function pointer that sa_handler expects.
  counting.sa_handler = [](int) { ++pipeSignals; };
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &counting, &previous), 0);
  TConnectedPair pair;
  shutdown(pair.client.Handle(), SHUT_WR);  // the next send fails with EPIPE
  try {
    pair.client.SendText("QUIT\r\n");
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "connection reset by peer");
  }
  // The previous handler is restored before the check, so the counting handler does not stay in
  // place for later tests.
  sigaction(SIGPIPE, &previous, nullptr);
  // No SIGPIPE may reach the process: the socket's send must suppress it and report the broken
  // pipe as a reset.
  EXPECT_EQ(pipeSignals.load(), 0);
  EXPECT_FALSE(pair.client.Connected());
}

TEST_F(ClientSocketTest, SendingOnAClosedSocketTimesOutAtOnce) {
  TBlockingClientSocket socket;
  // A socket that was never opened is not ready, and WaitReady returns false without waiting.
  EXPECT_FALSE(socket.WaitReady(false));
  try {
    socket.SendText("NOOP\r\n");
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), kTimedOutOrAborted);
  }
  // Sends of zero bytes do nothing, so they do not fail even without a connection.
  EXPECT_NO_THROW(socket.SendText(""));
  EXPECT_NO_THROW(socket.SendBuf("x", 0));
}

TEST_F(ClientSocketTest, SilentPeerTimesOutAndClosesTheSocket) {
  // With a time-out of 1 s and a peer that sends nothing, the read must fail after about that
  // second, neither at once nor much later.
  TConnectedPair pair(1);
  const auto start = TickCount();
  try {
    pair.client.ReadLn();
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), kTimedOutOrAborted);
  }
  const auto elapsed = TickCount() - start;
  EXPECT_GE(elapsed, 900);
  EXPECT_LT(elapsed, 10000);
  EXPECT_FALSE(pair.client.Connected());
}

TEST_F(ClientSocketTest, WaitReadyReportsReadiness) {
  TConnectedPair pair(1);
  EXPECT_TRUE(pair.client.WaitReady(false));  // room to send
  pair.PeerSends("x");
  EXPECT_TRUE(pair.client.WaitReady(true));
}

TEST_F(ClientSocketTest, SendBufDeliversSeveralMegabytesToASlowReader) {
  TConnectedPair pair;
  std::string data(6 * 1024 * 1024, '\0');
  // The value changes with every byte and shifts each 64 KiB, so a lost, doubled or reordered
  // block shows up in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 65536) % 251);
  std::string received;
  std::thread reader([&] {
    char buffer[32 * 1024];
    for (;;) {
      const ssize_t n = recv(pair.peer.Get(), buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
      // The chunk crossed a 512 KiB mark when the total modulo 512 KiB is smaller than n; pausing
      // 10 ms there keeps the reader slow, so SendBuf meets a full buffer and partial sends.
      if (received.size() % (512 * 1024) < static_cast<std::size_t>(n)) drelm::platform::SleepMs(10);
    }
  });
  pair.client.SendBuf(data.data(), static_cast<int>(data.size()));
  // Closing after the send makes the reader's recv return 0, which ends its loop.
  pair.client.Close();
  reader.join();
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data);
}

TEST_F(ClientSocketTest, AbortRequestEndsABlockedReadLnAtOnce) {
  TLoopbackListener listener;
  bool stillConnected = true;
  // The connection is accepted by the backlog, but nobody ever sends, so without the abort ReadLn
  // would wait for the full 120 s.
  auto outcome = AbortWhileBlocked([&](const auto& aboutToBlock) {
    TBlockingClientSocket socket;  // Timeout stays 120 s
    socket.Host = "127.0.0.1";
    socket.Port = listener.Port();
    socket.Open();
    aboutToBlock();
    try {
      socket.ReadLn();
    } catch (...) {
      // Connected is read before the exception leaves the body, because the socket is destroyed
      // when the lambda exits.
      stillConnected = socket.Connected();
      throw;
    }
  });
  EXPECT_FALSE(outcome.endedBeforePost);
  EXPECT_TRUE(outcome.threw);
  EXPECT_EQ(outcome.message, kTimedOutOrAborted);
  // Ending within 1 s of the post, against a 120 s time-out, shows that the abort ended the read,
  // not the time-out.
  EXPECT_LT(outcome.msAfterPost, 1000);
  EXPECT_FALSE(stillConnected);
}

TEST_F(ClientSocketTest, AbortRequestEndsABlockedSend) {
  TLoopbackListener listener;  // never accepts, so nobody reads
  auto outcome = AbortWhileBlocked([&](const auto& aboutToBlock) {
    TBlockingClientSocket socket;
    socket.Host = "127.0.0.1";
    socket.Port = listener.Port();
    socket.Open();
    aboutToBlock();
    const std::string block(1024 * 1024, 'b');
    // 256 MiB cannot fit into the socket buffers of an unread connection, so SendBuf blocks until
    // the abort.
    for (int i = 0; i < 256; ++i) socket.SendBuf(block.data(), static_cast<int>(block.size()));
  });
  EXPECT_FALSE(outcome.endedBeforePost);
  EXPECT_EQ(outcome.message, kTimedOutOrAborted);
  EXPECT_LT(outcome.msAfterPost, 1000);
}

TEST_F(ClientSocketTest, AbortPostedWhileNothingBlocksCancelsTheNextCall) {
  // Calls that would not have to wait: data is there, the send buffer has
  // room. The request comes first all the same.
  const struct {
    const char* Name;
    std::function<void(TBlockingClientSocket&)> Call;
  } cases[] = {
      {"ReadLn", [](TBlockingClientSocket& s) { s.ReadLn(); }},
      {"ReceiveBuf",
       [](TBlockingClientSocket& s) {
         char byte;
         s.ReceiveBuf(&byte, 1);
       }},
      {"SendText", [](TBlockingClientSocket& s) { s.SendText("NOOP\r\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TConnectedPair pair;
    pair.PeerSends("220 ready\r\n");
    // WaitReady confirms the reply has arrived, so none of the calls below would have to wait.
    ASSERT_TRUE(pair.client.WaitReady(true));
    auto request = CurrentThreadAbortRequest();
    request->Post();
    try {
      c.Call(pair.client);
      ADD_FAILURE() << "no exception";
    } catch (const ESocketException& e) {
      EXPECT_STREQ(e.what(), kTimedOutOrAborted);
    }
    EXPECT_FALSE(request->IsPending());  // one request cancels one call
    // The cancelled call also leaves the socket disconnected.
    EXPECT_FALSE(pair.client.Connected());
  }
}

TEST_F(ClientSocketTest, AbortRequestEndsANameLookupAsNoDnsEntry) {
  TBlockingClientSocket socket;
  socket.Host = "localhost";
  socket.Port = 21;
  CurrentThreadAbortRequest()->Post();
  // The abort ends the name lookup, and Open reports it like any other failed lookup.
  EXPECT_EQ(OpenMessage(socket), "no DNS entry");
}

TEST_F(ClientSocketTest, AbortRequestEndsAPendingConnect) {
  // A listener with a full accept queue drops further SYNs, so a connect to it
  // stays pending (the kernel retries for minutes).
  TLoopbackListener full(0);
  // The filler connection takes the room in the zero-backlog queue, and the sleep gives its
  // handshake time to finish before the connect under test.
  TUniqueFd filler(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = LoopbackAddress(full.Port());
  ASSERT_EQ(connect(filler.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  drelm::platform::SleepMs(20);

  auto outcome = AbortWhileBlocked(
      [&](const auto& aboutToBlock) {
        TBlockingClientSocket socket;
        socket.Host = "127.0.0.1";
        socket.Port = full.Port();
        aboutToBlock();
        socket.Open();
      },
      200);
  // A kernel that refuses the connect at once ends the body before the post, so this test has
  // nothing to check there.
  if (outcome.endedBeforePost)
    GTEST_SKIP() << "this kernel did not keep the connect pending (" << outcome.message << ")";
  EXPECT_TRUE(outcome.threw);
  EXPECT_EQ(outcome.message, "no connection");
  EXPECT_LT(outcome.msAfterPost, 1000);
}

TEST_F(ClientSocketTest, AssignTakesOverTheConnection) {
  TConnectedPair pair;
  pair.client.SpeedLimit = 1000000;
  pair.client.Host = "example";
  TBlockingClientSocket other;
  other.Port = 99;
  other.Timeout = 7;
  // Assign moves the connection, its addresses, Host and SpeedLimit to the target, while the
  // target keeps its own Port and Timeout.
  other.Assign(pair.client);
  EXPECT_FALSE(pair.client.Connected());
  EXPECT_TRUE(other.Connected());
  EXPECT_EQ(other.Addr(), "127.0.0.1");
  EXPECT_EQ(other.RemoteAddress(), htonl(INADDR_LOOPBACK));
  EXPECT_EQ(other.Host, "example");
  EXPECT_EQ(other.SpeedLimit, 1000000);
  EXPECT_EQ(other.Port, 99);
  EXPECT_EQ(other.Timeout, 7);
  pair.PeerSends("moved\n");
  EXPECT_EQ(other.ReadLn(), "moved");
}

TEST_F(ClientSocketTest, FailureResetsTheConnectionWhileCloseEndsItInOrder) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failure" : "close");
    TConnectedPair pair;
    if (failing) {
      CurrentThreadAbortRequest()->Post();
      EXPECT_THROW(pair.client.SendText("STOR file\r\n"), ESocketException);
    } else {
      pair.client.Close();
    }
    EXPECT_FALSE(pair.client.Connected());
    char buffer[16];
    errno = 0;
    // After the abort the client resets the connection, so the peer's recv fails with ECONNRESET;
    // after Close it reads an orderly end, 0.
    const ssize_t n = recv(pair.peer.Get(), buffer, sizeof buffer, 0);
    if (failing) {
      EXPECT_EQ(n, -1);
      EXPECT_EQ(errno, ECONNRESET);
    } else {
      EXPECT_EQ(n, 0);
    }
  }
}

// --- Speed limit -------------------------------------------------------------

TEST_F(ClientSocketTest, SpeedLimitPausesAfterAReceive) {
  TConnectedPair pair;
  pair.PeerSends(std::string(4096, 'r'));
  pair.client.SpeedLimit = 40960;  // 4096 bytes are due after 100 ms
  char buffer[4096];
  ASSERT_TRUE(pair.client.WaitReady(true));
  const auto start = TickCount();
  int count = 0;
  pair.client.Read(buffer, sizeof buffer, count);
  const auto elapsed = TickCount() - start;
  ASSERT_GT(count, 0);
  // The pause follows the bytes actually read, count * 1000 / 40960 ms, so 4096 bytes give 100 ms;
  // 20 ms allow for timer granularity.
  EXPECT_GE(elapsed, count * 1000 / 40960 - 20);
}

TEST_F(ClientSocketTest, SpeedLimitPausesAfterASend) {
  TConnectedPair pair;
  pair.client.SpeedLimit = 40960;
  const std::string block(4096, 's');
  const auto start = TickCount();
  pair.client.SendBuf(block.data(), static_cast<int>(block.size()));
  // 4096 bytes at 40960 B/s are due after 100 ms; checking for 80 ms leaves slack for the clock.
  EXPECT_GE(TickCount() - start, 80);
}

TEST_F(ClientSocketTest, NoSpeedLimitMeansNoPause) {
  // A limit of zero and a negative limit must both mean no pause.
  for (int limit : {0, -1}) {
    TConnectedPair pair;
    pair.client.SpeedLimit = limit;
    pair.PeerSends(std::string(40960, 'r'));
    char buffer[4096];
    const auto start = TickCount();
    int total = 0;
    while (total < 40960) {
      int count = 0;
      pair.client.Read(buffer, sizeof buffer, count);
      total += count;
    }
    // A limit of 1024 B/s would pause about 40 s here.
    EXPECT_LT(TickCount() - start, 20000) << limit;
  }
}

TEST_F(ClientSocketTest, AbortRequestCutsASpeedLimitPauseShort) {
  TLoopbackListener listener;
  int received = 0;
  auto outcome = AbortWhileBlocked([&](const auto& aboutToBlock) {
    TBlockingClientSocket socket;
    socket.Host = "127.0.0.1";
    socket.Port = listener.Port();
    socket.Open();
    TUniqueFd peer = listener.AcceptPeer();
    SendAll(peer.Get(), std::string(4096, 'p') + "more");
    socket.SpeedLimit = 1;  // a pause of more than an hour
    char buffer[4096];
    aboutToBlock();
    // This Read gets data and then pauses for the speed limit until the abort cuts the pause
    // short.
    socket.Read(buffer, sizeof buffer, received);
    // The request that cut the pause short stays pending and cancels this one.
    socket.Read(buffer, sizeof buffer, received);
  });
  EXPECT_FALSE(outcome.endedBeforePost);
  EXPECT_EQ(outcome.message, kTimedOutOrAborted);
  EXPECT_LT(outcome.msAfterPost, 1000);
  // The first Read returned its bytes once its pause was cut short; only the second call threw.
  EXPECT_GT(received, 0);
}

}  // namespace

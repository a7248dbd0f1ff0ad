// TBlockingServerSocket: listening, accepting, time-outs and the abort request.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "loopback.h"
#include "platform/clock.h"
#include "transport/blocking_server_socket.h"

using namespace drelm::transport;
using namespace drelm::transport::testing;
using drelm::platform::TickCount;

namespace {

using ServerSocketTest = TSocketTest;

// A server socket listening on 127.0.0.1 and a port the system chooses.
void ListenOnLoopback(TBlockingServerSocket& server) {
  // Port 0 lets the system pick a free port; Listen writes the chosen port back into Port, which
  // the tests then connect to.
  server.BindAddr = "127.0.0.1";
  server.Port = 0;
  server.Listen();
}

// A fresh server has Timeout 0 and is not listening; after Listen it accepts on the reported port
// and carries lines both ways.
TEST_F(ServerSocketTest, PortZeroReportsTheChosenPortAndAcceptsThere) {
  TBlockingServerSocket server;
  EXPECT_EQ(server.Timeout, 0);
  EXPECT_FALSE(server.Listening());
  ListenOnLoopback(server);
  EXPECT_TRUE(server.Listening());
  ASSERT_NE(server.Port, 0);

  TBlockingClientSocket outgoing;
  outgoing.Host = "127.0.0.1";
  outgoing.Port = server.Port;
  outgoing.Open();
  TBlockingClientSocket incoming;
  server.Accept(incoming);
  EXPECT_TRUE(incoming.Connected());
  EXPECT_EQ(incoming.Addr(), "127.0.0.1");
  // RemoteAddress is in network byte order, hence htonl on the host-order loopback constant.
  EXPECT_EQ(incoming.RemoteAddress(), htonl(INADDR_LOOPBACK));
  EXPECT_TRUE(server.Listening());  // stays open for the next connection

  // One line ends in CR LF and the other in bare LF: ReadLn drops the LF and a CR before it, so
  // both come back bare.
  outgoing.SendText("hello\r\n");
  EXPECT_EQ(incoming.ReadLn(), "hello");
  incoming.SendText("back\n");
  EXPECT_EQ(outgoing.ReadLn(), "back");
}

// The client passed to Accept already holds a connection: that one is closed and the client then
// carries the new one.
TEST_F(ServerSocketTest, AcceptReplacesTheClientsOldConnection) {
  TBlockingServerSocket server;
  ListenOnLoopback(server);
  TConnectedPair old;
  TBlockingClientSocket outgoing;
  outgoing.Host = "127.0.0.1";
  outgoing.Port = server.Port;
  outgoing.Open();
  server.Accept(old.client);
  EXPECT_EQ(ReceiveUntilClosed(old.peer.Get()), "");  // the old connection was closed
  outgoing.SendText("new\n");
  EXPECT_EQ(old.client.ReadLn(), "new");
}

TEST_F(ServerSocketTest, ListenTwiceFailsAndKeepsListening) {
  TBlockingServerSocket server;
  ListenOnLoopback(server);
  const auto port = server.Port;
  // ADD_FAILURE records the failure without leaving the test, so the checks after the catch run
  // either way.
  try {
    server.Listen();
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "socket already listening");
  }
  EXPECT_TRUE(server.Listening());
  EXPECT_EQ(server.Port, port);
}

TEST_F(ServerSocketTest, AcceptOnAnIdleSocketFails) {
  TBlockingServerSocket server;
  TBlockingClientSocket client;
  try {
    server.Accept(client);
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "socket not listening");
  }
}

// The port is already held by another listener, so Listen fails; it reports the not-listening text
// and leaves the server closed.
TEST_F(ServerSocketTest, PortInUseIsNotListening) {
  TLoopbackListener taken;
  TBlockingServerSocket server;
  server.BindAddr = "127.0.0.1";
  server.Port = taken.Port();
  try {
    server.Listen();
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "socket not listening");
  }
  EXPECT_FALSE(server.Listening());
}

// Timeout counts seconds, so 1 means about 1000 ms of waiting; 900 allows for clock granularity
// and 10000 only catches a wait that never ends.
TEST_F(ServerSocketTest, AcceptWithATimeoutEndsAsTimedOut) {
  TBlockingServerSocket server;
  ListenOnLoopback(server);
  server.Timeout = 1;
  TBlockingClientSocket client;
  const auto start = TickCount();
  try {
    server.Accept(client);
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "operation timed out or aborted");
  }
  const auto elapsed = TickCount() - start;
  EXPECT_GE(elapsed, 900);
  EXPECT_LT(elapsed, 10000);
  EXPECT_FALSE(server.Listening());  // a failure closes the listening handle
}

// With Timeout 0 only the abort request can end the accept; it ends with the accept-error text,
// not the time-out text, and closes the listening handle.
TEST_F(ServerSocketTest, AbortRequestEndsAnUnboundedAccept) {
  bool listeningAfter = true;
  // The body calls aboutToBlock just before the blocking call; the outcome reports when and how
  // the body ended relative to the abort post.
  auto outcome = AbortWhileBlocked([&](const auto& aboutToBlock) {
    TBlockingServerSocket server;  // Timeout 0: no bound of its own
    ListenOnLoopback(server);
    TBlockingClientSocket client;
    aboutToBlock();
    try {
      server.Accept(client);
    } catch (...) {
      // Read here because the server is destroyed with the body's scope; rethrowing keeps the
      // message for the outcome.
      listeningAfter = server.Listening();
      throw;
    }
  });
  EXPECT_FALSE(outcome.endedBeforePost);
  EXPECT_TRUE(outcome.threw);
  EXPECT_EQ(outcome.message, "error accepting connection");
  EXPECT_LT(outcome.msAfterPost, 1000);
  EXPECT_FALSE(listeningAfter);
}

// A 60 s bound is far longer than the abort takes, and a bounded wait that is aborted ends with
// the timed-out text.
TEST_F(ServerSocketTest, AbortRequestEndsABoundedAcceptAsTimedOut) {
  auto outcome = AbortWhileBlocked([&](const auto& aboutToBlock) {
    TBlockingServerSocket server;
    ListenOnLoopback(server);
    server.Timeout = 60;
    TBlockingClientSocket client;
    aboutToBlock();
    server.Accept(client);
  });
  EXPECT_FALSE(outcome.endedBeforePost);
  EXPECT_EQ(outcome.message, "operation timed out or aborted");
  EXPECT_LT(outcome.msAfterPost, 1000);
}

TEST_F(ServerSocketTest, CloseStopsListeningAndAllowsListeningAgain) {
  TBlockingServerSocket server;
  ListenOnLoopback(server);
  server.Close();
  EXPECT_FALSE(server.Listening());
  EXPECT_NO_THROW(server.Close());
  // Port still holds the first chosen port; 0 asks the system for a fresh one rather than that
  // number again.
  server.Port = 0;
  EXPECT_NO_THROW(server.Listen());
  EXPECT_TRUE(server.Listening());
}

}  // namespace

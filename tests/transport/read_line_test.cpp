// ReadLn: line ends, lines across packets and beyond the peek size, a peer
// that closes mid-line, and the cap on endless lines.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "platform/clock.h"
#include "transport/blocking_client_socket.h"

using namespace drelm::transport;
using namespace drelm::transport::testing;

namespace {

using ReadLnTest = TSocketTest;

struct TLineCase {
  const char* name;
  std::string sent;  // then the peer closes
  std::vector<std::string> lines;
};

TEST_F(ReadLnTest, SplitsLinesAtTheirLineEnds) {
  const TLineCase cases[] = {
      {"CR LF", "220 ready\r\n", {"220 ready"}},
      {"bare LF", "220 ready\n", {"220 ready"}},
      {"bare line ends", "\r\n\n", {"", ""}},
      {"CR CR LF keeps one CR", "text\r\r\n", {"text\r"}},
      {"CR alone is not a line end", "a\rb\r\n", {"a\rb"}},
      {"several lines in one packet", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"text without line end before the close", "done\r\npartial", {"done", "partial"}},
      {"lone CR before the close", "x\r", {"x\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TConnectedPair pair;
    pair.PeerSends(c.sent);
    pair.peer.Reset();
    for (const auto& expected : c.lines) EXPECT_EQ(pair.client.ReadLn(), expected);
    // After the close: empty lines, no exception.
    EXPECT_EQ(pair.client.ReadLn(), "");
    EXPECT_FALSE(pair.client.Connected());
    EXPECT_EQ(pair.client.ReadLn(), "");
  }
}

TEST_F(ReadLnTest, PeerClosingMidLineGivesTheTextAndAClosedSocket) {
  TConnectedPair pair;
  pair.PeerSends("150 Opening");
  pair.peer.Reset();
  EXPECT_EQ(pair.client.ReadLn(), "150 Opening");
  EXPECT_FALSE(pair.client.Connected());
  EXPECT_NO_THROW(EXPECT_EQ(pair.client.ReadLn(), ""));
}

TEST_F(ReadLnTest, LineSplitOverSeveralPacketsIsReturnedWhole) {
  TConnectedPair pair;
  const int one = 1;
  setsockopt(pair.peer.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::thread peer([&] {
    for (const char* piece : {"230 Us", "er logged", " in\r", "\n226 next\r\n"}) {
      SendAll(pair.peer.Get(), piece);
      drelm::platform::SleepMs(20);
    }
  });
  EXPECT_EQ(pair.client.ReadLn(), "230 User logged in");
  EXPECT_EQ(pair.client.ReadLn(), "226 next");
  peer.join();
}

TEST_F(ReadLnTest, LongLineIsReturnedWholeAndWhatFollowsStaysUnread) {
  for (std::size_t length : {std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{10000},
                             TBlockingClientSocket::kMaxLineLength - 1}) {
    SCOPED_TRACE(length);
    TConnectedPair pair;
    std::string line(length, 'x');
    for (std::size_t i = 0; i < length; i += 97) line[i] = static_cast<char>('a' + i % 26);
    // The peer writes while the client reads: a line of 1 MiB does not fit
    // into the socket buffers at once.
    std::thread peer([&] { SendAll(pair.peer.Get(), line + "\r\nDATA"); });
    EXPECT_EQ(pair.client.ReadLn(), line);
    peer.join();
    char rest[16] = {};
    int count = 0;
    pair.client.Read(rest, sizeof rest, count);
    EXPECT_EQ(std::string(rest, static_cast<std::size_t>(count)), "DATA");
  }
}

TEST_F(ReadLnTest, BytesReceivedBeyondALineComeFirstToEveryLaterRead) {
  TConnectedPair pair;
  // One packet: a reply, the next reply, and data after it (as an HTTP head
  // and its body arrive together).
  pair.PeerSends("150 Opening\r\n226 Done\r\nbody");
  EXPECT_EQ(pair.client.ReadLn(), "150 Opening");
  // Nothing more waits in the system's buffer; the socket still has bytes.
  EXPECT_TRUE(pair.client.WaitReady(true));
  EXPECT_EQ(pair.client.ReadLn(), "226 Done");
  char bytes[16] = {};
  EXPECT_EQ(pair.client.ReceiveBuf(bytes, 2, true), 2);  // a peek takes nothing
  EXPECT_EQ(std::string(bytes, 2), "bo");
  // The connection moves with what it had received.
  TBlockingClientSocket other;
  other.Assign(pair.client);
  EXPECT_FALSE(pair.client.Connected());
  int count = 0;
  other.Read(bytes, sizeof bytes, count);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(count)), "body");
  // Then the system's buffer again, up to the close.
  pair.PeerSends("more\r\n");
  pair.peer.Reset();
  EXPECT_EQ(other.ReadLn(), "more");
  EXPECT_EQ(other.ReadLn(), "");
  EXPECT_FALSE(other.Connected());
}

TEST_F(ReadLnTest, ClosingDropsWhatWasReceivedBeyondALine) {
  TConnectedPair pair;
  pair.PeerSends("220 Ready\r\nleft over");
  EXPECT_EQ(pair.client.ReadLn(), "220 Ready");
  pair.client.Close();
  char bytes[16];
  EXPECT_EQ(pair.client.ReceiveBuf(bytes, sizeof bytes), 0);
  EXPECT_EQ(pair.client.ReadLn(), "");
}

TEST_F(ReadLnTest, EndlessLineFailsOnceItPassesTheCap) {
  TConnectedPair pair;
  // Without the cap ReadLn would return all 32 MiB as one line after the
  // close; with it, the read fails after about 1 MiB and the peer's sends fail.
  std::atomic<std::size_t> sentBytes{0};
  std::thread peer([&] {
    const std::string chunk(64 * 1024, 'z');
    for (int i = 0; i < 512 && SendAll(pair.peer.Get(), chunk); ++i) sentBytes += chunk.size();
    pair.peer.Reset();
  });
  try {
    const std::string line = pair.client.ReadLn();
    ADD_FAILURE() << "ReadLn returned a line of " << line.size() << " bytes";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "line too long");
  }
  EXPECT_FALSE(pair.client.Connected());
  peer.join();
  EXPECT_LT(sentBytes.load(), std::size_t{512} * 64 * 1024);  // the reader stopped early
}

TEST_F(ReadLnTest, LineOfExactlyTheCapIsAcceptedAndOneMoreByteIsNot) {
  for (std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(extra);
    TConnectedPair pair;
    const std::string line(TBlockingClientSocket::kMaxLineLength + extra, 'q');
    std::thread peer([&] { SendAll(pair.peer.Get(), line + "\n"); });
    if (extra == 0) {
      EXPECT_EQ(pair.client.ReadLn().size(), line.size());
    } else {
      EXPECT_THROW(pair.client.ReadLn(), ESocketException);
      EXPECT_FALSE(pair.client.Connected());
    }
    peer.join();  // a send into a closed socket fails, so this ends either way
  }
}

}  // namespace

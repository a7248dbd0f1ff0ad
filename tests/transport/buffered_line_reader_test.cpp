/*
 * Tests TBufferedLineReader on one end of a Unix socket pair whose other end a writer thread fills
 * piece by piece and then closes. Each test reads the reader to its end with repeated ReadLn calls
 * and compares the lines it gets with the lines expected. The cases are mixed line ends spread
 * across small blocks, thousands of random lines cut at random places, and a line with no line
 * feed, which must fail rather than grow without bound.
 */
#include "transport/buffered_line_reader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

using drelm::transport::ESocketException;
using drelm::transport::TBlockingClientSocket;
using drelm::transport::TBufferedLineReader;

namespace {

// A socket whose peer writes `pieces` one after the other, then closes.
class Peer {
 public:
  explicit Peer(std::vector<std::string> pieces) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The time-out is in seconds, so a stalled writer makes a read fail after 5 s instead of
    // hanging the test.
    socket.Timeout = 5;
    socket.AttachHandle(fds[0]);
    writer_ = std::thread([fd = fds[1], pieces = std::move(pieces)] {
      for (const auto& piece : pieces) {
        std::size_t sent = 0;
        while (sent < piece.size()) {
          // MSG_NOSIGNAL turns a send after the reader side has closed into an error instead of
          // SIGPIPE; a failed send just abandons that piece.
          const ssize_t n = send(fd, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      }
      close(fd);
    });
  }
  // Joining waits until the writer has sent everything or failed and has closed its end.
  ~Peer() { writer_.join(); }
  TBlockingClientSocket socket;

 private:
  std::thread writer_;
};

std::vector<std::string> AllLines(TBufferedLineReader& reader) {
  std::vector<std::string> lines;
  for (;;) {
    std::string line = reader.ReadLn();
    // An empty line alone may be a real blank line, so only an empty line together with AtEnd ends
    // the list; input "\n" yields one empty line, then the end.
    if (line.empty() && reader.AtEnd()) return lines;
    lines.push_back(std::move(line));
  }
}

}  // namespace

TEST(BufferedLineReader, LineEndsAsTheLineReaderTreatsThem) {
  Peer peer({"crlf\r\nbare lf\n\nlast cr\r\r\nno end at all"});
  // A CR before CR LF stays in the line, and text after the last line end comes back as a final
  // line.
  TBufferedLineReader reader(peer.socket, 7);  // small blocks: lines cross them
  EXPECT_EQ(AllLines(reader),
            (std::vector<std::string>{"crlf", "bare lf", "", "last cr\r", "no end at all"}));
  EXPECT_FALSE(peer.socket.Connected());
  EXPECT_EQ(reader.ReadLn(), "");
}

TEST(BufferedLineReader, RandomPiecesGiveBackTheSameLinesAsTheyWereSent) {
  std::mt19937 rng(7);
  std::vector<std::string> lines;
  std::string stream;
  for (int i = 0; i < 3000; ++i) {
    std::string line(std::uniform_int_distribution<std::size_t>(0, 300)(rng), 'x');
    for (auto& c : line) c = static_cast<char>('a' + rng() % 26);
    lines.push_back(line);
    stream += line + (i % 3 ? "\r\n" : "\n");
  }
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < stream.size();) {
    // Pieces of 1 to 9000 bytes cut lines, and even CR LF pairs, at random places.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 9000)(rng);
    pieces.push_back(stream.substr(at, length));
    at += length;
  }
  Peer peer(pieces);
  TBufferedLineReader reader(peer.socket);
  EXPECT_EQ(AllLines(reader), lines);
}

TEST(BufferedLineReader, AnEndlessLineFailsWithoutExhaustingMemory) {
  std::vector<std::string> pieces(40, std::string(64 * 1024, 'y'));  // 2.5 MiB, no line feed
  Peer peer(pieces);
  TBufferedLineReader reader(peer.socket);
  try {
    // The reader must give up once the line passes its cap and close the socket, which also makes
    // the writer's remaining sends fail so the Peer can join.
    reader.ReadLn();
    FAIL() << "no failure";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "line too long");
  }
  EXPECT_FALSE(peer.socket.Connected());
}

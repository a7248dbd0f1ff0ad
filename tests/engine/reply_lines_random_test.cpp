// Replies through a real socket: generated replies of every shape, some
// junk, written in random pieces; the line reader and the reply assembler
// must give back exactly the lines and reply boundaries that were sent.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/ftp_strings.h"
#include "engine/reply_text.h"
#include "fuzz/reply_lines_fuzz_body.h"
#include "transport/blocking_client_socket.h"

using namespace drelm::engine;

namespace {

// One generated reply: its lines in the order they are sent, and the code the assembler must
// report once the last of them is added.
struct TGeneratedReply {
  std::vector<std::string> Lines;  // without line ends
  int Code = 0;
};

// Returns 0 to maxLength characters, each drawn uniformly from kChars, so a maxLength of 0 always
// gives the empty string. Blanks, dashes and digits among the characters let the text look like
// parts of a reply line.
std::string RandomText(std::mt19937& rng, int maxLength) {
  static const std::string kChars = "abc XYZ 0123456789-\"/\\:()=,.\t\xe4\xff";
  std::string text;
  const int length = std::uniform_int_distribution<int>(0, maxLength)(rng);
  for (int i = 0; i < length; ++i)
    text += kChars[std::uniform_int_distribution<std::size_t>(0, kChars.size() - 1)(rng)];
  return text;
}

// Three replies in four are a single "code text" line. The rest open with "code-", carry 1 to 6
// middle lines and close with "code text". Each middle line tempts the reader to end too early: it
// starts with a blank, repeats the code with a dash, gives the next code followed by a blank, or
// starts with "x" and runs up to 5001 characters.
TGeneratedReply MakeReply(std::mt19937& rng) {
  TGeneratedReply reply;
  reply.Code = std::uniform_int_distribution<int>(100, 599)(rng);
  const std::string code = std::to_string(reply.Code);
  const int continuation =
      std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? std::uniform_int_distribution<int>(1, 6)(rng) : 0;
  if (continuation == 0) {
    reply.Lines.push_back(code + " " + RandomText(rng, 60));
    return reply;
  }
  reply.Lines.push_back(code + "-" + RandomText(rng, 60));
  for (int i = 0; i < continuation; ++i) {
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0:
        reply.Lines.push_back(" " + RandomText(rng, 80));
        break;
      case 1:
        reply.Lines.push_back(code + "-" + RandomText(rng, 40));
        break;
      case 2:
        // The code must differ from the opening one, or this line would really end the reply. For
        // example, 250 gives "251 not the end". 599 wraps to 100 so the code keeps three digits.
        reply.Lines.push_back(std::to_string(reply.Code == 599 ? 100 : reply.Code + 1) + " not the end");
        break;
      default:
        reply.Lines.push_back("x" + RandomText(rng, 5000));
        break;  // longer than one peek
    }
  }
  reply.Lines.push_back(code + " " + RandomText(rng, 30));
  return reply;
}

}  // namespace

// Each round sends 40 replies as one stream, and about one line in four ends with a bare LF
// instead of CRLF.
TEST(ReplyLines, GeneratedRepliesSentInRandomPiecesComeBackWhole) {
  // A fixed seed makes every run generate the same replies and the same cut points.
  std::mt19937 rng(20261212);
  for (int round = 0; round < 30; ++round) {
    std::vector<TGeneratedReply> replies;
    std::string stream;
    for (int i = 0; i < 40; ++i) {
      replies.push_back(MakeReply(rng));
      for (const auto& line : replies.back().Lines) stream += line + (rng() % 4 == 0 ? "\n" : "\r\n");
    }
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::vector<std::size_t> cuts;
    // Each cut lies 1 to 700 bytes after the one before it, and the last cut is clamped so that
    // the writer sends exactly the whole stream. For a 1000-byte stream, steps of 650 and 500 give
    // the cuts 650 and 1000.
    for (std::size_t at = 0; at < stream.size();) {
      at += std::uniform_int_distribution<std::size_t>(1, 700)(rng);
      cuts.push_back(std::min(at, stream.size()));
    }
    // The writer runs on its own thread so that ReadLn blocks while the pieces arrive. Closing the
    // write end afterwards gives the reader an end of stream.
    std::thread writer([&] {
      std::size_t from = 0;
      for (std::size_t cut : cuts) {
        ASSERT_EQ(write(fds[1], stream.data() + from, cut - from), static_cast<ssize_t>(cut - from));
        from = cut;
        if (rng() % 8 == 0) std::this_thread::yield();
      }
      close(fds[1]);
    });
    drelm::transport::TBlockingClientSocket socket;
    socket.Timeout = 5;
    socket.AttachHandle(fds[0]);
    // Each expected reply gets a fresh assembler, and lines are read until Add reports the reply
    // complete. If a line is wrongly taken as the end, this reply comes back short and the replies
    // after it are shifted.
    for (const auto& expected : replies) {
      TReplyAssembler assembler;
      std::vector<std::string> lines;
      bool complete = false;
      while (!complete) {
        lines.push_back(socket.ReadLn());
        complete = assembler.Add(lines.back());
      }
      EXPECT_EQ(lines, expected.Lines) << "round " << round;
      EXPECT_EQ(assembler.Code(), expected.Code);
    }
    // Once the last reply has been read, the closed peer makes ReadLn return an empty string and
    // the socket report itself as not connected.
    EXPECT_EQ(socket.ReadLn(), "");
    EXPECT_FALSE(socket.Connected());
    writer.join();
    // CheckReplyLines returns nullptr when the stream breaks none of its properties.
    EXPECT_EQ(drelm::fuzz::CheckReplyLines(stream), nullptr);
  }
}

// Makes 20000 inputs of up to 300 bytes, weighted towards newlines, dashes, blanks and the digits
// 0 to 2, so that short code-like lines and continuations come up often. A non-null result names
// the broken property and is printed together with the input.
TEST(ReplyLines, RandomBytesBreakNoProperty) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes;
    const int length = std::uniform_int_distribution<int>(0, 300)(rng);
    for (int j = 0; j < length; ++j) {
      const int p = std::uniform_int_distribution<int>(0, 9)(rng);
      bytes += p < 2   ? '\n'
               : p < 3 ? '-'
               : p < 4 ? ' '
               : p < 7 ? static_cast<char>('0' + rng() % 3)
                       : static_cast<char>(rng() & 0xff);
    }
    const char* broken = drelm::fuzz::CheckReplyLines(bytes);
    ASSERT_EQ(broken, nullptr) << broken << " in " << testing::PrintToString(bytes);
  }
}

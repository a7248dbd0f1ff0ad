/*
 * Tests the process-wide table of socket error texts: its default contents and order, how failure
 * kinds map onto its first seven entries, and that replaced entries are the messages the client
 * socket then throws. A shorter replacement list changes only the leading entries and a longer one
 * leaves the table at kSocketTextCount entries. Each test changes the shared table, so the fixture
 * copies it when the test object is built and puts it back in TearDown, keeping one test's
 * replacement out of the next.
 */
#include "transport/socket_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback.h"
#include "transport/blocking_client_socket.h"
#include "transport/blocking_server_socket.h"

using namespace drelm::transport;
using drelm::transport::testing::TLoopbackListener;

namespace {

// Restores the texts in force when the test started.
class SocketTextsTest : public ::testing::Test {
 protected:
  // Replace with the full saved list restores every entry, including any the test body left
  // replaced.
  void TearDown() override { SocketTexts().Replace(saved_); }

 private:
  // Initialised when the fixture object is built, before the test body can change the table.
  std::vector<std::string> saved_ = SocketTexts().All();
};

// Returns the thrown message, or a marker that cannot equal any table text, so an Open that
// unexpectedly succeeds shows up as a mismatch.
std::string OpenMessage(TBlockingClientSocket& socket) {
  try {
    socket.Open();
  } catch (const ESocketException& e) {
    return e.what();
  }
  return "(no exception)";
}

// Entries eight and nine are reached only by index, for an already connected socket and an empty
// host or port. Kind 0 (None) and any kind past 7 give an empty text, as does index 9, one past
// the last entry of a zero-based table.
TEST_F(SocketTextsTest, FailureKindsMapToTheFirstSevenTexts) {
  const std::vector<std::string> expected = {"connection reset by peer",
                                             "no connection",
                                             "no DNS entry",
                                             "no more sockets?",
                                             "operation timed out or aborted",
                                             "socket not listening",
                                             "error accepting connection",
                                             "open: already connected!",
                                             "host or port are empty"};
  EXPECT_EQ(DefaultSocketTexts(), expected);
  EXPECT_EQ(SocketTexts().All(), expected);
  EXPECT_EQ(SocketFailureText(TSocketFailure::None), "");
  // Kind k maps to entry k - 1: kind 5, for example, gives "operation timed out or aborted".
  for (int kind = 1; kind <= 7; ++kind)
    EXPECT_EQ(SocketFailureText(static_cast<TSocketFailure>(kind)),
              expected[static_cast<std::size_t>(kind - 1)]);
  EXPECT_EQ(SocketFailureText(static_cast<TSocketFailure>(8)), "");
  EXPECT_EQ(SocketText(9), "");
}

TEST_F(SocketTextsTest, ReplacedTextsAreTheMessagesThrown) {
  std::vector<std::string> replaced;
  // Numbered texts make the table index behind each thrown message visible.
  for (int i = 1; i <= 9; ++i) replaced.push_back("Text " + std::to_string(i));
  SocketTexts().Replace(replaced);
  EXPECT_EQ(SocketTexts().All(), replaced);

  TBlockingClientSocket socket;
  socket.Host = "127.0.0.1";
  // Port is still 0, so Open fails its host-or-port check before any lookup or connect, with the
  // ninth text.
  EXPECT_EQ(OpenMessage(socket), "Text 9");  // Port 0

  TLoopbackListener closedPort(5, false);  // bound, not listening: refuses
  socket.Port = closedPort.Port();
  // A refused connect is a NoConnection failure, which is the second text.
  EXPECT_EQ(OpenMessage(socket), "Text 2");

  // The fixed texts stay as they are.
  TBlockingServerSocket server;
  // The table's sixth entry is now "Text 6", yet an idle server's Accept still throws the English
  // text, so that message is not read from this table.
  TBlockingClientSocket accepted;
  try {
    server.Accept(accepted);
    ADD_FAILURE() << "Accept on an idle server socket did not throw";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "socket not listening");
  }
}

TEST_F(SocketTextsTest, AShorterListReplacesOnlyTheLeadingTexts) {
  // Two texts replace entries 0 and 1; from entry 2 on, the defaults stay.
  SocketTexts().Replace({"Verbindung abgebrochen", "keine Verbindung"});
  auto texts = SocketTexts().All();
  ASSERT_EQ(texts.size(), kSocketTextCount);
  EXPECT_EQ(texts[0], "Verbindung abgebrochen");
  EXPECT_EQ(texts[1], "keine Verbindung");
  EXPECT_EQ(texts[2], "no DNS entry");
  EXPECT_EQ(texts[8], "host or port are empty");

  // Twelve texts against the fixed table size: the table keeps kSocketTextCount entries.
  std::vector<std::string> tooMany(12, "x");
  SocketTexts().Replace(tooMany);
  EXPECT_EQ(SocketTexts().All().size(), kSocketTextCount);
}

}  // namespace

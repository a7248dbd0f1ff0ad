/*
 * Tests the scripted FTP server from the client side. Each AddConnection script is used by the
 * next incoming connection in order, and its steps run one by one. Auto-replies answer a command
 * whenever it comes, Serve hands commands to a handler, and a fallback script takes connections
 * beyond the list. WaitDone returns an empty string when every script has finished and otherwise
 * text naming the failure, which the parameterised cases match piece by piece. The final tests
 * check that Stop and the destructor end connections that are silent or blocked on a long step
 * timeout.
 */
#include "tests/support/scripted_ftp_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <system_error>

#include "tests/support/raw_ftp_client.h"

namespace drelm::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ScriptedFtpServer, SendsAMultiLineGreetingInPiecesAndRecordsCommands) {
  TScriptedFtpServer server;
  // The greeting is split mid-line and inside the "220" of its last line, so the client must join
  // pieces into lines before parsing.
  server.AddConnection(
      TFtpScript()
          .SendInPieces({"220-Welcome to the", " test\r\n  free text line\r\n22", "0 Ready\r\n"})
          .On("USER anonymous@host 2121", "331 Password required")
          .ExpectPrefix("PASS ")
          .Reply("230 Logged on"));
  server.Start();

  TRawFtpClient client;
  client.Connect(server.Port());
  const TFtpReply greeting = client.ReadReply();
  EXPECT_EQ(greeting.code, 220);
  // "220-" opens the multi-line reply and a line starting "220 " closes it; the middle line is
  // free text kept as sent, leading spaces included.
  EXPECT_THAT(greeting.lines, ElementsAre("220-Welcome to the test", "  free text line", "220 Ready"));
  EXPECT_EQ(client.Command("USER anonymous@host 2121").code, 331);
  EXPECT_EQ(client.Command("PASS real-secret").code, 230);

  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_THAT(server.Commands(), ElementsAre("USER anonymous@host 2121", "PASS real-secret"));
  // ControlBytesOf takes a 1-based connection number and returns the raw bytes with their CRLF
  // ends, whereas Commands holds the lines without them.
  EXPECT_EQ(server.ControlBytesOf(1), "USER anonymous@host 2121\r\nPASS real-secret\r\n");
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(ScriptedFtpServer, CarriesAListingOverAPassiveDataConnection) {
  const std::string listing =
      "-rw-r--r--   1 owner    group        1234 Nov 20  2019 readme.txt\r\n"
      "drwxr-xr-x   2 owner    group        4096 Jan  3 10:15 pub\r\n";
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .AutoReply("TYPE", "200 Type set")
                           .ExpectPasv()
                           .Expect("LIST")
                           .OpenData()
                           .Reply("150 Opening data connection")
                           .SendData(listing)
                           .CloseData()
                           .Reply("226 Transfer complete"));
  server.Start();

  TRawFtpClient client;
  client.Connect(server.Port());
  client.ReadReply();
  // OpenPassive issues the PASV that the script's ExpectPasv step waits for, before TYPE and LIST.
  const TUniqueFd data = client.OpenPassive();
  EXPECT_EQ(client.Command("TYPE A").code, 200);
  EXPECT_EQ(client.Command("LIST").code, 150);
  EXPECT_EQ(client.ReadAll(data), listing);
  EXPECT_EQ(client.ReadReply().code, 226);
  EXPECT_EQ(server.WaitDone(), "");
}

TEST(ScriptedFtpServer, ConnectsToAPortAddressAndRecordsAnUpload) {
  // The upload is large enough to need many reads, so ReceiveData must gather bytes until the
  // client closes.
  const std::string upload(300000, 'x');
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .ExpectPort()
                           .On("STOR up.bin", "150 Send it")
                           .ReceiveData()
                           .CloseData()
                           .Reply("226 Stored"));
  server.Start();

  TRawFtpClient client;
  client.Connect(server.Port());
  client.ReadReply();
  const TUniqueFd listener = client.ListenActive();
  EXPECT_EQ(client.Command("STOR up.bin").code, 150);
  {
    // Closing the data socket as this scope ends finishes ReceiveData, letting the script go on to
    // CloseData and the 226.
    const TUniqueFd data = client.AcceptData(listener);
    client.WriteAll(data, upload);
  }
  EXPECT_EQ(client.ReadReply().code, 226);
  EXPECT_EQ(server.WaitDone(), "");
  ASSERT_EQ(server.ReceivedData().size(), 1u);
  // ReceivedData holds one entry per received transfer; here there is just the one.
  EXPECT_EQ(server.ReceivedData()[0], upload);
}

TEST(ScriptedFtpServer, DropsTheDataConnectionInTheMiddle) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .ExpectPasv()
                           .On("RETR big", "150 Here it comes")
                           .SendData(std::string(1000, 'd'))
                           .ResetData()
                           .Reply("426 Connection lost"));
  server.Start();

  TRawFtpClient client;
  client.Connect(server.Port());
  client.ReadReply();
  const TUniqueFd data = client.OpenPassive();
  EXPECT_EQ(client.Command("RETR big").code, 150);
  // A reset, not an orderly end of the data.
  EXPECT_THROW(client.ReadAll(data), std::system_error);
  EXPECT_EQ(client.ReadReply().code, 426);
  EXPECT_EQ(server.WaitDone(), "");
}

TEST(ScriptedFtpServer, AnswersAutomaticRepliesInAnyOrder) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .AutoReply("noop", "200 NOOP ok")
                           .AutoReply("REST", "350 Restarting")
                           .On("SYST", "215 UNIX Type: L8"));
  server.Start();

  TRawFtpClient client;
  client.Connect(server.Port());
  client.ReadReply();
  EXPECT_EQ(client.Command("NOOP").Last(), "200 NOOP ok");
  EXPECT_EQ(client.Command("REST 1").Last(), "350 Restarting");
  EXPECT_EQ(client.Command("SYST").Last(), "215 UNIX Type: L8");
  EXPECT_EQ(client.Command("rest 0").Last(), "350 Restarting");
  EXPECT_EQ(server.WaitDone(), "");
  // Auto-answered commands are still recorded in Commands, in arrival order.
  EXPECT_THAT(server.Commands(), ElementsAre("NOOP", "REST 1", "SYST", "rest 0"));
}

TEST(ScriptedFtpServer, ServesFreelyThroughAHandler) {
  TScriptedFtpServer server;
  server.AddConnection(
      TFtpScript().Reply("220 Ready").Serve([](TFtpSession& session, const std::string& command) {
        if (command == "PASV") {
          // Inside a handler, OpenPassive answers PASV itself and readies the data side the client
          // then connects to.
          session.OpenPassive();
        } else if (command == "NLST") {
          session.Reply("150 Names");
          session.SendData("a\r\nb\r\n");
          session.CloseData();
          session.Reply("226 Done");
        } else if (command.starts_with("CWD ")) {
          session.Reply("250 Changed");
        } else {
          return false;
        }
        return true;
      }));
  server.Start();

  TRawFtpClient client;
  client.Connect(server.Port());
  client.ReadReply();
  EXPECT_EQ(client.Command("CWD pub").code, 250);
  const TUniqueFd data = client.OpenPassive();
  EXPECT_EQ(client.Command("NLST").code, 150);
  EXPECT_EQ(client.ReadAll(data), "a\r\nb\r\n");
  EXPECT_EQ(client.ReadReply().code, 226);
  // A serving script counts as done; a command the handler does not know
  // is a failure, answered so that the client does not wait.
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_EQ(client.Command("DELE x").code, 500);
  EXPECT_THAT(server.WaitDone(), HasSubstr("unexpected command \"DELE x\""));

  // Takes a 1-based connection number and a timeout; false here because this client is still
  // connected after 50 ms.
  EXPECT_FALSE(server.WaitClientLeft(1, TMillis(50)));
  client.Close();
  EXPECT_TRUE(server.WaitClientLeft(1));
}

TEST(ScriptedFtpServer, AcceptsOnAPassivePortNamedInTheTestsOwnReply) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .Do("PASV answered without parentheses",
                               [](TFtpSession& session) {
                                 EXPECT_EQ(session.ReadCommand(), "PASV");
                                 const std::uint16_t port = session.ListenPassive();
                                 // Worked example: port 50000 is sent as 195,80, since 195 * 256 +
                                 // 80 = 50000.
                                 session.Reply("227 Entering Passive Mode 127,0,0,1," +
                                               std::to_string(port / 256) + "," + std::to_string(port % 256));
                               })
                           .On("RETR f", "150 Go")
                           .SendData("content")
                           .CloseData()
                           .Reply("226 Done"));
  server.Start();

  TRawFtpClient client;
  client.Connect(server.Port());
  client.ReadReply();
  const TFtpReply pasv = client.Command("PASV");
  // The reply has no parentheses, so the test cuts out the numbers from "127," on and wraps them
  // itself before ParsePasv.
  const std::string address = pasv.Last().substr(pasv.Last().find("127,"));
  const auto [host, port] = TRawFtpClient::ParsePasv("(" + address + ")");
  const TUniqueFd data = ConnectWithin(host, port, TMillis(5000), -1);
  EXPECT_EQ(client.Command("RETR f").code, 150);
  EXPECT_EQ(client.ReadAll(data), "content");
  EXPECT_EQ(client.ReadReply().code, 226);
  EXPECT_EQ(server.WaitDone(), "");
}

TEST(ScriptedFtpServer, RunsOneScriptPerConnectionInOrder) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .On("USER u", "331 Password required")
                           .On("PASS wrong", "530 Login incorrect"));
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .On("USER u", "331 Password required")
                           .On("PASS right", "230 Logged on"));
  server.Start();

  struct TAttempt {
    const char* password;
    int code;
  };
  // Each client is destroyed at the end of its pass, closing its connection, which the
  // WaitClientLeft checks below then see.
  for (const TAttempt attempt : {TAttempt{"wrong", 530}, TAttempt{"right", 230}}) {
    TRawFtpClient client;
    client.Connect(server.Port());
    client.ReadReply();
    EXPECT_EQ(client.LogOn("u", attempt.password).code, attempt.code);
  }
  EXPECT_EQ(server.WaitDone(), "");
  EXPECT_TRUE(server.WaitClientLeft(1));
  EXPECT_TRUE(server.WaitClientLeft(2));
  EXPECT_EQ(server.ConnectionCount(), 2u);
  // CommandsOf keeps each connection's commands apart, numbered from 1 in arrival order.
  EXPECT_THAT(server.CommandsOf(1), ElementsAre("USER u", "PASS wrong"));
  EXPECT_THAT(server.CommandsOf(2), ElementsAre("USER u", "PASS right"));
}

TEST(ScriptedFtpServer, RefusesConnectionsBeyondTheScriptsWithTheFallback) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript().Reply("421 Too many users"));
  // The fallback serves each connection past the listed scripts. CloseControl closes at once, so
  // those clients see only an end of stream.
  server.SetFallbackConnection(TFtpScript().CloseControl());
  server.Start();

  TRawFtpClient first;
  first.Connect(server.Port());
  EXPECT_EQ(first.ReadReply().code, 421);
  for (int i = 0; i < 2; ++i) {
    TRawFtpClient refused;
    refused.Connect(server.Port());
    EXPECT_TRUE(refused.ClosedByServer());
  }
  EXPECT_EQ(server.WaitDone(), "");
  // Fallback connections are counted too: one scripted plus two refused make 3.
  EXPECT_EQ(server.ConnectionCount(), 3u);
}

// Each case: a script, what the client does, and the failure the server
// must report.
struct TFailureCase {
  const char* name;
  // Passed to the server as its options; it bounds how long each step waits, and it appears in
  // timeout messages.
  TMillis stepTimeout;
  // A factory, called once when the case runs, so each run gets a fresh script.
  std::function<TFtpScript()> script;
  std::function<void(TRawFtpClient&, std::uint16_t port)> client;
  const char* failure;
};

// googletest uses this PrintTo to show the parameter, so a failing case is shown by its name.
void PrintTo(const TFailureCase& c, std::ostream* out) { *out << c.name; }

class ScriptFailures : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(ScriptFailures, AreReportedByWaitDone) {
  const TFailureCase& c = GetParam();
  TScriptedFtpServer server(TScriptedServerOptions{c.stepTimeout});
  server.AddConnection(c.script());
  server.Start();
  TRawFtpClient client;
  client.Connect(server.Port());
  c.client(client, server.Port());
  // HasSubstr because WaitDone may add more text, such as the connection, around the failure
  // itself.
  EXPECT_THAT(server.WaitDone(), HasSubstr(c.failure));
}

const TFailureCase kFailureCases[] = {
    {"WrongCommand", TMillis(5000), [] { return TFtpScript().Reply("220 Hi").On("USER a", "331 Pw"); },
     [](TRawFtpClient& client, std::uint16_t) {
       client.ReadReply();
       client.SendLine("USER b");
       // The server gives up on the script and closes the connection.
       EXPECT_TRUE(client.ClosedByServer());
     },
     "step 2 (Expect \"USER a\"): expected \"USER a\", got \"USER b\""},
    {"NoCommandInTime", TMillis(300), [] { return TFtpScript().Reply("220 Hi").Expect("USER a"); },
     [](TRawFtpClient& client, std::uint16_t) { client.ReadReply(); }, "no command came within 300 ms"},
    {"ClientLeavesEarly", TMillis(5000), [] { return TFtpScript().Reply("220 Hi").Expect("USER a"); },
     [](TRawFtpClient& client, std::uint16_t) {
       client.ReadReply();
       client.Close();
     },
     "the client closed the control connection"},
    {"PortOutsideLoopback", TMillis(5000), [] { return TFtpScript().Reply("220 Hi").ExpectPort(); },
     [](TRawFtpClient& client, std::uint16_t) {
       client.ReadReply();
       client.SendLine("PORT 192,168,1,7,4,6");
     },
     "PORT names 192.168.1.7, which is not a loopback address"},
    {"MalformedPort", TMillis(5000), [] { return TFtpScript().Reply("220 Hi").ExpectPort(); },
     [](TRawFtpClient& client, std::uint16_t) {
       client.ReadReply();
       // Only five numbers, one short of an address plus a two-part port.
       client.SendLine("PORT 127,0,0,1,4");
     },
     "malformed PORT argument \"127,0,0,1,4\""},
    {"NoDataConnection", TMillis(300),
     [] { return TFtpScript().Reply("220 Hi").ExpectPasv().On("LIST", "150 Go").SendData("x"); },
     [](TRawFtpClient& client, std::uint16_t) {
       client.ReadReply();
       EXPECT_EQ(client.Command("PASV").code, 227);
       // The client got its 227 but never connects, so the server's SendData times out after the
       // 300 ms step limit.
       client.Command("LIST");
     },
     "opening the data connection: timed out after 300 ms"},
    {"CommandAfterTheEnd", TMillis(5000), [] { return TFtpScript().Reply("220 Hi"); },
     [](TRawFtpClient& client, std::uint16_t) {
       client.ReadReply();
       // Once the script has ended, the server answers an extra command with 500 and records the
       // failure.
       EXPECT_EQ(client.Command("QUIT").code, 500);
     },
     "unexpected command after the end of the script: \"QUIT\""},
    {"UnscriptedConnection", TMillis(5000), [] { return TFtpScript().Reply("220 Hi"); },
     [](TRawFtpClient& client, std::uint16_t port) {
       client.ReadReply();
       TRawFtpClient second;
       second.Connect(port);
       // With one script and no fallback, the second connection is closed at once and reported as
       // connection 2.
       EXPECT_TRUE(second.ClosedByServer());
     },
     "connection 2: an unexpected connection"},
};

// The lambda names each instance after its case, so a failure reads
// Cases/ScriptFailures.AreReportedByWaitDone/WrongCommand.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptFailures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(ScriptedFtpServer, WaitDoneNamesWhatIsStillAwaited) {
  TScriptedFtpServer server;
  server.AddConnection(TFtpScript().Reply("220 Hi").Expect("USER a"));
  server.AddConnection(TFtpScript().Reply("220 Hi"));
  server.Start();
  TRawFtpClient client;
  client.Connect(server.Port());
  client.ReadReply();
  // WaitDone with a 300 ms limit lists each unfinished connection: 1 is stuck at its second step,
  // and 2 never connected.
  EXPECT_EQ(server.WaitDone(TMillis(300)),
            "timed out after 300 ms: connection 1 waits at step 2 (Expect \"USER a\"); "
            "connection 2 has not arrived");
}

TEST(ScriptedFtpServer, StopEndsSilentAndWaitingConnectionsPromptly) {
  // Step waits far longer than the test: only Stop can end them.
  TScriptedFtpServer server(TScriptedServerOptions{TMillis(60000)});
  // StaySilent sends no greeting and answers nothing.
  server.AddConnection(TFtpScript().StaySilent());
  server.AddConnection(TFtpScript().Reply("220 Hi").Expect("USER a"));
  server.AddConnection(TFtpScript().ExpectPasv().OpenData());
  server.Start();

  // A 200 ms read limit lets the unanswered read fail quickly.
  TRawFtpClient silent(TMillis(200));
  silent.Connect(server.Port());
  silent.SendLine("USER a");
  EXPECT_THROW(silent.ReadLine(), TNetTimeout);  // never answered

  TRawFtpClient waiting;
  waiting.Connect(server.Port());
  waiting.ReadReply();

  TRawFtpClient dataless;
  dataless.Connect(server.Port());
  dataless.SendLine("PASV");
  EXPECT_EQ(dataless.ReadReply().code, 227);  // the server now waits for the data connection

  const auto started = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_TRUE(silent.ClosedByServer());
  EXPECT_TRUE(waiting.ClosedByServer());
  // Commands spans all connections: USER a from the silent one and PASV from the dataless one; the
  // waiting client sent nothing.
  EXPECT_THAT(server.Commands(), ElementsAre("USER a", "PASV"));
  server.Stop();  // a second stop is harmless
}

TEST(ScriptedFtpServer, DestructorEndsAnUnstartedOrIdleServer) {
  const auto started = std::chrono::steady_clock::now();
  {
    // Neither an unstarted server nor one with no client may block its destructor.
    TScriptedFtpServer unstarted;
    TScriptedFtpServer idle;
    idle.AddConnection(TFtpScript().Reply("220 Hi"));
    idle.Start();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(LoopbackSocket, UnusedPortRefusesConnections) {
  const std::uint16_t port = UnusedLoopbackPort();
  // Nothing listens on the port returned, so the connect below is refused with a system_error.
  EXPECT_NE(port, 0);
  TRawFtpClient client;
  EXPECT_THROW(client.Connect(port), std::system_error);
}

}  // namespace
}  // namespace drelm::testing

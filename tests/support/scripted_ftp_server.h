#pragma once
// An FTP server inside the test process that follows scripts (ftp_script.h):
// exact replies, odd replies, refusals, silence and dropped connections, on
// 127.0.0.1 and a port the system picked. Each accepted control connection
// runs on its own thread with the next script added; connections beyond the
// scripts run the fallback script, or are closed at once and recorded as a
// failure when there is none.
//
//   TScriptedFtpServer server;
//   server.AddConnection(TFtpScript().Reply("220 Hi").Expect("USER x")...);
//   server.Start();
//   ... let the code under test talk to 127.0.0.1:server.Port() ...
//   EXPECT_EQ(server.WaitDone(), "");
//   EXPECT_THAT(server.Commands(), Contains("PASS secret"));
//
// Every wait of the server threads is bounded by the step time-out, and
// Stop() (also run by the destructor) ends all threads promptly whatever
// the scripts or the clients are doing. The accessors are safe from any
// thread; connections are numbered from 1 in the order they came.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ftp_script.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/script_record.h"
#include "tests/support/stop_signal.h"
#include "tests/support/unique_fd.h"

namespace drelm::testing {

struct TScriptedServerOptions {
  // Bounds every wait inside a step (a command, a data connection, a send).
  TMillis stepTimeout{5000};
};

class TScriptedFtpServer {
 public:
  // Listens at once, so Port() is known before Start().
  explicit TScriptedFtpServer(TScriptedServerOptions options = {});
  ~TScriptedFtpServer();
  TScriptedFtpServer(const TScriptedFtpServer&) = delete;
  TScriptedFtpServer& operator=(const TScriptedFtpServer&) = delete;

  std::string Host() const { return "127.0.0.1"; }
  std::uint16_t Port() const { return port_; }

  // The script for the next control connection (`times` connections in a
  // row get a copy). May be called before or after Start().
  void AddConnection(TFtpScript script, std::size_t times = 1);
  // The script for every connection beyond those added.
  void SetFallbackConnection(TFtpScript script);
  // Starts accepting connections.
  void Start();
  // Stops accepting, ends every connection and joins the threads. Safe to
  // call more than once.
  void Stop();

  // Waits until every added script has run to its end (or to a holding
  // step), or a failure was recorded. Returns the recorded failures, or what
  // was still awaited at the time-out; empty when all went to plan.
  std::string WaitDone(TMillis timeout = TMillis(5000)) const;

  // Waits until the client has closed (or reset) the control connection
  // with this number; false at the time-out. The server notices when it
  // reads: during a step that waits for a command, after the script's end,
  // or in a holding step.
  bool WaitClientLeft(std::size_t connection, TMillis timeout = TMillis(5000)) const {
    return record_.WaitClientLeft(connection, timeout);
  }

  // What the server saw.
  std::size_t ConnectionCount() const { return record_.ConnectionCount(); }
  // Every command line of every connection in arrival order, as received
  // (without the line end).
  std::vector<std::string> Commands() const { return record_.Commands(); }
  std::vector<std::string> CommandsOf(std::size_t connection) const { return record_.CommandsOf(connection); }
  // The raw bytes the client sent on a control connection.
  std::string ControlBytesOf(std::size_t connection) const { return record_.ControlBytesOf(connection); }
  // The bytes of each ReceiveData step, in order.
  std::vector<std::string> ReceivedData() const { return record_.ReceivedData(); }
  std::vector<std::string> Failures() const { return record_.Failures(); }

 private:
  void AcceptLoop();
  void Serve(TUniqueFd control, std::size_t connection);
  std::optional<TFtpScript> ScriptFor(std::size_t connection);

  TScriptedServerOptions options_;
  TStopSignal stop_;
  TUniqueFd listener_;
  std::uint16_t port_ = 0;
  TScriptRecord record_;

  mutable std::mutex mutex_;
  std::deque<TFtpScript> scripts_;  // indexed by connection - 1
  std::optional<TFtpScript> fallback_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  bool stopped_ = false;
};

}  // namespace drelm::testing

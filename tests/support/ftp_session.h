#pragma once
// One client's control connection to the scripted FTP server, with its data
// connection. Script steps and command handlers (ftp_script.h) act on it; it
// runs on the connection's own thread. Every wait is bounded by the step
// time-out and ends at once when the server stops (TStopRequested).
//
// Failures throw TScriptFailure; the server records them against the step.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/loopback_socket.h"
#include "tests/support/script_record.h"
#include "tests/support/unique_fd.h"

namespace drelm::testing {

class TScriptFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The client closed the control connection while the server waited for a
// command.
class TPeerClosed : public TScriptFailure {
 public:
  TPeerClosed() : TScriptFailure("the client closed the control connection") {}
};

class TFtpSession {
 public:
  TFtpSession(TUniqueFd control, std::size_t connection, TMillis stepTimeout, int stopFd,
              TScriptRecord& record);

  std::size_t Connection() const { return connection_; }
  TMillis StepTimeout() const { return stepTimeout_; }

  // Control connection.
  void Reply(std::string_view line);     // the line and CR LF, in one write
  void SendRaw(std::string_view bytes);  // exactly these bytes, in one write
  // The next command line (without its line end), answering the automatic
  // replies on the way. Waits at most the step time-out; TPeerClosed when
  // the client closes the connection.
  std::string ReadCommand();
  // Like ReadCommand, but waits until a command comes, the client leaves
  // (empty result) or the server stops. `automatic` false skips the
  // automatic replies (the command is only recorded).
  std::optional<std::string> WaitCommand(bool automatic = true);
  // From now on commands with this verb (first word, any case) are answered
  // with the reply wherever the session reads a command.
  void SetAutoReply(std::string verb, std::string reply);
  void CloseControl();
  void ResetControl();
  bool ControlOpen() const { return static_cast<bool>(control_); }

  // Data connection.
  // Listens on 127.0.0.1 port 0 and replies "227 Entering Passive Mode
  // (127,0,0,1,p1,p2)".
  void OpenPassive();
  // Only the listening part, for a test that writes its own 227 reply.
  // Returns the port.
  std::uint16_t ListenPassive();
  // Takes the argument of a PORT command (h1,h2,h3,h4,p1,p2) as the address
  // to connect to. Fails for a malformed argument or one outside 127/8.
  void SetActiveTarget(std::string_view argument);
  std::uint16_t PassivePort() const { return passivePort_; }
  std::pair<std::string, std::uint16_t> ActiveTarget() const { return activeTarget_; }
  // Accepts the passive connection or connects to the PORT address. The
  // data steps below call it when no data connection is open.
  void OpenData();
  void SendData(std::string_view bytes);
  // Receives until the client closes the data connection, or until `limit`
  // bytes have come; records the bytes (TScriptRecord::ReceivedData).
  std::string ReceiveData(std::optional<std::size_t> limit = std::nullopt);
  void CloseData();
  void ResetData();
  bool DataOpen() const { return static_cast<bool>(data_); }

  // Waits, unless the server stops first.
  void Pause(TMillis pause);
  // Tells the record that the script has reached a step that only holds
  // the connection (silence, free-running answers).
  void MarkScriptFinished();
  // Records a failure of this connection's script without ending it.
  void RecordFailure(const std::string& failure);

 private:
  std::optional<std::string> ReadLine(TMillis timeout);
  bool AnswerAutomatically(const std::string& command);

  TUniqueFd control_;
  TUniqueFd data_;
  TUniqueFd passiveListener_;
  std::uint16_t passivePort_ = 0;
  std::pair<std::string, std::uint16_t> activeTarget_;
  std::string pending_;  // control bytes received after the last line
  std::vector<std::pair<std::string, std::string>> autoReplies_;
  std::size_t connection_;
  TMillis stepTimeout_;
  int stopFd_;
  TScriptRecord& record_;
};

}  // namespace drelm::testing

#pragma once
// The script of one control connection of the scripted FTP server
// (scripted_ftp_server.h): a list of steps run in order on the connection's
// thread. Built with chained calls:
//
//   TFtpScript()
//       .ReplyLines({"220-Welcome", "220 Ready"})
//       .Expect("USER anonymous").Reply("331 Password required")
//       .ExpectPrefix("PASS ").Reply("230 Logged on")
//       .AutoReply("TYPE", "200 Type set")
//       .ExpectPasv()
//       .Expect("LIST").Reply("150 Here it comes")
//       .SendData(listing).CloseData()
//       .Reply("226 Done");
//
// A step that fails (an unexpected command, a time-out, a broken connection)
// is recorded as a failure of the script, and the server closes that control
// connection. When the script has run to its end the connection stays open
// until the client leaves; any further command is a failure (answered with
// "500 Unexpected command") unless a holding step (StaySilent, Serve) ended
// the script.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ftp_session.h"
#include "tests/support/script_record.h"

namespace drelm::testing {

// Answers one command in free-running mode; returns false for a command it
// does not know (recorded as a failure and answered "500 Unexpected command").
using TCommandHandler = std::function<bool(TFtpSession& session, const std::string& command)>;
// The simple form: the reply line for a command, or nothing for an unknown one.
using TReplyHandler = std::function<std::optional<std::string>(const std::string& command)>;

class TFtpScript {
 public:
  struct TStep {
    std::string description;
    std::function<void(TFtpSession&)> run;
  };

  // Writes on the control connection.
  TFtpScript& Reply(std::string line);                     // line + CR LF
  TFtpScript& ReplyLines(std::vector<std::string> lines);  // each + CR LF, one write
  TFtpScript& SendRaw(std::string bytes);                  // exactly these bytes
  TFtpScript& SendInPieces(std::vector<std::string> pieces, TMillis pause = TMillis(30));

  // Commands expected next (automatic replies aside).
  TFtpScript& Expect(std::string command);  // exact text
  TFtpScript& ExpectPrefix(std::string prefix);
  TFtpScript& ExpectMatch(std::string pattern);  // ECMAScript regex, whole command
  TFtpScript& ExpectAny();
  // Expect(command).Reply(reply).
  TFtpScript& On(std::string command, std::string reply);
  // From this step on, commands with this verb (first word, any case) are
  // answered with the reply whenever they come, in any order.
  TFtpScript& AutoReply(std::string verb, std::string reply);

  // Data connection.
  TFtpScript& ExpectPasv();  // "PASV"; replies 227 with a fresh listening port
  TFtpScript& ExpectPort(std::string reply = "200 PORT command successful");
  TFtpScript& OpenData();  // optional: the data steps open it when needed
  TFtpScript& SendData(std::string bytes);
  TFtpScript& ReceiveData();  // until the client closes it
  TFtpScript& ReceiveDataUpTo(std::size_t bytes);
  TFtpScript& CloseData();
  TFtpScript& ResetData();  // drops it with a reset

  // Misbehaviour and pacing.
  TFtpScript& CloseControl();  // as the first step: accept, then refuse
  TFtpScript& ResetControl();
  TFtpScript& Pause(TMillis pause);
  // Ends the script: records commands, never answers, until the client
  // leaves or the server stops.
  TFtpScript& StaySilent();
  // Ends the script: answers every command through the handler until the
  // client leaves or the server stops.
  TFtpScript& Serve(TCommandHandler handler);
  TFtpScript& ServeReplies(TReplyHandler handler);

  // A step of the test's own.
  TFtpScript& Do(std::string description, std::function<void(TFtpSession&)> step);

  const std::vector<TStep>& Steps() const { return steps_; }

 private:
  TFtpScript& Add(std::string description, std::function<void(TFtpSession&)> run);
  std::vector<TStep> steps_;
};

// Runs the script on the session and records progress and failures. Returns
// when the script failed, the client left, or the server stopped.
void RunScript(const TFtpScript& script, TFtpSession& session, TScriptRecord& record);

// Quotes a text for messages, with CR, LF and other control bytes escaped.
std::string Quoted(const std::string& text);

}  // namespace drelm::testing

/*
 * Builds scripted FTP server behaviour for tests as a list of described steps and runs it against
 * one session. Each builder method appends a step, made of a description and a closure over its
 * arguments, and returns the script so that calls can be chained. Nothing touches the network
 * until RunScript walks the steps in order. A step that throws ends the script: the failure is
 * recorded with its connection, step number and description, and both connections are closed.
 * After the last step the session is held, so that stray commands are recorded as failures and
 * answered rather than left waiting.
 */
#include "tests/support/ftp_script.h"

#include <cstdio>
#include <regex>

namespace drelm::testing {

namespace {

// Sent for any command that no step or handler accepts.
constexpr const char* kUnexpectedReply = "500 Unexpected command";

// Reads exactly one command. A mismatch throws TScriptFailure, which RunScript records against the
// current step.
void ExpectCommand(TFtpSession& session, const std::string& what,
                   const std::function<bool(const std::string&)>& matches) {
  const std::string command = session.ReadCommand();
  if (!matches(command)) {
    throw TScriptFailure("expected " + what + ", got " + Quoted(command));
  }
}

// Holds the connection after the script's end: every further command is a
// failure, answered so that the client does not wait.
void HoldAfterEnd(TFtpSession& session) {
  // Ends when the control connection closes or WaitCommand yields no command.
  while (session.ControlOpen()) {
    const std::optional<std::string> command = session.WaitCommand();
    if (!command) return;
    session.RecordFailure("unexpected command after the end of the script: " + Quoted(*command));
    session.Reply(kUnexpectedReply);
  }
}

}  // namespace

// Makes control bytes readable in failure messages. CR and LF become \r and \n, a tab becomes
// \x09, and quotes and backslashes get a backslash in front. Bytes from 0x80 up pass unchanged.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

TFtpScript& TFtpScript::Add(std::string description, std::function<void(TFtpSession&)> run) {
  steps_.push_back({std::move(description), std::move(run)});
  return *this;
}

TFtpScript& TFtpScript::Reply(std::string line) {
  // The line is captured by value because the closure runs later, when the script is played.
  return Add("Reply " + Quoted(line), [line](TFtpSession& s) { s.Reply(line); });
}

TFtpScript& TFtpScript::ReplyLines(std::vector<std::string> lines) {
  std::string bytes;
  // Each line gets CRLF and the whole block goes out in one send. For example, {"220-a", "220 b"}
  // becomes "220-a\r\n220 b\r\n".
  for (const std::string& line : lines) bytes += line + "\r\n";
  return Add("ReplyLines " + Quoted(bytes), [bytes](TFtpSession& s) { s.SendRaw(bytes); });
}

TFtpScript& TFtpScript::SendRaw(std::string bytes) {
  return Add("SendRaw " + Quoted(bytes), [bytes](TFtpSession& s) { s.SendRaw(bytes); });
}

TFtpScript& TFtpScript::SendInPieces(std::vector<std::string> pieces, TMillis pause) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  // Pauses only between pieces, never before the first or after the last; the description shows
  // the pieces joined.
  return Add("SendInPieces " + Quoted(all), [pieces, pause](TFtpSession& s) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) s.Pause(pause);
      s.SendRaw(pieces[i]);
    }
  });
}

TFtpScript& TFtpScript::Expect(std::string command) {
  const std::string what = Quoted(command);
  return Add("Expect " + what, [command, what](TFtpSession& s) {
    ExpectCommand(s, what, [&](const std::string& got) { return got == command; });
  });
}

TFtpScript& TFtpScript::ExpectPrefix(std::string prefix) {
  const std::string what = "a command starting with " + Quoted(prefix);
  return Add("ExpectPrefix " + Quoted(prefix), [prefix, what](TFtpSession& s) {
    ExpectCommand(s, what, [&](const std::string& got) { return got.starts_with(prefix); });
  });
}

TFtpScript& TFtpScript::ExpectMatch(std::string pattern) {
  const std::string what = "a command matching " + Quoted(pattern);
  const std::regex regex(pattern);  // a bad pattern throws here, in the test
  return Add("ExpectMatch " + Quoted(pattern), [regex, what](TFtpSession& s) {
    // regex_match requires the whole command to match, not just a part of it.
    ExpectCommand(s, what, [&](const std::string& got) { return std::regex_match(got, regex); });
  });
}

TFtpScript& TFtpScript::ExpectAny() {
  // Takes one command of any content and sends no reply.
  return Add("ExpectAny", [](TFtpSession& s) { s.ReadCommand(); });
}

TFtpScript& TFtpScript::On(std::string command, std::string reply) {
  // Adds two steps, so a failed Expect ends the script before its reply is sent.
  return Expect(std::move(command)).Reply(std::move(reply));
}

TFtpScript& TFtpScript::AutoReply(std::string verb, std::string reply) {
  // The auto reply takes effect only when this step runs, not while the script is being built.
  return Add("AutoReply " + Quoted(verb) + " " + Quoted(reply),
             [verb, reply](TFtpSession& s) { s.SetAutoReply(verb, reply); });
}

TFtpScript& TFtpScript::ExpectPasv() {
  return Add("ExpectPasv", [](TFtpSession& s) {
    ExpectCommand(s, "\"PASV\"", [](const std::string& got) { return got == "PASV"; });
    // The passive data port is opened only after PASV has been read.
    s.OpenPassive();
  });
}

TFtpScript& TFtpScript::ExpectPort(std::string reply) {
  return Add("ExpectPort", [reply](TFtpSession& s) {
    const std::string command = s.ReadCommand();
    if (!command.starts_with("PORT ")) {
      throw TScriptFailure("expected a PORT command, got " + Quoted(command));
    }
    // The text after "PORT " is passed on as it is; for example, "PORT 127,0,0,1,4,1" yields
    // "127,0,0,1,4,1".
    s.SetActiveTarget(std::string_view(command).substr(5));
    s.Reply(reply);
  });
}

TFtpScript& TFtpScript::OpenData() {
  return Add("OpenData", [](TFtpSession& s) { s.OpenData(); });
}

TFtpScript& TFtpScript::SendData(std::string bytes) {
  return Add("SendData of " + std::to_string(bytes.size()) + " bytes",
             [bytes](TFtpSession& s) { s.SendData(bytes); });
}

TFtpScript& TFtpScript::ReceiveData() {
  return Add("ReceiveData", [](TFtpSession& s) { s.ReceiveData(); });
}

TFtpScript& TFtpScript::ReceiveDataUpTo(std::size_t bytes) {
  return Add("ReceiveDataUpTo " + std::to_string(bytes), [bytes](TFtpSession& s) { s.ReceiveData(bytes); });
}

TFtpScript& TFtpScript::CloseData() {
  return Add("CloseData", [](TFtpSession& s) { s.CloseData(); });
}

TFtpScript& TFtpScript::ResetData() {
  return Add("ResetData", [](TFtpSession& s) { s.ResetData(); });
}

TFtpScript& TFtpScript::CloseControl() {
  return Add("CloseControl", [](TFtpSession& s) { s.CloseControl(); });
}

TFtpScript& TFtpScript::ResetControl() {
  return Add("ResetControl", [](TFtpSession& s) { s.ResetControl(); });
}

TFtpScript& TFtpScript::Pause(TMillis pause) {
  return Add("Pause " + std::to_string(pause.count()) + " ms", [pause](TFtpSession& s) { s.Pause(pause); });
}

TFtpScript& TFtpScript::StaySilent() {
  // Marks the script finished, then reads commands and discards them without answering until no
  // more arrive.
  return Add("StaySilent", [](TFtpSession& s) {
    s.MarkScriptFinished();
    while (s.WaitCommand(false)) {
    }
  });
}

TFtpScript& TFtpScript::Serve(TCommandHandler handler) {
  return Add("Serve", [handler](TFtpSession& s) {
    // Marked finished before the loop, because this step only ends with the connection. A command
    // the handler rejects is recorded and answered with the 500 reply.
    s.MarkScriptFinished();
    while (const std::optional<std::string> command = s.WaitCommand()) {
      if (!handler(s, *command)) {
        s.RecordFailure("unexpected command " + Quoted(*command));
        s.Reply(kUnexpectedReply);
      }
    }
  });
}

TFtpScript& TFtpScript::ServeReplies(TReplyHandler handler) {
  // A handler that returns no reply counts as rejecting the command.
  return Serve([handler](TFtpSession& s, const std::string& command) {
    const std::optional<std::string> reply = handler(command);
    if (reply) s.Reply(*reply);
    return reply.has_value();
  });
}

TFtpScript& TFtpScript::Do(std::string description, std::function<void(TFtpSession&)> step) {
  return Add("Do " + description, std::move(step));
}

void RunScript(const TFtpScript& script, TFtpSession& session, TScriptRecord& record) {
  const std::vector<TFtpScript::TStep>& steps = script.Steps();
  try {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // Progress is recorded before each step, counting from 1, so that a step that hangs shows
      // where the session stopped.
      record.SetProgress(session.Connection(), i + 1, steps[i].description);
      try {
        steps[i].run(session);
      } catch (const std::exception& error) {
        record.AddFailure("connection " + std::to_string(session.Connection()) + ", step " +
                          std::to_string(i + 1) + " (" + steps[i].description + "): " + error.what());
        // On failure, the data connection is closed before the control connection, and the session
        // is not held afterwards.
        session.CloseData();
        session.CloseControl();
        record.MarkFinished(session.Connection());
        return;
      }
    }
    record.MarkFinished(session.Connection());
    HoldAfterEnd(session);
  } catch (const TStopRequested&) {
    // The server stops; an unfinished script shows in WaitDone.
  } catch (const std::exception&) {
    // The client broke the connection after the script's end.
  }
}

}  // namespace drelm::testing

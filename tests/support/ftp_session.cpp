/*
 * Implements the session's control and data connections, logging every command line, raw control
 * byte and received data byte to the shared TScriptRecord. ReadLine collects control bytes in
 * pending_ and splits them with TakeLine. ReadCommand and WaitCommand loop over ReadLine and
 * silently consume commands whose verb has an automatic reply. ListenPassive and SetActiveTarget
 * each clear the other's state, so the later of PASV or PORT decides how OpenData gets the data
 * socket. Socket errors are rewrapped as TScriptFailure; TStopRequested is no runtime_error, so it
 * passes through every handler here unchanged.
 */
#include "tests/support/ftp_session.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

namespace drelm::testing {

namespace {

// ReadLine fails once more than this many bytes wait without a line feed; the check runs before
// each read, so pending_ can exceed it by up to one read chunk first.
constexpr std::size_t kMaxCommandLength = 64 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;

// The verb is the text before the first space, upper-cased; with no space the whole command is the
// verb, e.g. "type i" gives "TYPE" and "NOOP" gives "NOOP".
std::string UpperVerb(std::string_view command) {
  const std::size_t end = command.find(' ');
  std::string verb(command.substr(0, end));
  for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return verb;
}

}  // namespace

TFtpSession::TFtpSession(TUniqueFd control, std::size_t connection, TMillis stepTimeout, int stopFd,
                         TScriptRecord& record)
    : control_(std::move(control)),
      connection_(connection),
      stepTimeout_(stepTimeout),
      stopFd_(stopFd),
      record_(record) {
  // Turns off the small-packet delay so that separate Reply and SendRaw writes leave as separate
  // segments.
  SetNoDelay(control_.Get());
}

void TFtpSession::Reply(std::string_view line) {
  std::string text(line);
  // The line end is added here so that the line and its CR LF go out in a single SendRaw write.
  text += "\r\n";
  SendRaw(text);
}

void TFtpSession::SendRaw(std::string_view bytes) {
  // control_ is empty after CloseControl or ResetControl, so a later write fails as a script step
  // instead of touching a dead descriptor.
  if (!control_) throw TScriptFailure("the control connection is already closed");
  try {
    // The step time-out bounds each stall of the send, not the whole write.
    SendAllWithin(control_.Get(), bytes, stepTimeout_, stopFd_);
  } catch (const std::runtime_error& error) {
    throw TScriptFailure(std::string("sending on the control connection: ") + error.what());
  }
}

std::optional<std::string> TFtpSession::ReadLine(TMillis timeout) {
  if (!control_) throw TScriptFailure("the control connection is already closed");
  using Clock = std::chrono::steady_clock;
  // A negative time-out (WaitCommand passes -1) means no deadline: only a line, a close or the
  // stop handle ends the wait.
  const bool bounded = timeout.count() >= 0;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Lines already buffered come out before any new read, so one chunk carrying two commands
    // yields them on two calls.
    if (std::optional<std::string> line = TakeLine(pending_)) {
      record_.AddCommand(connection_, *line);
      return line;
    }
    if (pending_.size() > kMaxCommandLength) {
      throw TScriptFailure("a command line longer than " + std::to_string(kMaxCommandLength) + " bytes");
    }
    // The time left is recomputed on every pass, so several partial chunks still share one
    // deadline; it is clamped at zero so a passed deadline makes one last non-waiting try.
    TMillis left(-1);
    if (bounded) {
      left = std::max(TMillis(0), std::chrono::duration_cast<TMillis>(deadline - Clock::now()));
    }
    std::string chunk;
    try {
      chunk = ReceiveSomeWithin(control_.Get(), kReadChunk, left, stopFd_);
    } catch (const TNetTimeout&) {
      // TNetTimeout derives from runtime_error, so it must be caught first and rethrown as is;
      // ReadCommand turns it into its own message.
      throw;
    } catch (const std::runtime_error& error) {
      record_.MarkClientLeft(connection_);  // a reset
      throw TScriptFailure(std::string("reading the control connection: ") + error.what());
    }
    // An empty chunk means the client closed the connection in an orderly way.
    if (chunk.empty()) {
      record_.MarkClientLeft(connection_);
      if (!pending_.empty()) {
        // A last line without a line end still counts as what was sent.
        record_.AddCommand(connection_, pending_);
        pending_.clear();
      }
      return std::nullopt;
    }
    // The raw bytes are recorded before they are split, so the record keeps the exact line ends
    // that were sent.
    record_.AddControlBytes(connection_, chunk);
    pending_ += chunk;
  }
}

// The first entry with the upper-cased verb answers it; SetAutoReply keeps at most one entry per
// verb.
bool TFtpSession::AnswerAutomatically(const std::string& command) {
  const std::string verb = UpperVerb(command);
  for (const auto& [autoVerb, reply] : autoReplies_) {
    if (autoVerb == verb) {
      Reply(reply);
      return true;
    }
  }
  return false;
}

std::string TFtpSession::ReadCommand() {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole call, auto-answered commands included: with a 1000 ms step
  // time-out and an auto-answered TYPE after 400 ms, the next command has 600 ms left.
  const auto deadline = Clock::now() + stepTimeout_;
  for (;;) {
    const auto left = std::max(TMillis(0), std::chrono::duration_cast<TMillis>(deadline - Clock::now()));
    std::optional<std::string> command;
    try {
      command = ReadLine(left);
    } catch (const TNetTimeout&) {
      throw TScriptFailure("no command came within " + std::to_string(stepTimeout_.count()) + " ms");
    }
    if (!command) throw TPeerClosed();
    if (!AnswerAutomatically(*command)) return *command;
  }
}

std::optional<std::string> TFtpSession::WaitCommand(bool automatic) {
  for (;;) {
    // No deadline here; with automatic false every line is returned, and otherwise auto-answered
    // lines are consumed and the wait goes on.
    std::optional<std::string> command = ReadLine(TMillis(-1));
    if (!command || !automatic || !AnswerAutomatically(*command)) return command;
  }
}

void TFtpSession::SetAutoReply(std::string verb, std::string reply) {
  // The verb is stored upper-cased to match UpperVerb; an existing entry for it is overwritten, so
  // a later AutoReply replaces an earlier one.
  verb = UpperVerb(verb);
  for (auto& [autoVerb, autoReply] : autoReplies_) {
    if (autoVerb == verb) {
      autoReply = std::move(reply);
      return;
    }
  }
  autoReplies_.emplace_back(std::move(verb), std::move(reply));
}

void TFtpSession::CloseControl() { control_.Reset(); }

void TFtpSession::ResetControl() { CloseWithReset(control_); }

std::uint16_t TFtpSession::ListenPassive() {
  // Each call opens a new listener on a system-chosen port and drops the previous one.
  passiveListener_ = ListenOnLoopback(0);
  passivePort_ = LocalPort(passiveListener_.Get());
  // Clearing the PORT target makes OpenData accept on this listener.
  activeTarget_ = {};
  return passivePort_;
}

void TFtpSession::OpenPassive() {
  ListenPassive();
  // The port goes out as high and low byte: 50000 is written as 195,80 (195 * 256 + 80).
  Reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(passivePort_ / 256) + "," +
        std::to_string(passivePort_ % 256) + ")");
}

void TFtpSession::SetActiveTarget(std::string_view argument) {
  int numbers[6] = {};
  std::string_view rest = argument;
  for (int i = 0; i < 6; ++i) {
    const char* first = rest.data();
    const char* last = rest.data() + rest.size();
    const auto [next, error] = std::from_chars(first, last, numbers[i]);
    const bool separatorOk = i == 5 ? next == last : (next != last && *next == ',');
    // from_chars takes no leading plus sign or space, so " 1" fails; a minus sign parses but is
    // rejected by the range check.
    if (error != std::errc() || !separatorOk || numbers[i] < 0 || numbers[i] > 255) {
      throw TScriptFailure("malformed PORT argument \"" + std::string(argument) + "\"");
    }
    // Skips the digits just read and, except after the sixth number, the comma after them.
    rest.remove_prefix(static_cast<std::size_t>(next - first) + (i == 5 ? 0 : 1));
  }
  std::string host = std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
                     std::to_string(numbers[2]) + "." + std::to_string(numbers[3]);
  if (!IsLoopbackAddress(host)) {
    throw TScriptFailure("PORT names " + host + ", which is not a loopback address");
  }
  // Dropping any passive listener makes this PORT target the one OpenData uses.
  passiveListener_.Reset();
  passivePort_ = 0;
  activeTarget_ = {std::move(host), static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5])};
}

void TFtpSession::OpenData() {
  data_.Reset();
  try {
    // The passive listener is closed after one accept, so each passive transfer needs its own
    // PASV, while an active target stays usable for further connects.
    if (passiveListener_) {
      data_ = AcceptWithin(passiveListener_.Get(), stepTimeout_, stopFd_);
      passiveListener_.Reset();
    } else if (activeTarget_.second != 0) {
      data_ = ConnectWithin(activeTarget_.first, activeTarget_.second, stepTimeout_, stopFd_);
    } else {
      throw TScriptFailure("a data connection without PASV or PORT before it");
    }
  } catch (const TScriptFailure&) {
    // Failures raised in the block keep their own message instead of being wrapped again.
    throw;
  } catch (const std::runtime_error& error) {
    throw TScriptFailure(std::string("opening the data connection: ") + error.what());
  }
}

void TFtpSession::SendData(std::string_view bytes) {
  // Data steps open the connection lazily when no data connection is open yet.
  if (!data_) OpenData();
  try {
    SendAllWithin(data_.Get(), bytes, stepTimeout_, stopFd_);
  } catch (const std::runtime_error& error) {
    throw TScriptFailure(std::string("sending on the data connection: ") + error.what());
  }
}

std::string TFtpSession::ReceiveData(std::optional<std::size_t> limit) {
  if (!data_) OpenData();
  std::string received;
  try {
    while (!limit || received.size() < *limit) {
      // Reads never go past the limit: with a limit of 100000 the first read asks for 65536 bytes
      // and the second for 34464.
      const std::size_t want = limit ? std::min(kReadChunk, *limit - received.size()) : kReadChunk;
      std::string chunk = ReceiveSomeWithin(data_.Get(), want, stepTimeout_, stopFd_);
      if (chunk.empty()) break;
      received += chunk;
    }
  } catch (const std::runtime_error& error) {
    // The bytes received before the error are recorded before the failure is thrown.
    record_.AddReceivedData(connection_, received);
    throw TScriptFailure("receiving on the data connection after " + std::to_string(received.size()) +
                         " bytes: " + error.what());
  }
  record_.AddReceivedData(connection_, received);
  return received;
}

void TFtpSession::CloseData() { data_.Reset(); }

void TFtpSession::ResetData() { CloseWithReset(data_); }

void TFtpSession::Pause(TMillis pause) { PauseUnlessStopped(pause, stopFd_); }

void TFtpSession::MarkScriptFinished() { record_.MarkFinished(connection_); }

// The connection number prefixes the message so that failures of parallel connections can be told
// apart in the record.
void TFtpSession::RecordFailure(const std::string& failure) {
  record_.AddFailure("connection " + std::to_string(connection_) + ": " + failure);
}

}  // namespace drelm::testing

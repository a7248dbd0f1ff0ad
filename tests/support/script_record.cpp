/*
 * Collects, under one mutex, the commands, raw control bytes, uploaded data, failures and
 * per-connection progress reported by a scripted server's connection threads, for the test to
 * read. The marking methods and AddFailure notify one condition variable. WaitFinished and
 * WaitClientLeft sleep on it until their condition holds or the time-out passes. SetProgress and
 * the Add methods other than AddFailure do not notify. Their effects are seen at the next wake-up.
 */
#include "tests/support/script_record.h"

namespace drelm::testing {

void TScriptRecord::AddCommand(std::size_t connection, const std::string& command) {
  std::lock_guard lock(mutex_);
  commands_.emplace_back(connection, command);
}

void TScriptRecord::AddControlBytes(std::size_t connection, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  controlBytes_[connection].append(bytes);
}

// Uploaded data is kept in arrival order across all connections; the connection number is not
// stored.
void TScriptRecord::AddReceivedData(std::size_t /*connection*/, std::string data) {
  std::lock_guard lock(mutex_);
  received_.push_back(std::move(data));
}

void TScriptRecord::AddFailure(std::string failure) {
  {
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(failure));
  }
  // Notifies after the lock is released, so woken waiters do not block straight away on the mutex.
  changed_.notify_all();
}

void TScriptRecord::SetProgress(std::size_t connection, std::size_t step, const std::string& description) {
  std::lock_guard lock(mutex_);
  TProgress& progress = progress_[connection];
  progress.step = step;
  progress.description = description;
}

void TScriptRecord::MarkFinished(std::size_t connection) {
  {
    std::lock_guard lock(mutex_);
    progress_[connection].finished = true;
  }
  changed_.notify_all();
}

void TScriptRecord::MarkClientLeft(std::size_t connection) {
  {
    std::lock_guard lock(mutex_);
    progress_[connection].clientLeft = true;
  }
  changed_.notify_all();
}

bool TScriptRecord::WaitClientLeft(std::size_t connection, TMillis timeout) const {
  std::unique_lock lock(mutex_);
  // Connections not yet marked have no entry and count as not left.
  return changed_.wait_for(lock, timeout, [&] {
    const auto found = progress_.find(connection);
    return found != progress_.end() && found->second.clientLeft;
  });
}

void TScriptRecord::MarkConnected(std::size_t connection) {
  {
    std::lock_guard lock(mutex_);
    // Keeps the highest number seen, so a connection marked out of order does not lower the count.
    if (connection > connections_) connections_ = connection;
    // Creates a default entry so WaitFinished can tell an arrived but unfinished connection from
    // one that never arrived.
    progress_[connection];
  }
  changed_.notify_all();
}

std::vector<std::string> TScriptRecord::Commands() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  // Returns commands in arrival order across all connections, without their connection numbers.
  for (const auto& [connection, command] : commands_) result.push_back(command);
  return result;
}

std::vector<std::string> TScriptRecord::CommandsOf(std::size_t connection) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  for (const auto& [from, command] : commands_) {
    if (from == connection) result.push_back(command);
  }
  return result;
}

std::string TScriptRecord::ControlBytesOf(std::size_t connection) const {
  std::lock_guard lock(mutex_);
  const auto found = controlBytes_.find(connection);
  return found == controlBytes_.end() ? std::string() : found->second;
}

std::vector<std::string> TScriptRecord::ReceivedData() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> TScriptRecord::Failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

std::size_t TScriptRecord::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

// Takes no lock itself; WaitFinished calls it while already holding mutex_.
std::string TScriptRecord::JoinedFailures() const {
  std::string text;
  for (const std::string& failure : failures_) {
    if (!text.empty()) text += '\n';
    text += failure;
  }
  return text;
}

std::string TScriptRecord::WaitFinished(std::size_t connections, TMillis timeout) const {
  std::unique_lock lock(mutex_);
  const auto allFinished = [&] {
    for (std::size_t connection = 1; connection <= connections; ++connection) {
      const auto found = progress_.find(connection);
      if (found == progress_.end() || !found->second.finished) return false;
    }
    return true;
  };
  // Any single failure ends the wait early, even while other connections are still running. With
  // connections equal to 0, allFinished holds at once.
  const bool settled = changed_.wait_for(lock, timeout, [&] { return !failures_.empty() || allFinished(); });
  std::string text = JoinedFailures();
  if (settled) return text;

  // For example: "timed out after 5000 ms: connection 2 waits at step 3 (RETR); connection 3 has
  // not arrived".
  std::string awaited = "timed out after " + std::to_string(timeout.count()) + " ms:";
  for (std::size_t connection = 1; connection <= connections; ++connection) {
    const auto found = progress_.find(connection);
    if (found == progress_.end()) {
      awaited += " connection " + std::to_string(connection) + " has not arrived;";
    } else if (!found->second.finished) {
      awaited += " connection " + std::to_string(connection) + " waits at step " +
                 std::to_string(found->second.step) + " (" + found->second.description + ");";
    }
  }
  // Removes the final ';'. When the wait times out, at least one connection is missing or
  // unfinished, so the text always ends in ';'.
  awaited.pop_back();
  if (!text.empty()) text += '\n';
  return text + awaited;
}

}  // namespace drelm::testing

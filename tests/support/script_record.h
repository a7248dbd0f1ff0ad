#pragma once
// What a scripted FTP server saw and how far its scripts got, shared between
// its connection threads and the test. All members are safe from any thread.
// Connections are numbered from 1 in the order they were accepted.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_socket.h"

namespace drelm::testing {

class TScriptRecord {
 public:
  // Written by the connection threads.
  void AddCommand(std::size_t connection, const std::string& command);
  void AddControlBytes(std::size_t connection, std::string_view bytes);
  void AddReceivedData(std::size_t connection, std::string data);
  void AddFailure(std::string failure);
  void SetProgress(std::size_t connection, std::size_t step, const std::string& description);
  // The script of this connection ran to its end, failed, or reached a step
  // that holds the connection open until the client leaves.
  void MarkFinished(std::size_t connection);
  void MarkConnected(std::size_t connection);
  // The client closed (or reset) this control connection.
  void MarkClientLeft(std::size_t connection);

  // Read by the test.
  std::vector<std::string> Commands() const;
  std::vector<std::string> CommandsOf(std::size_t connection) const;
  std::string ControlBytesOf(std::size_t connection) const;
  std::vector<std::string> ReceivedData() const;
  std::vector<std::string> Failures() const;
  std::size_t ConnectionCount() const;
  // Waits until the first `connections` connections have finished their
  // scripts or any failure was recorded. Returns the failures, one per line,
  // or a description of what was still awaited when the time-out passed;
  // empty when all went to plan.
  std::string WaitFinished(std::size_t connections, TMillis timeout) const;
  // Waits until the client has closed the control connection; false at the
  // time-out.
  bool WaitClientLeft(std::size_t connection, TMillis timeout) const;

 private:
  struct TProgress {
    std::size_t step = 0;
    std::string description;
    bool finished = false;
    bool clientLeft = false;
  };
  std::string JoinedFailures() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::pair<std::size_t, std::string>> commands_;
  std::map<std::size_t, std::string> controlBytes_;
  std::vector<std::string> received_;
  std::vector<std::string> failures_;
  std::map<std::size_t, TProgress> progress_;
  std::size_t connections_ = 0;
};

}  // namespace drelm::testing

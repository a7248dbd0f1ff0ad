#pragma once
// A program started by a test, stopped by its PID. Its standard input is
// /dev/null; standard output and error go to a log file. The child is also
// killed when the thread that started it ends (the test's thread), so that
// a crashed test leaves no process behind.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/loopback_socket.h"

namespace drelm::testing {

class TChildProcess {
 public:
  TChildProcess() = default;
  // Starts argv[0] (a full path) with the arguments. Throws std::runtime_error
  // when the program cannot be started.
  TChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile);
  ~TChildProcess();
  TChildProcess(TChildProcess&& other) noexcept;
  TChildProcess& operator=(TChildProcess&& other) noexcept;
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // The process id while the child has not been reaped; -1 afterwards.
  pid_t Pid() const { return pid_; }
  bool Running();
  // Waits up to the time-out for the child to end and reaps it. Returns its
  // wait status, or nothing when it is still running.
  std::optional<int> WaitExit(TMillis timeout);
  // SIGTERM; after the grace time SIGKILL; then reaps the child. Returns the
  // wait status (nothing when there was no child). Safe to call again.
  std::optional<int> Stop(TMillis grace = TMillis(3000));

 private:
  std::optional<int> Reap(bool block);
  pid_t pid_ = -1;
};

// A readable account of a wait status: "exit code 3", "signal 9".
std::string DescribeWaitStatus(int status);

}  // namespace drelm::testing

/*
 * Starts a program for a test with fork and execve and tracks it by PID until it is reaped. The
 * constructor prepares argv and the log descriptor before forking, then blocks on a close-on-exec
 * pipe. A successful exec closes the pipe with nothing written, while a failed setup or exec
 * writes the child's errno, which the parent turns into a std::system_error. Apart from the moves,
 * only Reap changes pid_. Running, WaitExit and Stop all go through Reap, and the destructor and
 * move assignment call Stop on any child still held.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tests/support/unique_fd.h"

// Passed to execve so that the child gets the test process's environment.
extern char** environ;

namespace drelm::testing {

namespace {

// Only async-signal-safe calls between fork and exec: the test process has
// other threads.
[[noreturn]] void RunChild(const char* program, char* const* argv, int logFd, int errorPipe, pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal is set first and the parent is checked afterwards. A parent that died between
  // fork and prctl would never deliver the signal.
  if (::getppid() != parent) ::_exit(127);  // the parent is already gone
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Ignored signals stay ignored across execve, so these are set back to their defaults so that
  // Stop's SIGTERM works.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (const int number : {SIGTERM, SIGINT, SIGPIPE, SIGHUP}) ::sigaction(number, &defaults, nullptr);
  const int nullFd = ::open("/dev/null", O_RDONLY);
  // On any failure the child's errno is sent through the pipe for the parent's read.
  if (nullFd < 0 || ::dup2(nullFd, 0) < 0 || ::dup2(logFd, 1) < 0 || ::dup2(logFd, 2) < 0) {
    const int error = errno;
    [[maybe_unused]] auto ignored = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
  }
  // Every other descriptor but the close-on-exec error pipe goes.
  const unsigned pipeFd = static_cast<unsigned>(errorPipe);
  // Keeps 0 to 2 and the pipe open. For example, with the pipe at 7 this closes 3 to 6 and then 8
  // upward.
  if (pipeFd > 3) ::close_range(3, pipeFd - 1, 0);
  ::close_range(pipeFd + 1, ~0U, 0);
  ::execve(program, argv, environ);
  // execve only returns on failure.
  const int error = errno;
  [[maybe_unused]] auto ignored = ::write(errorPipe, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile) {
  if (argv.empty()) throw std::invalid_argument("TChildProcess: no program");
  // Everything the child needs is prepared before the fork.
  std::vector<char*> args;
  // execve takes non-const pointers. The strings belong to the caller's vector, which outlives the
  // fork.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // O_CLOEXEC closes this descriptor at exec; the copies that dup2 makes on 1 and 2 do not carry
  // the flag, so they survive.
  TUniqueFd log(::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!log) throw std::system_error(errno, std::generic_category(), logFile.string());
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  TUniqueFd readEnd(pipeFds[0]);
  TUniqueFd writeEnd(pipeFds[1]);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) RunChild(args[0], args.data(), log.Get(), writeEnd.Get(), parent);

  pid_ = pid;
  // The parent's write end must be closed, or the read below would never see end-of-file after a
  // successful exec.
  writeEnd.Reset();
  // The pipe closes on exec (nothing to read) or carries the errno of a
  // failed start.
  int error = 0;
  ssize_t got;
  do {
    got = ::read(readEnd.Get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  // A whole errno means the child failed and exited with 127; reaping it here leaves no zombie.
  if (got == static_cast<ssize_t>(sizeof error)) {
    Reap(true);
    throw std::system_error(error, std::generic_category(), "starting " + argv[0]);
  }
}

TChildProcess::~TChildProcess() { Stop(); }

TChildProcess::TChildProcess(TChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

TChildProcess& TChildProcess::operator=(TChildProcess&& other) noexcept {
  if (this != &other) {
    Stop();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

// Returns the wait status once the child is reaped, or nothing if it is still running
// (non-blocking) or there is no child. A waitpid failure other than EINTR drops the PID and
// reports status 0.
std::optional<int> TChildProcess::Reap(bool block) {
  if (pid_ < 0) return std::nullopt;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == pid_) {
    pid_ = -1;
    return status;
  }
  if (done < 0) {  // not our child any more (reaped elsewhere)
    pid_ = -1;
    return 0;
  }
  return std::nullopt;
}

bool TChildProcess::Running() {
  if (pid_ < 0) return false;
  return !Reap(false).has_value();
}

std::optional<int> TChildProcess::WaitExit(TMillis timeout) {
  if (pid_ < 0) return std::nullopt;
  if (auto status = Reap(false)) return status;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  // pidfd_open may fail; the loop then polls every 10 ms instead. For example, with 25 ms left it
  // sleeps 10 ms and checks again.
  TUniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  for (;;) {
    const auto left = std::chrono::duration_cast<TMillis>(deadline - Clock::now()).count();
    // One last non-blocking check at the deadline, so a child that ended just in time is still
    // reaped.
    if (left <= 0) return Reap(false);
    if (pidFd) {
      // Readable once the child has ended.
      pollfd fd{pidFd.Get(), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left));
    } else {
      ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left, 10)));
    }
    if (auto status = Reap(false)) return status;
  }
}

std::optional<int> TChildProcess::Stop(TMillis grace) {
  if (pid_ < 0) return std::nullopt;
  ::kill(pid_, SIGTERM);
  // A child that ends within the grace time never receives SIGKILL.
  if (auto status = WaitExit(grace)) return status;
  ::kill(pid_, SIGKILL);
  // A killed process ends at once; this wait is for the kernel to finish it.
  return Reap(true);
}

// Decodes the status as waitpid reported it; neither exit nor signal falls back to the raw number.
std::string DescribeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace drelm::testing

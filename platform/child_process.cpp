/*
 * Starts programs with posix_spawn after a PATH lookup: StartDetached goes through a short-lived
 * /bin/sh that backgrounds the program and is waited for at once, while StartWatched spawns a
 * direct child with a pidfd, whose end the caller awaits before calling Reap.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

extern char** environ;

namespace drelm::platform {

namespace {

// The pointers borrow from `argv`, which must outlive them; a null ends the list as exec expects.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

int WaitFor(pid_t pid) {
  int status = 0;
  // Retries when a signal interrupts the wait; any other error returns -1, which callers treat as
  // failure.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A name with a slash is used as a path, not searched.
  if (name.find('/') != std::string::npos)
    return ::access(name.c_str(), X_OK) == 0 ? std::optional<std::string>(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  // Without PATH a fixed list of folders is searched; empty entries are skipped.
  std::stringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

bool StartDetached(const std::vector<std::string>& argv, const std::string& folder) {
  if (argv.empty() || !FindProgram(argv[0])) return false;
  // A shell changes into the folder and starts the program in the
  // background, then ends at once: the program is not our child and leaves
  // nothing to reap. The folder and the arguments are the shell's
  // positional parameters, never shell text.
  std::vector<std::string> shell = {
      "/bin/sh", "-c", "cd \"$1\" 2>/dev/null || cd /; shift; \"$@\" >/dev/null 2>&1 </dev/null &",
      "drelmftp-start", folder.empty() ? "." : folder};
  shell.insert(shell.end(), argv.begin(), argv.end());
  std::vector<char*> pointers = ArgumentPointers(shell);
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, pointers.data(), environ) != 0) return false;
  // Waits only for the shell, which ends once it has put the program in the background.
  const int status = WaitFor(pid);
  // True only when the shell exited normally with 0.
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<TWatchedChild> StartWatched(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::nullopt;
  const std::optional<std::string> program = FindProgram(argv[0]);
  if (!program) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> pointers = ArgumentPointers(argv);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  TWatchedChild child;
  child.Pid = pid;
  // -1 when pidfd_open fails, which Reap handles by waiting in waitpid alone.
  child.Descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return child;
}

bool Reap(TWatchedChild& child) {
  if (child.Pid <= 0) return false;
  const int status = WaitFor(child.Pid);
  // Pid is cleared so a second Reap returns false instead of waiting on a process that is gone.
  child.Pid = -1;
  if (child.Descriptor >= 0) ::close(child.Descriptor);
  child.Descriptor = -1;
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace drelm::platform

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "client/main_view.h"

extern char** environ;

namespace drelm::client {

bool TXdgDesktop::Open(const std::string& target) {
  // A shell starts the opener in the background and ends at once, so the
  // opener is not our child and leaves nothing to reap; the target is passed
  // as an argument, never as shell text.
  const char* argv[] = {"/bin/sh",       "-c",           "xdg-open \"$1\" >/dev/null 2>&1 </dev/null &",
                        "drelmftp-open", target.c_str(), nullptr};
  pid_t shell = 0;
  if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return false;
  int status = 0;
  while (waitpid(shell, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace drelm::client

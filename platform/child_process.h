#pragma once
// Programs the client starts: detached ones that live on their own (a file
// manager, an editor, a terminal), and watched ones whose end the event loop
// hears of through a process descriptor (pidfd), so that the window never
// waits for them. The arguments go to the program as they are, never
// through a shell's parsing. Main thread only.
#include <optional>
#include <string>
#include <vector>

namespace drelm::platform {

// The full path of a program found in $PATH; nothing when there is none.
std::optional<std::string> FindProgram(const std::string& name);

// Starts argv[0] (searched in $PATH) with its arguments in `folder` (empty:
// ours), standard streams on /dev/null, and leaves it running on its own; it
// is not our child afterwards. False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv, const std::string& folder = {});

// A child whose end is awaited: `Descriptor` becomes readable once it has
// ended (-1 where the kernel has no process descriptors; Reap then waits).
struct TWatchedChild {
  int Pid = -1;
  int Descriptor = -1;
};

// Starts argv[0] (searched in $PATH) with its arguments; standard input and
// output on /dev/null, standard error shared with ours.
std::optional<TWatchedChild> StartWatched(const std::vector<std::string>& argv);
// Collects the ended child and closes its descriptor: true when it exited
// with status 0.
bool Reap(TWatchedChild& child);

}  // namespace drelm::platform

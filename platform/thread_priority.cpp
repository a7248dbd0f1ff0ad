#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace drelm::platform {

bool RaiseCurrentThreadPriority() {
  // One step above where the thread started, however often it is asked.
  thread_local bool raised = false;
  if (raised) return true;
  // On Linux the nice value of a thread id is that thread's own.
  const id_t self = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (nice == -1 && errno != 0) return false;
  raised = setpriority(PRIO_PROCESS, self, nice - 1) == 0;
  return raised;
}

bool MarkCurrentThreadAsBulkWork() {
  sched_param param{};
  param.sched_priority = 0;
  // Thread 0 is the caller; the policy applies to this thread alone.
  return sched_setscheduler(0, SCHED_BATCH, &param) == 0;
}

}  // namespace drelm::platform

/*
 * In debug builds, any call from a thread other than the recorded owner prints the operation's
 * name and aborts the program.
 */
#include "platform/thread_check.h"

#include <cstdio>
#include <cstdlib>

namespace drelm::platform {

#ifndef NDEBUG
void TThreadAffinity::Check(const char* operation) const {
  if (std::this_thread::get_id() == owner_.load(std::memory_order_relaxed)) return;
  std::fprintf(stderr, "drelmftp: %s called on a thread that does not own the object\n", operation);
  std::abort();
}
#endif

}  // namespace drelm::platform

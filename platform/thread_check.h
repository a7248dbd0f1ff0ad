#pragma once
// Which thread may call an object's operations, checked where the rule
// would otherwise live only in a comment. An object holds a TThreadAffinity
// bound to the thread that made it (or that it was handed to) and checks it
// at its public entry points. The check is active in debug builds, which
// the sanitizer builds are, and costs nothing in release builds.
//
// A call from another thread ends the program at once with a message that
// names the operation: such a call is a bug, not a condition to handle.
#include <atomic>
#include <thread>

namespace drelm::platform {

class TThreadAffinity {
 public:
  TThreadAffinity() : owner_(std::this_thread::get_id()) {}

  // The calling thread becomes the owner (an object made on one thread and
  // then handed to another for good).
  void Rebind() { owner_ = std::this_thread::get_id(); }

#ifdef NDEBUG
  void Check(const char*) const {}
#else
  void Check(const char* operation) const;
#endif

 private:
  std::atomic<std::thread::id> owner_;
};

}  // namespace drelm::platform

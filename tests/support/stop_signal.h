#pragma once
// A one-shot stop flag that blocking waits can poll together with a socket:
// once fired, its descriptor stays readable for good.
#include <atomic>

#include "tests/support/unique_fd.h"

namespace drelm::testing {

class TStopSignal {
 public:
  TStopSignal();
  TStopSignal(const TStopSignal&) = delete;
  TStopSignal& operator=(const TStopSignal&) = delete;

  // Safe from any thread; firing twice is harmless.
  void Fire();
  bool IsFired() const { return fired_.load(); }
  // Readable once fired.
  int Handle() const { return fd_.Get(); }

 private:
  TUniqueFd fd_;
  std::atomic<bool> fired_{false};
};

}  // namespace drelm::testing

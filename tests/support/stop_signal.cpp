#include "tests/support/stop_signal.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace drelm::testing {

TStopSignal::TStopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void TStopSignal::Fire() {
  if (fired_.exchange(true)) return;
  const std::uint64_t one = 1;
  // The counter is never read, so it stays readable; a failed write cannot
  // happen before the counter overflows.
  [[maybe_unused]] const auto written = ::write(fd_.Get(), &one, sizeof one);
}

}  // namespace drelm::testing

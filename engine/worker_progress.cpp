// Progress of a transfer: speed, time left and the watch over local disk
// space, measured at most every ProgressMs (3 s).
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/notify_codes.h"
#include "engine/saturating_math.h"
#include "engine/worker.h"
#include "platform/clock.h"

namespace drelm::engine {

namespace {

// The download warns when less than this is left beyond the rest of the file.
constexpr std::int64_t kSpaceReserve = 50000;

}  // namespace

void TDrelm::BeginProgress(std::int64_t bytesSoFar) {
  progressTick_ = platform::TickCount();
  progressBytes_ = bytesSoFar;
  progress_.TransferSize = Job.Size;
}

void TDrelm::UpdateProgress(std::int64_t bytesSoFar, bool checkDisk) {
  const std::int64_t now = platform::TickCount();
  const std::int64_t elapsed = now - progressTick_;
  if (elapsed <= timings_.ProgressMs) return;
  const double speed =
      static_cast<double>(bytesSoFar - progressBytes_) * 1000.0 / static_cast<double>(elapsed);
  progress_.Speed = static_cast<float>(speed);
  progressTick_ = now;
  progressBytes_ = bytesSoFar;

  // The size may come from a server's SIZE reply: any 64-bit value.
  const std::int64_t size = Job.Size;
  const std::int64_t rest = size > 0 && bytesSoFar < size ? size - std::max<std::int64_t>(bytesSoFar, 0) : 0;
  // Seconds left, kept within the field's range however slow or large.
  const double secondsLeft = speed > 0 ? static_cast<double>(rest) / speed : 0.0;
  progress_.TimeLeft = secondsLeft >= static_cast<double>(INT32_MAX)
                           ? INT32_MAX
                           : static_cast<std::int32_t>(std::lround(secondsLeft));

  if (!checkDisk || !settings_.FreeSpaceQuery) return;
  const std::optional<std::uint64_t> freeBytes = settings_.FreeSpaceQuery(Job.LocalDir);
  if (!freeBytes) return;  // the file system cannot be asked: no check
  // What the rest of the file will take, and a reserve.
  const std::int64_t neededKb = SaturatingAdd(rest, kSpaceReserve) / 1024;
  // The download goes on, so its job keeps its kind: a job freed here could
  // be overwritten by AssignJob while its file is still being written.
  if (static_cast<std::int64_t>(*freeBytes / 1024) < neededKb) Notify(ncSpaceLow);
}

}  // namespace drelm::engine

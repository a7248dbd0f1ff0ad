#include "engine/worker_owner.h"

#include "engine/job_kinds.h"
#include "engine/notify_codes.h"
#include "engine/worker.h"

namespace drelm::engine {

bool TakeUpNotice(const TNotice& notice, TDrelm& worker) {
  if (notice.State != TNotice::kNoState) {
    // The end held before the change has been handled by now: its figures
    // go as they would after a hand-over of its own.
    if (worker.clearProgressDue_) worker.ClearProgress();
    worker.progress_.State = static_cast<std::uint8_t>(notice.State);
  }
  if (notice.Code != ncNeedJob) return true;
  return worker.Job.Kind.load(std::memory_order_acquire) == jkIdle && !worker.Terminated();
}

}  // namespace drelm::engine

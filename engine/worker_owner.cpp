#include "engine/worker_owner.h"

#include "engine/job_kinds.h"
#include "engine/notify_codes.h"
#include "engine/worker.h"

namespace drelm::engine {

bool NoticeStillDue(const TNotice& notice, const TDrelm& worker) {
  if (notice.Code != ncNeedJob) return true;
  return worker.Job.Kind.load(std::memory_order_acquire) == jkIdle && !worker.Terminated();
}

}  // namespace drelm::engine

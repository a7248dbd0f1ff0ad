/*
 * Shares one TState between the owner and the thread through shared_ptr, so the flags outlive
 * whichever side ends first; posted calls check them when they run on the main thread.
 */
#include "online/service_worker.h"

namespace drelm::online {

void TServiceWorker::TContext::Post(std::function<void()> call) const {
  if (StopRequested()) return;
  loop_.Post([state = state_, call = std::move(call)] {
    // Checked again on the main thread, since a stop may come after the call was queued.
    if (state->Stopped.load() || state->OwnerGone) return;
    call();
  });
}

void TServiceWorker::TContext::PostEnd(std::function<void()> call) const {
  loop_.Post([state = state_, call = std::move(call)] {
    if (!state->OwnerGone) call();
  });
}

TServiceWorker::TServiceWorker(platform::TEventLoop& loop, TBody body, std::function<void()> onEnded)
    : state_(std::make_shared<TContext::TState>()), abort_(std::make_shared<platform::TAbortRequest>()) {
  TContext context(loop, state_);
  thread_ = std::thread([context, abort = abort_, body = std::move(body), onEnded = std::move(onEnded)] {
    platform::BindThreadAbortRequest(abort);
    body(context);
    if (onEnded) context.PostEnd(onEnded);
  });
}

TServiceWorker::~TServiceWorker() {
  // Set before stopping, so an end call already queued is dropped too.
  state_->OwnerGone = true;
  Stop();
  Join();
}

void TServiceWorker::Stop() {
  state_->Stopped.store(true);
  abort_->Post();
}

void TServiceWorker::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace drelm::online

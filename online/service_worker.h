#pragma once
// The thread of one request to a web service, shared by the FTP search and
// the version check. The owner (main thread) starts it, may stop it, and
// hears from it only through calls posted to its event loop: each posted
// call runs on the main thread and is dropped once a stop was requested or
// the owner has gone, so no event but the end arrives after Stop(). Stop() sets the flag
// and posts the thread's abort request, so a blocked connect or read fails
// at once; the destructor stops and joins the thread.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/abort_request.h"
#include "platform/event_loop.h"

namespace drelm::online {

class TServiceWorker {
 public:
  // What the worker's body may do: look at the stop flag and hand a call to
  // the main thread.
  class TContext {
   public:
    bool StopRequested() const { return state_->Stopped.load(); }
    // Runs `call` on the main thread unless a stop comes first.
    void Post(std::function<void()> call) const;

   private:
    friend class TServiceWorker;
    // The end is told even after a stop, as long as the owner is there.
    void PostEnd(std::function<void()> call) const;
    struct TState {
      std::atomic<bool> Stopped{false};
      bool OwnerGone = false;  // main thread only
    };
    TContext(platform::TEventLoop& loop, std::shared_ptr<TState> state)
        : loop_(loop), state_(std::move(state)) {}
    platform::TEventLoop& loop_;
    std::shared_ptr<TState> state_;
  };

  using TBody = std::function<void(const TContext& context)>;

  // Starts the thread at once. `onEnded` is posted (main thread) after the
  // body has returned, also after a stop, but not once the worker is
  // destroyed.
  TServiceWorker(platform::TEventLoop& loop, TBody body, std::function<void()> onEnded);
  ~TServiceWorker();
  TServiceWorker(const TServiceWorker&) = delete;
  TServiceWorker& operator=(const TServiceWorker&) = delete;

  // Main thread: no further events; the thread's blocking call fails now.
  void Stop();
  bool StopRequested() const { return state_->Stopped.load(); }
  // Main thread: waits for the thread's end (prompt after Stop()).
  void Join();

 private:
  std::shared_ptr<TContext::TState> state_;
  std::shared_ptr<platform::TAbortRequest> abort_;
  std::thread thread_;
};

}  // namespace drelm::online

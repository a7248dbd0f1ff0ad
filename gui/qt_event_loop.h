#pragma once
// The main thread's event loop (platform/event_loop.h) on Qt's own loop, so
// that the engine's inbox is drained by a socket notifier on its wake-up
// handle, with no polling delay, also while a modal dialog runs its loop.
//
// Threads: Post and Quit from any thread; the rest from the GUI thread.
#include <QObject>
#include <atomic>
#include <map>
#include <memory>

#include "platform/event_loop.h"

class QSocketNotifier;
class QTimer;
class QEventLoop;

namespace drelm::gui {

class TQtEventLoop final : public QObject, public platform::TEventLoop {
 public:
  TQtEventLoop();
  ~TQtEventLoop() override;

  platform::TLoopId WatchReadable(int fd, platform::TLoopCallback callback) override;
  void Unwatch(platform::TLoopId watch) override;
  platform::TLoopId StartTimer(std::int64_t intervalMs, bool repeating,
                               platform::TLoopCallback callback) override;
  void CancelTimer(platform::TLoopId timer) override;
  void Post(platform::TLoopCallback callback) override;
  void Run() override;
  void Quit() override;
  bool RunUntil(const std::function<bool()>& done, std::int64_t timeoutMs) override;

 private:
  struct TWatch {
    std::unique_ptr<QSocketNotifier> Notifier;
    std::shared_ptr<platform::TLoopCallback> Callback;
  };
  struct TTimerEntry {
    std::unique_ptr<QTimer> Timer;
    std::shared_ptr<platform::TLoopCallback> Callback;
  };

  platform::TLoopId nextId_ = 1;
  std::map<platform::TLoopId, TWatch> watches_;
  std::map<platform::TLoopId, TTimerEntry> timers_;
  std::vector<QEventLoop*> running_;
  std::atomic<bool> quitPending_{false};
};

}  // namespace drelm::gui

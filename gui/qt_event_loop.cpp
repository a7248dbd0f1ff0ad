#include "gui/qt_event_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace drelm::gui {

namespace {

// RunUntil looks at its condition at least this often.
constexpr std::int64_t kConditionCheckMs = 10;

}  // namespace

TQtEventLoop::TQtEventLoop() = default;

TQtEventLoop::~TQtEventLoop() {
  watches_.clear();
  timers_.clear();
}

platform::TLoopId TQtEventLoop::WatchReadable(int fd, platform::TLoopCallback callback) {
  const platform::TLoopId id = nextId_++;
  TWatch watch;
  watch.Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  watch.Callback = std::make_shared<platform::TLoopCallback>(std::move(callback));
  std::weak_ptr<platform::TLoopCallback> weak = watch.Callback;
  QObject::connect(watch.Notifier.get(), &QSocketNotifier::activated, this, [weak] {
    // The callback may end its own watch; hold it while it runs.
    if (std::shared_ptr<platform::TLoopCallback> held = weak.lock()) (*held)();
  });
  watches_[id] = std::move(watch);
  return id;
}

void TQtEventLoop::Unwatch(platform::TLoopId watch) {
  auto found = watches_.find(watch);
  if (found == watches_.end()) return;
  found->second.Notifier->setEnabled(false);
  // Deleted later: the notifier may be the one whose signal is running.
  found->second.Notifier.release()->deleteLater();
  watches_.erase(found);
}

platform::TLoopId TQtEventLoop::StartTimer(std::int64_t intervalMs, bool repeating,
                                           platform::TLoopCallback callback) {
  const platform::TLoopId id = nextId_++;
  TTimerEntry entry;
  entry.Timer = std::make_unique<QTimer>();
  entry.Timer->setSingleShot(!repeating);
  entry.Timer->setInterval(static_cast<int>(std::min<std::int64_t>(intervalMs, INT32_MAX)));
  entry.Callback = std::make_shared<platform::TLoopCallback>(std::move(callback));
  std::weak_ptr<platform::TLoopCallback> weak = entry.Callback;
  QObject::connect(entry.Timer.get(), &QTimer::timeout, this, [this, weak, id, repeating] {
    std::shared_ptr<platform::TLoopCallback> held = weak.lock();
    if (!repeating) CancelTimer(id);
    if (held) (*held)();
  });
  entry.Timer->start();
  timers_[id] = std::move(entry);
  return id;
}

void TQtEventLoop::CancelTimer(platform::TLoopId timer) {
  auto found = timers_.find(timer);
  if (found == timers_.end()) return;
  found->second.Timer->stop();
  found->second.Timer.release()->deleteLater();
  timers_.erase(found);
}

void TQtEventLoop::Post(platform::TLoopCallback callback) {
  QMetaObject::invokeMethod(
      this, [callback = std::move(callback)] { callback(); }, Qt::QueuedConnection);
}

void TQtEventLoop::Run() {
  if (quitPending_.exchange(false)) return;
  QEventLoop loop;
  running_.push_back(&loop);
  loop.exec();
  running_.pop_back();
}

void TQtEventLoop::Quit() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (running_.empty()) {
          quitPending_ = true;
        } else {
          running_.back()->quit();
        }
      },
      Qt::QueuedConnection);
}

bool TQtEventLoop::RunUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
  const QDeadlineTimer deadline(std::max<std::int64_t>(timeoutMs, 0), Qt::PreciseTimer);
  // Wakes the wait below. It is armed anew before every wait: a single timer
  // for the whole time could fire during an earlier pass (or early, as
  // coarse timers may) and leave the last wait with nothing to end it until
  // some unrelated event came. The wait is also capped so that a condition
  // on state another thread changes is seen without a loop event.
  QTimer guard;
  guard.setSingleShot(true);
  guard.setTimerType(Qt::PreciseTimer);
  while (!done()) {
    const std::int64_t left = deadline.remainingTime();
    if (left <= 0) return done();
    guard.start(static_cast<int>(std::min<std::int64_t>(left, kConditionCheckMs)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace drelm::gui

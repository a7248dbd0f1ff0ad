#include "gui/paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace drelm::gui {

TPaintPacer::TPaintPacer(QWidget* window, int intervalMs)
    : QObject(window), window_(window), intervalMs_(std::max(intervalMs, 1)) {
  heldTimer_.setSingleShot(true);
  heldTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&heldTimer_, &QTimer::timeout, this, [this] { SendHeldRequest(); });
  window_->installEventFilter(this);
}

bool TPaintPacer::eventFilter(QObject* watched, QEvent* event) {
  // A window's repaint manager asks for one repaint request at a time and
  // asks for no other until that one has been handled: a request held here
  // gathers every change up to the moment it is sent.
  if (watched != window_ || event->type() != QEvent::UpdateRequest || sending_) return false;
  const qint64 since = sinceLast_.isValid() ? sinceLast_.elapsed() : intervalMs_;
  if (since >= intervalMs_ && !heldTimer_.isActive()) {
    sinceLast_.start();
    return false;
  }
  ++held_;
  if (!heldTimer_.isActive()) heldTimer_.start(static_cast<int>(std::max<qint64>(intervalMs_ - since, 0)));
  return true;
}

void TPaintPacer::SendHeldRequest() {
  sinceLast_.start();
  sending_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window_, &request);
  sending_ = false;
}

}  // namespace drelm::gui

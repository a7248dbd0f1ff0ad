#pragma once
// Paces a window's repaints. Qt repaints a window at the first pass of the
// event loop after anything in it changed; while transfers run, the workers'
// notices wake the loop hundreds of times a second, and each wake-up would
// lay out and draw the queue, the lists and the status line again, keeping
// the main thread (which every worker's hand-over waits for) busy painting.
// The pacer lets one repaint through at once, and holds the ones that follow
// within the interval back to a single repaint at its end: a quiet window
// repaints as soon as before, a busy one at most once per interval.
//
// Threads: main thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace drelm::gui {

class TPaintPacer final : public QObject {
 public:
  // Paces WINDOW (a top-level widget) from now on; the pacer is WINDOW's child.
  TPaintPacer(QWidget* window, int intervalMs);

  // How many repaint requests were held back so far (for tests and benchmarks).
  int HeldRequests() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SendHeldRequest();

  QWidget* window_;
  int intervalMs_;
  QElapsedTimer sinceLast_;
  QTimer heldTimer_;
  bool sending_ = false;
  int held_ = 0;
};

}  // namespace drelm::gui

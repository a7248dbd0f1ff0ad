/*
 * Paints a heading as steps_ vertical bands whose colour moves from grey on the left to the
 * palette's window colour on the right, with bold text on top. SetText and SetSteps store their
 * value and repaint.
 */
#include "installer/heading_bar.h"

#include <QPainter>

namespace drelm::installer {

THeadingBar::THeadingBar(const QString& text, int point_size, QWidget* parent)
    : QWidget(parent), text_(text) {
  QFont bold = font();
  bold.setBold(true);
  bold.setPointSize(point_size);
  setFont(bold);
  setFixedHeight(QFontMetrics(bold).height() + 12);
}

void THeadingBar::SetText(const QString& text) {
  text_ = text;
  update();
}

void THeadingBar::SetSteps(int steps) {
  // Counts below 1 become 1, so paintEvent never divides by zero.
  steps_ = steps < 1 ? 1 : steps;
  update();
}

void THeadingBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor from(128, 128, 128);
  const QColor to = palette().color(QPalette::Window);
  for (int step = 0; step < steps_; ++step) {
    // Each band ends where the next begins, so rounding leaves no gaps. With 48 steps at 480
    // pixels each band is 10 wide; the first is pure grey and the last is the window colour.
    const int left = width() * step / steps_;
    const int right = width() * (step + 1) / steps_;
    const double share = steps_ == 1 ? 0.0 : static_cast<double>(step) / (steps_ - 1);
    const QColor colour(static_cast<int>(from.red() + (to.red() - from.red()) * share),
                        static_cast<int>(from.green() + (to.green() - from.green()) * share),
                        static_cast<int>(from.blue() + (to.blue() - from.blue()) * share));
    painter.fillRect(left, 0, right - left, height(), colour);
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(12, 5, width() - 12, height() - 5), Qt::AlignLeft | Qt::AlignTop, text_);
}

}  // namespace drelm::installer

/*
 * Draws a percentage bar from a setup::TGaugeRange. The setters change the range and schedule a
 * repaint. paintEvent asks the range for its percentage, fills that share of the inner width and
 * prints the number centred.
 */
#include "installer/gauge.h"

#include <QPainter>

namespace drelm::installer {

TMyGauge::TMyGauge(QWidget* parent) : QWidget(parent) {
  setFixedHeight(QFontMetrics(font()).height() + 8);
  setMinimumWidth(200);
}

void TMyGauge::SetMin(std::int64_t value) {
  range_.SetMin(value);
  update();
}

void TMyGauge::SetMax(std::int64_t value) {
  range_.SetMax(value);
  update();
}

void TMyGauge::SetPosition(std::int64_t value) {
  // An unchanged position causes no repaint; the min and max setters always repaint.
  if (value == range_.Position()) return;
  range_.SetPosition(value);
  update();
}

void TMyGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(frame, palette().color(QPalette::Base));
  const int percent = range_.Percent();
  // Example: a 301-pixel-wide widget gives a 300-wide frame, so at 50 percent the blue part is 299
  // * 50 / 100 = 149 pixels.
  const int filled = (frame.width() - 1) * percent / 100;
  painter.fillRect(QRect(frame.left() + 1, frame.top() + 1, filled, frame.height() - 1), QColor(0, 0, 255));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame);
  const QString text = QString::number(percent) + " %";
  // The text in the background colour over the blue part, in the text colour elsewhere.
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(frame, Qt::AlignCenter, text);
  // The second pass is clipped to the blue part, so only the text over it is drawn in white.
  painter.setClipRect(QRect(frame.left() + 1, frame.top() + 1, filled, frame.height() - 1));
  painter.setPen(Qt::white);
  painter.drawText(frame, Qt::AlignCenter, text);
}

}  // namespace drelm::installer

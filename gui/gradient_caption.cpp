/*
 * Draws the caption bar itself. The constructor sets up the bold font and the corner button, and
 * resizeEvent keeps that button square against the right edge. paintEvent fills a left-to-right
 * gradient from the stored colours, or from fixed greys while the window is inactive. SetColors
 * and SetCaption only store the value and schedule a repaint, and changeEvent repaints when
 * activation changes so the band follows focus.
 */
#include "gui/gradient_caption.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include "gui/qt_colors.h"

namespace drelm::gui {

TGradientCaption::TGradientCaption(QWidget* parent) : QWidget(parent) {
  setObjectName(settings::kCaptionBarElement);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  auto* button = new QToolButton(this);
  button->setObjectName("CustomButton");
  button->setAutoRaise(true);
  button->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
  button->setToolTip(tr("Hide in the tray"));
  // The click reaches OnCustomClick only when one is set; an empty function makes the button do
  // nothing.
  connect(button, &QToolButton::clicked, this, [this] {
    if (OnCustomClick) OnCustomClick();
  });
  customButton_ = button;
}

void TGradientCaption::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int side = height() - 2;
  // For a height of 24 the button is 22 pixels square at x = width − 24, y = 1, leaving a
  // one-pixel margin above and below.
  customButton_->setGeometry(width() - side - 2, 1, side, side);
}

void TGradientCaption::SetColors(const settings::TCaptionColors& colors) {
  colors_ = colors;
  update();
}

void TGradientCaption::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

// The fixed height is the font's line height plus 8.
QSize TGradientCaption::sizeHint() const { return {400, fontMetrics().height() + 8}; }

void TGradientCaption::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) update();
  QWidget::changeEvent(event);
}

void TGradientCaption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool active = isActiveWindow();
  QLinearGradient band(rect().topLeft(), rect().topRight());
  band.setColorAt(0, active ? ToQColor(colors_.First) : QColor(128, 128, 128));
  band.setColorAt(1, active ? ToQColor(colors_.Second) : QColor(192, 192, 192));
  painter.fillRect(rect(), band);
  painter.setPen(active ? ToQColor(colors_.Text) : QColor(224, 224, 224));
  painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
}

}  // namespace drelm::gui

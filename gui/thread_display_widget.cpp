/*
 * Paints the worker panels of the form's DrelmDisplay1 and passes right-clicks back to it.
 * TDrelmDisplay computes the layout from the widget's width and a TQtTextMeasure that measures
 * wrapped text in the widget's font. RefreshThreadDisplay runs that layout, fixes the widget's
 * height to the result and schedules a paint only when something changed. paintEvent lays the
 * panels out again, draws each one with PaintThreadPanel into buffer_, then copies the buffer to
 * the screen.
 */
#include "gui/thread_display_widget.h"

#include <QtWidgets/qdrawutil.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <climits>

#include "client/main_form.h"
#include "gui/form_binder.h"

namespace drelm::gui {

namespace {

// The most heights kept: a few per panel of the most workers there can be.
constexpr std::size_t kMostMeasuredTexts = 128;

}  // namespace

int TQtTextMeasure::WrappedHeight(std::string_view text, int width) const {
  // Empty text measures 0 without using the cache.
  if (text.empty()) return 0;
  // A font change makes every stored height stale, so the cache is emptied and restarted for the
  // new font.
  if (widget_.font() != measuredFont_) {
    heights_.clear();
    measuredFont_ = widget_.font();
  }
  // Widths below 1 are measured as 1, so zero and negative widths share one entry.
  std::pair<int, std::string> key{std::max(width, 1), std::string(text)};
  if (const auto known = heights_.find(key); known != heights_.end()) return known->second;
  const QFontMetrics metrics(measuredFont_);
  // Only the width bounds the rectangle; its height is large enough that the wrapping alone
  // decides the measured height.
  const int height =
      metrics.boundingRect(QRect(0, 0, key.first, INT_MAX / 4), Qt::TextWordWrap, ToQString(key.second))
          .height();
  // At 128 entries the whole cache is emptied rather than dropping one entry; later measurements
  // fill it again.
  if (heights_.size() >= kMostMeasuredTexts) heights_.clear();
  heights_.emplace(std::move(key), height);
  return height;
}

namespace {

// A state's picture: a coloured disc with a white sign, drawn on a 16-unit
// grid so that it stays sharp at any scaling.
struct TIconStyle {
  QColor Colour;
  char Sign;  // 'a' arrow down, 'u' arrow up, 'x' cross, '=' pause, '.' dots, '!' mark, ...
};

const TIconStyle& IconStyle(int index) {
  static const TIconStyle kStyles[14] = {
      {QColor(0x70, 0x70, 0x70), '.'},  // 0 exploring, preparing
      {QColor(0x4a, 0x90, 0x4a), '='},  // 1 idle, waiting for a logon attempt
      {QColor(0x9a, 0x6a, 0x20), '>'},  // 2 changing directory
      {QColor(0x20, 0x70, 0x9a), 'l'},  // 3 listing
      {QColor(0x20, 0x50, 0xc0), 'a'},  // 4 downloading
      {QColor(0x10, 0x90, 0x90), 'u'},  // 5 uploading
      {QColor(0xc0, 0x20, 0x20), '!'},  // 6 error
      {QColor(0xd0, 0x90, 0x10), 'c'},  // 7 connecting
      {QColor(0x90, 0x40, 0x40), 'x'},  // 8 no logon
      {QColor(0xa0, 0x20, 0x60), 'x'},  // 9 authentication failed
      {QColor(0x50, 0x50, 0x50), 'o'},  // 10 disconnected
      {QColor(0x80, 0x60, 0xb0), '.'},  // 11 busy
      {QColor(0x30, 0x60, 0xa0), 'a'},  // 12 downloading over HTTP
      {QColor(0xb0, 0x30, 0x30), 'd'},  // 13 deleting a tree
  };
  // Indices out of range take the nearest style: -1 draws as 0, and 20 draws as 13.
  return kStyles[std::clamp(index, 0, 13)];
}

}  // namespace

QPixmap ThreadStateIcon(int index, qreal devicePixelRatio) {
  // Ratios below 1 become 1. The pixmap has 16 × ratio device pixels but is drawn in 16 logical
  // units: at ratio 2 it is 32×32 pixels holding the same picture.
  const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
  QPixmap pixmap(QSize(16, 16) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const TIconStyle& style = IconStyle(index);
  p.setPen(style.Colour.darker(130));
  p.setBrush(style.Colour);
  // The half-unit inset keeps the one-unit outline inside the 16-unit square instead of clipping
  // it at the edges.
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (style.Sign) {
    case 'a':
      p.drawLine(QPointF(8, 3.5), QPointF(8, 12));
      p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(8, 12), QPointF(11.5, 8.5)}));
      break;
    case 'u':
      p.drawLine(QPointF(8, 4), QPointF(8, 12.5));
      p.drawPolyline(QPolygonF({QPointF(4.5, 7.5), QPointF(8, 4), QPointF(11.5, 7.5)}));
      break;
    case 'x':
      p.drawLine(QPointF(5, 5), QPointF(11, 11));
      p.drawLine(QPointF(11, 5), QPointF(5, 11));
      break;
    case '=':
      p.drawLine(QPointF(6, 5), QPointF(6, 11));
      p.drawLine(QPointF(10, 5), QPointF(10, 11));
      break;
    case '!':
      p.drawLine(QPointF(8, 3.5), QPointF(8, 9));
      p.drawPoint(QPointF(8, 12));
      break;
    case '>':
      p.drawPolyline(QPolygonF({QPointF(6, 4.5), QPointF(10, 8), QPointF(6, 11.5)}));
      break;
    case 'l':
      for (const qreal y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(5, y), QPointF(11, y));
      break;
    case 'c':
      // Qt angles are in sixteenths of a degree: the ring starts at 30° and runs 280°, which
      // leaves an 80° gap.
      p.drawArc(QRectF(4.5, 4.5, 7, 7), 30 * 16, 280 * 16);
      break;
    case 'o':
      p.drawEllipse(QRectF(5, 5, 6, 6));
      break;
    case 'd':
      p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
      break;
    // The dots sign '.', and any sign without a case of its own, draws three dots.
    default:
      for (const qreal x : {5.0, 8.0, 11.0}) p.drawPoint(QPointF(x, 8));
      break;
  }
  return pixmap;
}

TThreadDisplayWidget::TThreadDisplayWidget(client::TMainForm& form, QWidget* parent)
    : QWidget(parent), form_(form), measure_(*this) {
  // Everything is painted from the off-screen pixmap: nothing to erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setBackgroundRole(QPalette::Base);
  setMinimumHeight(0);
  // The form calls RefreshThreadDisplay through this attachment. The destructor clears it, so the
  // form does not call into a destroyed widget.
  form_.AttachThreadDisplayView(this);
}

TThreadDisplayWidget::~TThreadDisplayWidget() { form_.AttachThreadDisplayView(nullptr); }

void TThreadDisplayWidget::RefreshThreadDisplay() {
  client::TDrelmDisplay& display = form_.DrelmDisplay1;
  // The width is set before Refresh, so the layout uses the widget's current width.
  display.SetWidth(width());
  const client::TDrelmDisplay::TRefreshResult result = display.Refresh(measure_);
  // The new height is fixed on the widget, so the surrounding layout gives the panels exactly that
  // room.
  if (result.HeightChanged) setFixedHeight(display.Height());
  if (result.Repaint || result.HeightChanged) update();
}

void TThreadDisplayWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a width change lays the panels out again. The resize that setFixedHeight causes keeps the
  // width, so it does not start another refresh.
  if (form_.DrelmDisplay1.Width() != width()) RefreshThreadDisplay();
}

void TThreadDisplayWidget::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize size = this->size() * ratio;
  if (buffer_.size() != size) {
    // An empty widget still gets a 1×1 buffer, so the painter has a valid device.
    buffer_ = QPixmap(size.isEmpty() ? QSize(1, 1) : size);
  }
  buffer_.setDevicePixelRatio(ratio);
  {
    // The painter lives only in this block, so it ends before the pixmap is copied to the screen.
    QPainter painter(&buffer_);
    painter.setFont(font());
    painter.fillRect(rect(), palette().color(QPalette::Base));
    // Painting lays the panels out again at the current width rather than keeping the refresh's
    // result.
    form_.DrelmDisplay1.SetWidth(width());
    for (const client::TPanelLayout& layout : form_.DrelmDisplay1.Layouts(measure_))
      PaintThreadPanel(painter, palette(), layout, ratio);
  }
  QPainter screen(this);
  screen.drawPixmap(0, 0, buffer_);
}

void PaintThreadPanel(QPainter& painter, const QPalette& colours, const client::TPanelLayout& layout,
                      qreal devicePixelRatio) {
  if (layout.HasBar) {
    const client::TPanelRect& frame = layout.BarFrame;
    const QRect outer(frame.Left, frame.Top, frame.Right - frame.Left, frame.Bottom - frame.Top);
    qDrawShadePanel(&painter, outer, colours, true, 1);
    const QRect inside = outer.adjusted(1, 1, -1, -1);
    painter.fillRect(inside, colours.color(QPalette::Base));
    // BarFill is a width in pixels from the inner left edge. The fill is blue unless the layout
    // asks for green or teal.
    if (layout.BarFill > 0) {
      QColor fill = QColor(0x20, 0x50, 0xd0);
      if (layout.BarColour == client::TBarColour::Green) fill = QColor(0x20, 0xa0, 0x30);
      if (layout.BarColour == client::TBarColour::Teal) fill = QColor(0x10, 0x90, 0x90);
      painter.fillRect(QRect(inside.left(), inside.top(), layout.BarFill, inside.height()), fill);
    }
  }
  const client::TPanelRect& text = layout.TextBox;
  painter.setPen(colours.color(QPalette::Text));
  // The height is at least 1, so an empty text box still makes a valid rectangle.
  painter.drawText(QRect(text.Left, text.Top, text.Right - text.Left, std::max(text.Bottom - text.Top, 1)),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, ToQString(layout.Text));
  painter.drawPixmap(layout.IconX, layout.IconY, ThreadStateIcon(layout.Icon, devicePixelRatio));
  const client::TPanelRect& panel = layout.Panel;
  qDrawShadeLine(&painter, panel.Left, panel.Bottom - 2, panel.Right, panel.Bottom - 2, colours, true, 1, 0);
}

void TThreadDisplayWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QPoint at = event->position().toPoint();
    // The logic decides whether a worker lies under the point. The menu opens only then, and only
    // if a handler is set, at the point mapped to screen coordinates. The release is accepted
    // either way.
    if (form_.DrelmDisplay1MouseUp(at.x(), at.y()) && OnThreadMenu) OnThreadMenu(mapToGlobal(at));
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace drelm::gui

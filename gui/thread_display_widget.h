#pragma once
// The thread panel in Qt: paints the panels TDrelmDisplay lays out, through
// an off-screen pixmap copied in one piece, on a widget that erases no
// background, so that refreshes several times a second do not flicker. A
// right-button release asks the logic for the worker under the point and
// opens the thread menu. Main thread only.
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "client/drelm_display.h"
#include "client/thread_display_view.h"

namespace drelm::client {
class TMainForm;
}

namespace drelm::gui {

// Measures word-wrapped text in a widget's font. Every refresh and every
// paint lays out all panels, and most panels' texts have not changed since
// the last time: the heights measured last are kept, per font.
class TQtTextMeasure final : public client::TTextMeasure {
 public:
  explicit TQtTextMeasure(const QWidget& widget) : widget_(widget) {}
  int WrappedHeight(std::string_view text, int width) const override;

 private:
  const QWidget& widget_;
  mutable QFont measuredFont_;
  mutable std::map<std::pair<int, std::string>, int, std::less<>> heights_;
};

// The icon of a panel state (0 to 13), drawn for the device pixel ratio.
QPixmap ThreadStateIcon(int index, qreal devicePixelRatio);

// Paints one laid-out panel in the palette's colours.
void PaintThreadPanel(QPainter& painter, const QPalette& colours, const client::TPanelLayout& layout,
                      qreal devicePixelRatio);

class TThreadDisplayWidget final : public QWidget, public client::TThreadDisplayView {
 public:
  TThreadDisplayWidget(client::TMainForm& form, QWidget* parent);
  ~TThreadDisplayWidget() override;

  // client::TThreadDisplayView
  void RefreshThreadDisplay() override;
  // The thread menu, opened at a point in screen coordinates.
  std::function<void(const QPoint&)> OnThreadMenu;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  client::TMainForm& form_;
  TQtTextMeasure measure_;
  QPixmap buffer_;
};

}  // namespace drelm::gui

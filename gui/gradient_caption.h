#pragma once
// The gradient caption bar: the application's name on a band that runs from
// a first to a second colour, in a text colour of its own; grey when the
// window is not active, with a small button at its right end that sends the
// window to the tray. GUI thread only.
#include <QWidget>
#include <functional>

#include "settings/options_form.h"

namespace drelm::gui {

class TGradientCaption : public QWidget {
 public:
  explicit TGradientCaption(QWidget* parent);
  void SetColors(const settings::TCaptionColors& colors);
  const settings::TCaptionColors& Colors() const { return colors_; }
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  QSize sizeHint() const override;
  // The button at the right end ("CustomButton").
  std::function<void()> OnCustomClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  settings::TCaptionColors colors_{};
  QString caption_;
  QWidget* customButton_ = nullptr;
};

}  // namespace drelm::gui

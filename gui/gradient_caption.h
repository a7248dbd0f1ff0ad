#pragma once
// The gradient caption bar: the application's name on a band that runs from
// a first to a second colour, in a text colour of its own; grey when the
// window is not active. GUI thread only.
#include <QWidget>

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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  settings::TCaptionColors colors_{};
  QString caption_;
};

}  // namespace drelm::gui

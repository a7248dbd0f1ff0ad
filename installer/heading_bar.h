#pragma once
// A heading bar: a gradient from grey to the dialog's face colour, drawn in
// steps (48, or one on a screen of fewer than 16 bits per pixel), with bold
// text 12 pixels from the left and 5 from the top. The wizard's caption bar is
// a taller one with a larger font.
#include <QString>
#include <QWidget>

namespace drelm::installer {

class THeadingBar : public QWidget {
 public:
  THeadingBar(const QString& text, int point_size, QWidget* parent = nullptr);

  void SetText(const QString& text);
  const QString& Text() const { return text_; }
  void SetSteps(int steps);
  int Steps() const { return steps_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int steps_ = 48;
};

}  // namespace drelm::installer

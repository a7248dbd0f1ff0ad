#pragma once
// The status bar's row of sunken panels: each panel has the width the logic
// gives it, the last one reaches to the right edge, and controls the bar
// holds (a button over a panel) sit at the left edge the logic gives them.
// GUI thread only.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace drelm::gui {

class TStatusPanels : public QWidget {
 public:
  TStatusPanels(int count, QWidget* parent);

  QLabel* Panel(int index) const { return panels_.at(index); }
  int PanelWidth(int index) const { return widths_.at(index); }
  void SetPanelWidth(int index, int width);
  // Places a control of the bar with its left edge at `left`, vertically centred.
  void PlaceControl(QWidget* control, int left);
  // Called after the bar changed its size.
  std::function<void()> OnResize;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();

  std::vector<QLabel*> panels_;
  std::vector<int> widths_;
  std::vector<std::pair<QPointer<QWidget>, int>> controls_;
};

}  // namespace drelm::gui

/*
 * Lays out a row of sunken plain-text labels, with placed controls over them. Each width change,
 * each placement and each resize runs Arrange. OnResize fires after that layout, so a caller can
 * re-place controls for the new size.
 */
#include "gui/status_panels.h"

#include <QLabel>
#include <algorithm>

namespace drelm::gui {

TStatusPanels::TStatusPanels(int count, QWidget* parent) : QWidget(parent), widths_(count, 0) {
  for (int i = 0; i < count; ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMargin(1);
    panel->setTextFormat(Qt::PlainText);
    panels_.push_back(panel);
  }
}

void TStatusPanels::SetPanelWidth(int index, int width) {
  // at() throws on an index outside the panels; negative widths are stored as 0. The last panel's
  // stored width is not used by Arrange.
  int& current = widths_.at(index);
  // Each splitter step sets both widths again: lay out only on a change.
  if (current == std::max(0, width)) return;
  current = std::max(0, width);
  Arrange();
}

void TStatusPanels::PlaceControl(QWidget* control, int left) {
  auto found = std::find_if(controls_.begin(), controls_.end(),
                            [control](const auto& entry) { return entry.first == control; });
  // Placing a control again only moves its left edge, so no control is listed twice.
  if (found == controls_.end()) {
    controls_.emplace_back(control, left);
  } else {
    found->second = left;
  }
  Arrange();
}

QSize TStatusPanels::sizeHint() const { return {400, fontMetrics().height() + 8}; }

QSize TStatusPanels::minimumSizeHint() const { return {0, fontMetrics().height() + 8}; }

void TStatusPanels::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
  if (OnResize) OnResize();
}

void TStatusPanels::Arrange() {
  int left = 0;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    // Example: three panels with widths 120 and 80 on a 400-wide bar give 0–120, 120–200 and
    // 200–400. A zero width hides its panel.
    const bool last = i + 1 == panels_.size();
    const int width = last ? std::max(0, this->width() - left) : widths_[i];
    panels_[i]->setGeometry(left, 0, width, height());
    panels_[i]->setVisible(width > 0);
    left += width;
  }
  for (const auto& [control, x] : controls_) {
    // A QPointer turns null once its control is deleted, so entries for deleted controls are
    // skipped.
    if (!control) continue;
    // The control gets its preferred size, cut to its maximum and to the bar. raise keeps it above
    // the panels.
    const QSize size =
        control->sizeHint().boundedTo(control->maximumSize()).boundedTo(QSize(width(), height()));
    control->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    control->raise();
  }
}

}  // namespace drelm::gui

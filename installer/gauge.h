#pragma once
// A progress bar that fills the covered share of its width in blue and
// prints the percentage in the middle ("%d %").
#include <QWidget>

#include "setup/gauge_range.h"

namespace drelm::installer {

class TMyGauge : public QWidget {
 public:
  explicit TMyGauge(QWidget* parent = nullptr);

  void SetMin(std::int64_t value);
  void SetMax(std::int64_t value);
  void SetPosition(std::int64_t value);
  const setup::TGaugeRange& Range() const { return range_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  setup::TGaugeRange range_;
};

}  // namespace drelm::installer

// The thread panel's cost with 16 workers transferring: one refresh lays the
// panels out (TDrelmDisplay::Refresh) and paints them into the off-screen
// pixmap as the widget does, with the figures changing between refreshes.
// Reports the processor time of one refresh and the share of one core at
// four refreshes a second (the panel's rate while transfers run).
#include <time.h>

#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/qt_bench_support.h"
#include "client/drelm_display.h"
#include "gui/thread_display_widget.h"

namespace {

constexpr int kWorkers = 16;
constexpr int kRefreshes = 2000;
constexpr double kRefreshesPerSecond = 4;

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

class TTransfers final : public drelm::client::TDrelmDisplaySource {
 public:
  std::vector<drelm::client::TPanelFacts> Panels;
  int PanelCount() const override { return static_cast<int>(Panels.size()); }
  drelm::client::TPanelFacts Facts(int index) const override {
    return Panels[static_cast<std::size_t>(index)];
  }
  drelm::engine::TDrelm* Worker(int) const override { return nullptr; }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QWidget widget;
  widget.resize(420, 900);
  drelm::gui::TQtTextMeasure measure(widget);
  TTransfers transfers;
  for (int i = 0; i < kWorkers; ++i) {
    drelm::client::TPanelFacts facts;
    facts.State = i % 4 == 3 ? drelm::engine::wsUploading : drelm::engine::wsDownloading;
    facts.Host = "ftp.mirror" + std::to_string(i) + ".example.org";
    facts.FileName = "distribution-image-" + std::to_string(i) + ".iso";
    facts.Size = 700'000'000;
    facts.SpeedLimit = i % 5 == 0 ? 65536 : 0;
    transfers.Panels.push_back(facts);
  }
  drelm::client::TDrelmDisplay display;
  display.SetWidth(widget.width());
  display.SetDataSource(&transfers);
  QPixmap buffer(widget.size());

  const double cpuStart = ProcessCpuMs();
  drelm::bench::TStopwatch wall;
  for (int refresh = 0; refresh < kRefreshes; ++refresh) {
    for (auto& facts : transfers.Panels) {
      facts.BytesReceived += 123'457;
      facts.BytesSent += 98'765;
      facts.Speed = 1'000'000.0 + refresh;
      facts.TimeLeft = 3725 - refresh % 3000;
    }
    display.Refresh(measure);
    if (buffer.height() < display.Height()) buffer = QPixmap(widget.width(), display.Height());
    QPainter painter(&buffer);
    painter.setFont(widget.font());
    painter.fillRect(buffer.rect(), widget.palette().color(QPalette::Base));
    for (const auto& layout : display.Layouts(measure))
      drelm::gui::PaintThreadPanel(painter, widget.palette(), layout, 1.0);
  }
  const double cpuMs = ProcessCpuMs() - cpuStart;
  const double perRefreshMs = cpuMs / kRefreshes;
  std::printf("thread panel, %d workers transferring: %.3f ms processor time per refresh (%.1f ms wall)\n",
              kWorkers, perRefreshMs, wall.Ms() / kRefreshes);
  std::printf("at %.0f refreshes a second: %.2f %% of one core (budget 2 %%)\n", kRefreshesPerSecond,
              perRefreshMs * kRefreshesPerSecond / 10.0);
  return 0;
}

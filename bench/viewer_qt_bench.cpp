// The text viewer's window (offscreen) on a 50 MiB text file: reading and
// indexing the file, the window's first paint, a jump to the last line and
// a switch to the DOS character set (every line shown anew), and the
// memory the process holds. A plain program; prints its figures.
//
//   build-release/bench/viewer_qt_bench [MiB]
#include <QListView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/qt_bench_support.h"
#include "client/text_viewer.h"
#include "gui/text_viewer_window.h"

int main(int argc, char** argv) {
  const long mebibytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 50;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::string path = (std::filesystem::temp_directory_path() / "drelm-viewer-qt-bench.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (std::size_t written = 0, n = 0; written < static_cast<std::size_t>(mebibytes) << 20; ++n) {
      line = "line " + std::to_string(n) + " \xB0\xB1\xB2\xDB " + std::string(60, 'x') + "\r\n";
      out << line;
      written += line.size();
    }
  }
  drelm::bench::TStopwatch watch;
  drelm::client::TTextViewer viewer;
  auto text = drelm::client::ReadFileText(path);
  viewer.Load(std::move(text->Bytes), text->Truncated);
  const double loaded = watch.Ms();
  drelm::gui::TTextViewerWindow window(viewer);
  window.ShowViewer();
  (void)QTest::qWaitForWindowExposed(&window, 5000);
  window.repaint();
  const double painted = watch.Ms();
  watch.Restart();
  window.Lines()->scrollToBottom();
  window.repaint();
  const double toEnd = watch.Ms();
  watch.Restart();
  viewer.SetCharset(drelm::client::TViewerCharset::Dos);
  window.repaint();
  const double dos = watch.Ms();
  std::printf("file %ld MiB, %zu lines\n", mebibytes, viewer.LineCount());
  std::printf("read and indexed: %.0f ms; window painted: %.0f ms after the start\n", loaded, painted);
  std::printf("to the last line: %.1f ms; DOS charset: %.1f ms; peak RSS %ld MiB\n", toEnd, dos,
              drelm::bench::PeakRssKiB() / 1024);
  std::filesystem::remove(path);
  return 0;
}

// A picture of the text viewer showing an .NFO file in the DOS character
// set: the file's bytes are code page 437 box drawing, as release notes of
// the time were drawn. Writes the PNG named on the command line.
//
//   QT_QPA_PLATFORM=offscreen build/tests/gui/gui_viewer_screenshot docs/text-viewer-nfo.png
#include <QApplication>
#include <QListView>
#include <QTest>
#include <cstdio>
#include <string>

#include "client/text_viewer.h"
#include "gui/text_viewer_window.h"

namespace {

// Code page 437: C9 BB C8 BC corners, CD double line, BA double bar, B0 B1 B2
// DB shades and block, C4 single line.
std::string NfoBytes() {
  const std::string top = "\xC9" + std::string(52, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(52, '\xCD') + "\xBC";
  const auto line = [](const std::string& text) {
    return "\xBA" + text + std::string(52 - text.size(), ' ') + "\xBA";
  };
  const std::string shade = std::string(4, '\xB0') + std::string(4, '\xB1') + std::string(4, '\xB2') +
                            std::string(8, '\xDB') + std::string(4, '\xB2') + std::string(4, '\xB1') +
                            std::string(4, '\xB0');
  // A line of the inner frame: single bars around 46 characters.
  const auto framed = [](const std::string& text) {
    return "  \xB3" + text + std::string(46 - text.size(), ' ') + "\xB3";
  };
  std::string text;
  for (const std::string& row :
       {top, line("  " + shade), line(""), line("        D R E L M   F T P   R E L E A S E"), line(""),
        line("  \xDA" + std::string(46, '\xC4') + "\xBF"), line(framed(" Version ....... 1.0")),
        line(framed(" Files ......... 3 x 1.44 MB")), line(framed(" Packed by ..... the release team")),
        line("  \xC0" + std::string(46, '\xC4') + "\xD9"), line(""), line("  " + shade), bottom})
    text += row + "\r\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  drelm::client::TTextViewer viewer;
  viewer.SetCaption(viewer.Name(), "release.nfo");
  viewer.Load(NfoBytes());
  drelm::gui::TTextViewerWindow window(viewer);
  viewer.UserClick(drelm::client::viewer_names::kDosItem);
  window.resize(544, 351);
  window.ShowViewer();
  (void)QTest::qWaitForWindowExposed(&window, 5000);
  QTest::qWait(200);
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

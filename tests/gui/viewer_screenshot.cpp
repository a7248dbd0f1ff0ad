// A picture of the text viewer showing an .NFO file in the DOS character
// set: the file's bytes are code page 437 box drawing, as release notes of
// the time were drawn. Writes the PNG named on the command line; with a
// folder after it, also pictures of the file commands' dialogs there
// (permissions, directory and server information).
//
//   QT_QPA_PLATFORM=offscreen build/tests/gui/gui_viewer_screenshot docs/text-viewer-nfo.png [FOLDER]
#include <QApplication>
#include <QListView>
#include <QTest>
#include <cstdio>
#include <string>

#include "client/attrib_form.h"
#include "client/info_forms.h"
#include "client/text_viewer.h"
#include "gui/form_dialog.h"
#include "gui/text_viewer_window.h"
#include "settings/caption_colors.h"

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

bool Grab(drelm::gui::TFormDialog& window, const std::string& file) {
  window.SetCaptionColors(drelm::settings::kDefaultCaptionColors);
  window.show();
  (void)QTest::qWaitForWindowExposed(&window, 5000);
  QTest::qWait(100);
  const bool saved = window.grab().save(QString::fromStdString(file));
  window.hide();
  return saved;
}

bool GrabDialogs(const std::string& folder) {
  drelm::client::TAttribForm attrib;
  attrib.Fill("-rwxr-x---");
  drelm::gui::TFormDialog attribDialog(attrib, nullptr);
  drelm::client::TDirInfoForm dirInfo;
  dirInfo.Show("Remote Directory Info", "/pub/releases/",
               drelm::client::TDirInfoSums{3000, 3, 2, 1000, 1, 0});
  drelm::gui::TFormDialog dirInfoDialog(dirInfo, nullptr);
  drelm::client::TInfoForm serverInfo;
  serverInfo.Show("ftp.example.org", "127.0.0.1", "UNIX Type: L8", "Yes");
  drelm::gui::TFormDialog serverInfoDialog(serverInfo, nullptr);
  return Grab(attribDialog, folder + "/attrib-form.png") &&
         Grab(dirInfoDialog, folder + "/dir-info-form.png") &&
         Grab(serverInfoDialog, folder + "/server-info-form.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [FOLDER]\n", argv[0]);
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
  if (argc == 3 && !GrabDialogs(argv[2])) {
    std::fprintf(stderr, "cannot write the dialogs into %s\n", argv[2]);
    return 1;
  }
  return 0;
}

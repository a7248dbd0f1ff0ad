#pragma once
// Puts the Qt windows and the client's logic together: the program's start
// in its order, with the Qt views of the main window and its dialogs. Used by
// the drelmftp program and by the Qt tests. GUI thread only.
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "client/program.h"
#include "gui/qt_choosers.h"
#include "gui/qt_event_loop.h"

namespace drelm::gui {

class TMainWindow;

struct TDesktopClientOptions {
  std::string ProgramDir;  // with the trailing "/"
  std::string HelpFile;
  std::filesystem::path SettingsFile;  // empty: the user's own store
  bool ShowSplash = true;
  std::filesystem::path RecentFiles;  // the desktop's recently used files; empty: none kept
};

class TDesktopClient {
 public:
  explicit TDesktopClient(TDesktopClientOptions options);
  ~TDesktopClient();

  void Start(const std::vector<std::string>& arguments);
  client::TDrelmProgram& Program() { return *program_; }
  TMainWindow& Window() { return *window_; }
  TQtEventLoop& Loop() { return loop_; }

 private:
  TQtEventLoop loop_;
  client::TXdgDesktop desktop_;
  TQtChoosers choosers_{nullptr};
  TMainWindow* window_ = nullptr;
  std::unique_ptr<client::TDrelmProgram> program_;
  TDesktopClientOptions options_;
};

// The per-user data folder (platform::UserDataFolderPath, in /tmp when the
// user has no home); made when missing. Ends in "/".
std::string UserDataFolder();

// The help's contents page for a program in `programDir`: the help beside it
// (a build folder), else the one in the documentation folder of the
// installation it lies in (share/doc/drelmftp/help beside its bin folder, so
// that a moved installation still finds its own), else `installed`.
std::string HelpFileFor(const std::filesystem::path& programDir, const std::string& installed);

}  // namespace drelm::gui

/*
 * Starts the desktop program: shows an optional splash, fills a TProgramHost with the event loop,
 * paths, options and a factory for the Qt view of each kind of form, and then creates and starts
 * TDrelmProgram with the command-line arguments. Most dialog factories parent their dialogs to
 * window_, which MakeMainView records, so a view made before the main window gets a null parent.
 * Two free functions beside it find the user's data folder and the help file.
 */
#include "gui/desktop_client.h"

#include <filesystem>
#include <system_error>

#include "client/certificate_form.h"
#include "gui/bookmark_manager_window.h"
#include "gui/change_local_dir_dialog.h"
#include "gui/change_remote_dir_dialog.h"
#include "gui/form_dialog.h"
#include "gui/ftp_search_window.h"
#include "gui/main_window.h"
#include "gui/online_check_window.h"
#include "gui/queue_timer_dialog.h"
#include "gui/splash_window.h"
#include "gui/text_viewer_window.h"
#include "platform/user_data_folder.h"

namespace drelm::gui {

TDesktopClient::TDesktopClient(TDesktopClientOptions options) : options_(std::move(options)) {}

// The program is destroyed before any member, since its host holds pointers to loop_, desktop_ and
// choosers_.
TDesktopClient::~TDesktopClient() { program_.reset(); }

void TDesktopClient::Start(const std::vector<std::string>& arguments) {
  // The splash lives only while Start runs; host.Splash points to it, so it goes away when Start
  // returns. The repaint draws it at once, before the program starts loading.
  std::unique_ptr<TSplashWindow> splash;
  if (options_.ShowSplash) {
    splash = std::make_unique<TSplashWindow>(DRELM_VERSION);
    splash->show();
    splash->repaint();
  }
  client::TProgramHost host;
  host.Loop = &loop_;
  host.ProgramDir = options_.ProgramDir;
  host.HelpFile = options_.HelpFile;
  host.RecentFiles = options_.RecentFiles;
  host.Desktop = &desktop_;
  // Pause runs the event loop for the given milliseconds with a stop condition that is always
  // false, so events are handled while waiting.
  host.Pause = [this](std::int64_t ms) { loop_.RunUntil([] { return false; }, ms); };
  host.Splash = splash.get();
  host.SettingsFile = options_.SettingsFile;
  host.Choosers = &choosers_;
  host.TimerDialog = [this](const client::TTimerDialogRequest& request) {
    return RunQueueTimerDialog(window_, request);
  };
  host.MakeMainView = [this](client::TMainForm& form) {
    // The main window is recorded in window_ and made the choosers' parent, so dialogs created
    // afterwards open over it.
    auto window = std::make_unique<TMainWindow>(form);
    window_ = window.get();
    choosers_.SetParent(window_);
    return window;
  };
  host.MakeOptionsView = [this](settings::TOptionsForm& form) {
    auto dialog = std::make_unique<TFormDialog>(form, window_);
    dialog->resize(680, 440);
    return dialog;
  };
  host.MakeConnectView = [this](settings::TConnectForm& form) {
    auto dialog = std::make_unique<TFormDialog>(form, window_);
    dialog->resize(480, 300);
    return dialog;
  };
  host.MakeChangeRemoteDirView = [this](client::TChangeRemoteDirForm& form) {
    return std::make_unique<TChangeRemoteDirDialog>(form, window_);
  };
  host.MakeChangeLocalDirView = [this](client::TChangeLocalDirForm& form) {
    return std::make_unique<TChangeLocalDirDialog>(form, window_);
  };
  host.MakePasswordView = [this](bookmarks::TPasswordForm& form) {
    return std::make_unique<TFormDialog>(form, window_);
  };
  host.MakeDialogView = [this](forms::TForm& form) -> std::unique_ptr<forms::TFormView> {
    auto dialog = std::make_unique<TFormDialog>(form, window_);
    // Wide enough for a whole SHA-256 fingerprint.
    if (form.Name() == client::certificate_names::kForm) dialog->resize(900, dialog->sizeHint().height());
    return dialog;
  };
  host.MakeTextViewerView = [](client::TTextViewer& viewer) -> std::unique_ptr<client::TTextViewerView> {
    return std::make_unique<TTextViewerWindow>(viewer);
  };
  host.WebServices = true;
  host.MakeSearchView = [](client::TFTPSearchForm& form) -> std::unique_ptr<client::TFTPSearchView> {
    return std::make_unique<TFTPSearchWindow>(form);
  };
  // Windows of their own: their forms own them and may outlive the main window's widgets.
  host.MakeOnlineCheckView = [](client::TOnlineCheckForm& form) -> std::unique_ptr<client::TOnlineCheckView> {
    return std::make_unique<TOnlineCheckWindow>(form);
  };
  host.ShowBookmarkManager = [this](bookmarks::TBookmarkForm& form) {
    // The bookmark manager runs modally on the stack; the result is true only when it is accepted.
    TBookmarkManagerWindow window(form, window_);
    return window.exec() == QDialog::Accepted;
  };
  program_ = std::make_unique<client::TDrelmProgram>(host);
  program_->Start(arguments);
}

std::string UserDataFolder() {
  std::filesystem::path folder = platform::UserDataFolderPath();
  // Without a home the program still runs, with its files in a temporary folder.
  if (folder.empty()) folder = std::filesystem::path("/tmp") / ".local/share/drelmftp";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// Returns the first regular file of two candidates, else the installed path unchanged. With
// programDir "/opt/d/bin" it tries "/opt/d/bin/help/index.html", then
// "/opt/d/share/doc/drelmftp/help/index.html".
std::string HelpFileFor(const std::filesystem::path& programDir, const std::string& installed) {
  for (const std::filesystem::path& file :
       {programDir / "help" / "index.html",
        programDir.parent_path() / "share" / "doc" / "drelmftp" / "help" / "index.html"}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return file.string();
  }
  return installed;
}

}  // namespace drelm::gui

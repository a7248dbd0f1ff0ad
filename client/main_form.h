#pragma once
// TMainForm: the logic of the client's main window. It owns the engine
// controller, the transfer queue with the lists that show it, the language
// loader and the three log files; it builds the
// window's named elements (tool bar, menus, panes, tabs, status bar), runs
// FormCreate and FormClose, keeps the session log, and answers the
// window-wide commands (options, about, help, language information, exit
// and the tray's "Shutdown"). The settings module reaches the window
// through TSettingsWindow. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookmarks/bookmark_manager_form.h"
#include "bookmarks/password_form.h"
#include "client/archive_member_list.h"
#include "client/certificate_form.h"
#include "client/certificate_trust.h"
#include "client/change_local_dir_form.h"
#include "client/change_remote_dir_form.h"
#include "client/dir_browser.h"
#include "client/dir_cache.h"
#include "client/drelm_display.h"
#include "client/event_sounds.h"
#include "client/ftp_search_form.h"
#include "client/list_keys.h"
#include "client/list_model.h"
#include "client/local_deleter.h"
#include "client/main_form_events.h"
#include "client/main_form_names.h"
#include "client/main_view.h"
#include "client/online_check_form.h"
#include "client/pane_model.h"
#include "client/queue_lists.h"
#include "client/queue_timer.h"
#include "client/recent_downloads.h"
#include "client/text_viewer.h"
#include "client/thread_display_view.h"
#include "client/transfer_queue.h"
#include "client/worker_panel_source.h"
#include "engine/drelm_control.h"
#include "forms/form.h"
#include "language/res_loader.h"
#include "platform/event_loop.h"
#include "platform/sound_player.h"
#include "platform/thread_check.h"
#include "services/dir_change_notify.h"
#include "services/logfile.h"
#include "settings/connect_form.h"
#include "settings/data_module.h"
#include "settings/options_form.h"
#include "settings/settings_window.h"

namespace drelm::client {

// The version the program reports in its language information.
inline constexpr const char* kProductWebPage = "https://drelmftp.example.org/";
inline constexpr const char* kTranslationInfoFormat =
    "DrelmFTP Localized Version\r\nLanguage: %s\r\nProgram Version: %d\r\nTranslation Version: "
    "%d\r\n\r\nTranslation "
    "by %s <%s> !";
inline constexpr const char* kOldLanguageFileWarning =
    "WARNING: Cannot use language file. Need a newer version !";
inline constexpr const char* kOldLanguageFileAdvice =
    "Checkout the DrelmFTP Web Page (see Help menu) for an updated translation file.";
inline constexpr std::size_t kMaxLogLines = 100;
// The most of the clipboard's text quick connect and the URL snatcher read.
inline constexpr std::size_t kQuickConnectClipboardMax = 1024;
inline constexpr std::size_t kSnatcherClipboardMax = 4096;
// Logged once when the URL Snatcher is switched on where the desktop lets a
// program read the clipboard only while it has the focus.
inline constexpr const char* kSnatcherFocusNote =
    "~ URL Snatcher: this desktop (Wayland) shows the clipboard to DrelmFTP only while one of its windows "
    "has the focus; the last URL copied meanwhile is caught when it gets the focus back";
// The caption of the window's plain message boxes.
inline constexpr const char* kApplicationTitle = "DrelmFTP";

// Log line colours, 0x00BBGGRR.
inline constexpr settings::TColor kLogRed = 0x000000FF;
inline constexpr settings::TColor kLogGreen = 0x00008000;
inline constexpr settings::TColor kLogMaroon = 0x00000080;
inline constexpr settings::TColor kLogBlue = 0x00FF0000;
inline constexpr settings::TColor kLogBlack = 0x00000000;
// The colour of a session log line, chosen by its first character.
settings::TColor LogLineColor(const std::string& text);

// The platform's button face: not an RGB value but a colour the view draws
// in its style's own button colour (the high byte marks it).
inline constexpr settings::TColor kButtonFaceColour = 0xFF00000F;
// The status bar panel that holds SpeedButton1.
inline constexpr int kSpeedButtonPanelWidth = 24;

// What the window is given by the program that makes it.
struct TMainFormHost {
  platform::TEventLoop* Loop = nullptr;
  // The per-user data folder with its trailing "/": every data file lives here.
  std::string ProgramDir;
  // The HTML help shipped with the program: its contents page.
  std::string HelpFile;
  TDesktop* Desktop = nullptr;
  // Pauses the closing sequence (150 ms); tests make it a no-op.
  std::function<void(std::int64_t ms)> Pause;
  // Makes the view of a password dialog.
  std::function<std::unique_ptr<forms::TFormView>(bookmarks::TPasswordForm&)> MakePasswordView;
  // Plays the event sounds; none given: the desktop's player program.
  platform::TSoundPlayer* Sounds = nullptr;
  // The desktop's list of recently used files; empty: downloads are not added.
  std::filesystem::path RecentFiles;
  // Makes the view of a small dialog of the file commands (permissions,
  // directory and server information); none given: they show nothing.
  std::function<std::unique_ptr<forms::TFormView>(forms::TForm&)> MakeDialogView;
  // Makes the window of a text viewer; none given: viewers stay unseen.
  std::function<std::unique_ptr<TTextViewerView>(TTextViewer&)> MakeTextViewerView;
  // Whether the web services (the FTP search, the version check) may be
  // reached from here; off, their commands do nothing and no check starts.
  bool WebServices = false;
  // How long the version check window stays after telling of no newer
  // release (milliseconds); tests make it short.
  std::int64_t OnlineCheckCloseDelayMs = 1000;
  // How long a command list waits for a busy main connection before it is
  // given up (milliseconds); tests make it short.
  std::int64_t CommandListWaitMs = 10000;
  // Make the windows of the FTP search and of the version check; none
  // given: they stay unseen.
  std::function<std::unique_ptr<TFTPSearchView>(TFTPSearchForm&)> MakeSearchView;
  std::function<std::unique_ptr<TOnlineCheckView>(TOnlineCheckForm&)> MakeOnlineCheckView;
  // Shows the bookmark manager modally; true when it closed with OK. None
  // given: "Bookmarks ..." does nothing.
  std::function<bool(bookmarks::TBookmarkForm&)> ShowBookmarkManager;
  // The clocks of the thread panel and the queue timer (milliseconds of a
  // steady clock; the date and time); none given: the system's.
  std::function<std::int64_t()> TickCount;
  engine::TClock Now;
  // The queue timer's dialog; none given: closed at once.
  TTimerDialog TimerDialog;
};

class TMainForm : public forms::TForm, public settings::TSettingsWindow {
 public:
  explicit TMainForm(TMainFormHost host);
  ~TMainForm() override;

  // ---- owned components ---------------------------------------------------------
  engine::TDrelmControl DrelmControl1;
  language::TResLoader Resloader1;
  services::TLogfile CmdLogfile;
  services::TLogfile DownloadLogfile;
  services::TLogfile UploadLogfile;
  // The transfer queue; the controller's queue events reach its handlers.
  TTransferQueue& Queue() { return queue_; }
  const TTransferQueue& Queue() const { return queue_; }

  // The view; also the message box of the whole program.
  void AttachMainView(TMainView* view);
  TMainView* MainView() const { return view_; }
  // Set by the program once they exist.
  settings::TOptionsForm* OptionsForm = nullptr;
  settings::TDataModule1* DataModule1 = nullptr;

  // ---- the window's life -----------------------------------------------------------
  void FormCreate();
  // The closing sequence; false when writing the queue file failed (the error
  // was shown and the window stays open).
  bool FormClose();
  // "E&xit", "Quit" and the close box: FormClose, then the application ends.
  void Exit1Click();
  // The tray's "Shutdown": the application ends at once; nothing is written.
  void Shutdown1Click();
  bool Closed() const { return closed_; }

  // ---- commands -------------------------------------------------------------------
  void Options1Click();
  void About1Click();
  void Showhints1Click();
  void AutoFormResizeClick();
  void OverviewClick();
  void KeywordSearchClick();
  void WebPage1Click();
  void Translation1Click();
  void Help1Click();
  // Opens a main connection from an ftp:// URL (quick connect, the command
  // line, the FTP search): "This is not a valid URL !" when it does not parse.
  void ConnectToURL(const std::string& url);
  // The queue file dialogs: "Save Queue ..." and "Load Queue ...".
  void SaveQueueClick();
  void LoadQueueClick();

  // ---- sessions (main_form_session.cpp) -------------------------------------------------
  // Set by the program once it exists.
  settings::TConnectForm* ConnectForm = nullptr;
  // The remote directory to change into after the next login.
  std::string StartRemoteDir;
  // "&Connect ...": the connect dialog, then a new session.
  void ConnectButtonClick();
  // Whether a new session may start; asks about the current one (ask), or
  // only when transfers of its server are queued.
  bool ConfirmCloseSession(bool ask);
  void DisconnectButtonClick();
  // Asks for a missing user name or password, shows the connecting state
  // and asks the controller to connect; false when refused or cancelled.
  bool StartSession();
  void ShowConnectingState();
  void ShowConnectedState();
  void ShowDisconnectedState();
  bool ConnectedShown() const { return connectedShown_; }

  // ---- certificates (main_form_certificates.cpp) -------------------------------------------
  // A worker that gave up its log-on because of the server's certificate:
  // the dialog asks the user (once the worker's event is over), and a
  // certificate the user trusts lets the main connection try again, or the
  // queue's workers of that account.
  void CertificateRefused(engine::TDrelm& worker, bool mainConnection);
  TCertificateTrust& CertificateTrust() { return certificateTrust_; }

  // ---- bookmarks (main_form_bookmarks.cpp) ---------------------------------------------
  // The bookmark manager over "BOOKMARK.DAT" in the data folder, made when
  // first asked for (after the connect dialog is set).
  bookmarks::TBookmarkForm& BookmarkForm();
  // "Bookmarks ...": the manager; OK connects with the chosen bookmark.
  void BookmarkClick();
  // "Add Bookmark ...": the main connection as a new bookmark.
  void AddBookmark1Click();
  // The manager's "Show Details", kept by the settings.
  bool BookmarkShowDetails() const override;
  void SetBookmarkShowDetails(bool on) override;
  // Opens a main connection with a bookmark's account; false when refused.
  bool ConnectToBookmark(const bookmarks::TBookmarkData& bookmark);

  // ---- browsing (main_form_browse.cpp, main_form_remote.cpp) -------------------------------
  TDirBrowser DirBrowser1;
  services::TDirChangeNotify DirChangeNotify1;
  TDirCache DirCache;
  TChangeRemoteDirForm ChangeRemoteDirForm;
  TChangeLocalDirForm ChangeLocalDirForm;
  TPaneModel& LocalPane() { return localPane_; }
  TPaneModel& RemotePane() { return remotePane_; }
  // A listing of the main connection's current directory, with progress.
  void RequestRemoteListing();
  // The listing progress in status panel 3 (DirListTimer, every 250 ms).
  void DirListTimerTimer();
  bool DirListTimerRunning() const { return dirListTimer_ != 0; }
  void RefreshButtonClick();
  void ChangeRemoteDirClick();
  // The local change-directory dialog; on OK the local pane changes to its path.
  void ChangeLocalDirClick();
  void CheckRemoteChange();
  void CheckLocalChange();
  void RefreshLocalList();
  void ShowLocalFreeSpace();
  // "Change Drive": the roots offered, and a choice among them.
  std::vector<std::string> DriveRoots() const { return TDirBrowser::DriveRoots(); }
  void ChangeDriveClick(const std::string& root);
  // The watcher reported a change: one re-read 500 ms after the first.
  void DirChangeNotify1Change();
  void DirUpdateTimerTimer();
  bool DirUpdateTimerRunning() const { return dirUpdateTimer_ != 0; }
  // "Enable or disable automatic local updates": on while the button is up.
  void SpeedButton1Click();
  // The "Sort Order" choices (0 to 3) and "Directories first" of a pane.
  void SortClick(settings::TPane pane, int code);
  void DirsFirstClick(settings::TPane pane);
  void SortPane(settings::TPane pane);
  // The panes' popup menus and the "&Local" and "&Remote" menus are opened:
  // their items follow the selection and the session.
  void LocalMenuPopup();
  void RemoteMenuPopup();
  void Local1Click();
  void Remote1Click();

  // ---- queueing transfers (main_form_queueing.cpp) -------------------------------------------
  // Queues the selected rows of a pane for the main connection's server:
  // from the remote pane downloads (folders as remote walks), from the local
  // pane uploads (folders as local walks). The rows are deselected; links,
  // "." and ".." are not queued.
  void QueueSelectedItems(settings::TPane source);
  // "Download selected files", "&Download Files", "Download Selected".
  void DownloadButtonClick();
  // "Upload Files" (tool bar, main menu, local context menu).
  void UploadButtonClick();
  // A drag from the other pane dropped on a pane (only with a main connection).
  void ListViewDrop(std::string_view target, std::string_view source);
  // Local files and folders from the desktop's file manager dropped on the
  // remote pane: uploads (folders as local walks) into its current folder.
  void RemoteListViewDropFiles(const std::vector<std::string>& paths);
  void QueueListKeyUp(TListKey key);
  // The queue's selected rows dropped onto row `targetRow` of the queue: moved
  // there in one batch, then nothing is selected. No row under the point, no move.
  void QueueListDragDrop(int targetRow);
  // "Clear Queue".
  void ToolButton18Click();
  // The failure list: "Clear List", "Resubmit Job" and the Delete key.
  void ToolButton5Click();
  void ToolButton7Click();
  void FailureListviewKeyUp(TListKey key);

  // ---- the Downloads tab (main_form_downloads.cpp) -----------------------------------------
  // "Clear List": the Downloads list and the archive members.
  void ToolButton2Click();
  // "Show Archive Details": the member list is shown while the button is down.
  void ShowArcButtonClick();
  // The selection of the Downloads list changed: with archive details shown,
  // the selected file's members fill "DetailsListview".
  void DownloadListViewChange();
  // "DetailsListview".
  TArchiveMemberList& ArchiveMembers() { return archiveMembers_; }

  // ---- layout (main_form_layout.cpp) ------------------------------------------------------
  // The status bar follows the tab area and the local pane.
  void SplitterMoved();
  void StatusBar1Resize();
  // With "Autosize Splitter" checked the two panes share their width evenly.
  void FormResize();
  // The header strips follow the focus; a click on a strip focuses its pane.
  void LocalListViewEnter();
  void LocalListViewExit();
  void RemoteListViewEnter();
  void RemoteListViewExit();
  void Panel6Click();
  void Panel7Click();
  // A double click on the remote strip opens the change-directory dialog
  // while "Change Dir" is enabled.
  void Panel7DblClick();

  // ---- file commands (main_form_file_commands.cpp, main_form_file_menus.cpp) ---------------
  // "Are you sure you want to delete the selected files ?": true on OK.
  bool ConfirmDelete();
  // The selected local rows to the trash ("UseRecycleBin") or removed.
  void DeleteLocalFiles();
  // The selected remote rows: "DELE name;" / "RMD name;" as one command list.
  void DeleteRemoteFiles();
  // A queued tree deletion of the one selected remote directory.
  void RecursiveDelete1Click();
  // Renames: local by prompt, local and remote in place, remote by prompt.
  void Rename1Click();
  bool ListCanEdit(std::string_view list, int row) const;
  // The edited caption of a row; false when the caption goes back.
  bool ListEdited(std::string_view list, int row, const std::string& text);
  void Rename2Click();
  void NewDirectory1Click();
  void CreateRemoteDirClick();
  void SetAttributes1Click();
  void SendCommand1Click();
  bool CustomCommandPending() const { return customCommandPending_; }
  void CompareButtonClick();
  void ShowDirInfo(settings::TPane pane);
  void DirInfoButtonClick();
  void InfoButtonClick();
  void GetTarDirectoryClick();
  void GetAsFile1Click();
  // Handing local files to other programs.
  void Open1Click();
  void OpeninNotepad1Click();
  void OpeninExplorer1Click();
  void OpenCurrentinExplorer1Click();
  void CommandPromptHere1Click();
  void TelnettoHost1Click();
  TLocalDeleter& LocalDeleter() { return localDeleter_; }

  // ---- the text viewer (main_form_viewers.cpp) -------------------------------------------
  // A local file in a new viewer; nothing when it cannot be read.
  void ViewLocalFile(const std::string& path);
  // "View File" of the local pane and of the remote pane and tool bar.
  void ViewFile1Click();
  void ViewFile2Click();
  // The log files of "&Tools": tag -1 commands, -2 downloads, -3 uploads.
  void ShowLogfile(int tag);
  // The open viewers, oldest first.
  const std::vector<std::unique_ptr<TTextViewer>>& Viewers() const { return viewers_; }
  // The viewer the remote file streams into; nullptr when none.
  TTextViewer* ViewFileWindow() const { return viewFileWindow_; }

  // ---- report lists (forwarded by the view) ----------------------------------------
  // The model behind a report list element; nullptr for a list without rows.
  TListModel* ListModel(std::string_view list) const;
  // The logic's parts register the models they keep (before a view attaches).
  void RegisterListModel(std::string list, TListModel* model);
  // The user's input on a list, after the view has reported the selection
  // to the list's model.
  void ListClick(std::string_view list);
  // The user changed the selection or the focused row of the list.
  void ListSelectionChange(std::string_view list);
  void ListDoubleClick(std::string_view list);
  void ListKeyUp(std::string_view list, TListKey key, bool shift);
  // A click on a column header (0 is the caption column).
  void ListColumnClick(std::string_view list, int column);
  // A drop on the list `target`: the selected rows of the list `source` (a
  // drag between the panes; `localPaths` empty), or local files from the
  // desktop's file manager (`source` empty; absolute paths, already checked
  // to hold no NUL, CR or LF).
  // `targetRow` is the row under the point of the drop (-1 for none).
  void ListDrop(std::string_view target, std::string_view source, const std::vector<std::string>& localPaths,
                int targetRow = -1);

  // ---- the Threads tab and the queue timer (main_form_threads.cpp) ---------------------------
  TDrelmDisplay DrelmDisplay1;
  void AttachThreadDisplayView(TThreadDisplayView* view) { threadDisplayView_ = view; }
  // The speed line, the tray hint and the display. A refresh from the timer
  // is skipped while the last one is younger than the timer's interval
  // (shorter while a transfer runs); one from the controller never is.
  void DrelmRefreshDisplay(bool fromTimer);
  // Every kDisplayTimerMs: the queue timer's moment, then the refresh.
  void DisplayTimerTimer();
  bool DisplayTimerRunning() const { return displayTimer_ != 0; }
  // A right-button release on the display: true when a worker lies under
  // the point, which the thread menu then acts on.
  bool DrelmDisplay1MouseUp(int x, int y);
  engine::TDrelm* ThreadMenuWorker() const { return threadMenuWorker_; }
  void ThreadPopupMenuPopup();
  void CancelThread1Click();
  void SpeedLimitClick(std::int32_t bytesPerSecond);
  void Custom1Click();
  void SpeedLimitAllClick(std::int32_t bytesPerSecond);
  void Custom2Click();
  void Dropmainthread1Click();
  void Reusethread1Click();
  void Reusewhenfinished1Click();
  void DisableIdleTimeout1Click();
  // "Use main thread for transfers but return when finished".
  void ToolButton13Click();
  // "Set Queue Timer".
  void TimerButtonClick();
  // The timer dialog's texts after the language section "TimerForm".
  TTimerTexts TimerTexts();
  const TQueueTimer& QueueTimer() const { return queueTimer_; }
  // Leaving the Threads tab switches the display's layout off, leaving any
  // other tab switches it on.
  void PageControl1Changing(std::string_view leavingPage);

  // ---- URLs and the tray (main_form_quick_connect.cpp, main_form_tray.cpp) -------------------
  // "Quick Connect": a typed host or ftp:// URL (a copied ftp:// URL offered)
  // opens a main connection; http:// URLs are refused.
  void URLButtonClick();
  // A download of the file an ftp:// or http:// URL names, queued without a
  // main connection; false when the text is no such URL.
  bool QueueURLDownload(const std::string& url);
  // "Download file...": a typed URL queued, or "This does not look like a URL!".
  void DownloadFileButtonClick();
  // Both "URL Snatcher" items: the snatcher switched over.
  void URLSnatcher1Click();
  // The view saw the clipboard change: while the snatcher is on, a new text
  // that is a file's URL is queued for download.
  void ClipboardChanged();
  const std::string& LastClipboardText() const { return lastClipboardText_; }
  // The tray: "Open", "Set Password", the caption bar's tray button and a
  // double click on the tray icon (which asks for the password while locked).
  void Open2Click();
  void Lock1Click();
  void GradientCaption1CustomClick();
  void TrayIcon1DblClick();
  // The tray's menu opens only while the program is not locked.
  bool TrayMenuAllowed() const { return !Locked(); }

  // ---- shared by the window's parts --------------------------------------------------
  using forms::TForm::EnableByTag;
  int ShowMessageBox(const std::string& text, language::TMessageKind kind, forms::TButtonSet buttons);
  void ShowError(const std::string& text);
  void AddLogLine(const std::string& text) override;
  std::string Message(language::TMessageId id) const {
    return Resloader1.Message(language::MessageIndex(id));
  }
  bookmarks::TPasswordPrompts& PasswordPrompts() { return passwordPrompts_; }
  bool QueueProcessingOn() const { return !Element(main_names::kQueueProcessingButton).Down; }
  // StopProcessButton up (on) or down (off), and the queue with it.
  void SetQueueProcessing(bool on);
  // LoadQueueFile into the queue; a version 4100 file's servers take the
  // controller's proxy mode (the setting "ProxyMode").
  int LoadQueueFile(const std::string& fileName);
  void SaveQueueFile(const std::string& fileName);
  const std::vector<std::string>& LogLines() const { return logLines_; }
  // Plays the sound when its setting is on: its wave file, or the view's
  // beep when the file is missing or cannot be played.
  void PlayEventSound(TEventSound sound);
  // "DownloadListView": the completed downloads.
  TDownloadList& Downloads() { return events_.Downloads(); }
  settings::TColor PaneHeaderColour() const { return paneHeaderColour_; }
  // The program's lock ("Set Password"): while a password is set, the
  // window goes back to the tray after the boxes it had to show.
  void SetLockPassword(const std::string& password) { lockPassword_ = password; }
  bool Locked() const { return !lockPassword_.empty(); }

  // ---- TSettingsWindow ------------------------------------------------------------------
  std::string ProgramDir() const override { return host_.ProgramDir; }
  bool ShowHints() const override { return showHints_; }
  void SetShowHints(bool on) override;
  int ThreadSpinner() const override { return Value(main_names::kThreadCountSpinner); }
  void SetThreadSpinner(int position) override;
  int AttemptsSpinner() const override { return Value(main_names::kAttemptsSpinner); }
  void SetAttemptsSpinner(int position) override;
  bool ArchiveDetailsVisible() const override;
  void SetArchiveDetailsVisible(bool visible) override;
  void SetRecycleBin(bool on) override { recycleBin_ = on; }
  bool RecycleBin() const { return recycleBin_; }
  void SetRemoveFailedJobs(bool on) override { queue_.RemoveFailedJobs = on; }
  void SetASCIIFiles(const std::string& extensions) override { queue_.Switches.ASCIIFiles = extensions; }
  void SetLogActive(settings::TLogKind log, bool active) override;
  void SetAutoSizeChecked(bool checked) override;
  int SortKey(settings::TPane pane) const override { return sortKeys_[pane == settings::TPane::Remote]; }
  // A pane already shown takes a stored order at once.
  void SetSortKey(settings::TPane pane, int key) override { SortClick(pane, key); }
  bool DirectoriesFirst(settings::TPane pane) const override {
    return dirsFirst_[pane == settings::TPane::Remote];
  }
  void SetDirectoriesFirst(settings::TPane pane, bool first) override;
  int ColumnWidth(settings::TPane pane, int column) const override;
  void SetColumnWidth(settings::TPane pane, int column, int width) override;
  settings::TWindowSize WindowSize() const override;
  void MaximizeWindow() override;
  void SetWindowSize(int width, int height) override;
  void SetMainFont(const settings::TFontChoice& font) override;
  settings::TCaptionColors CaptionColors() const override { return captionColors_; }
  void SetCaptionColor(int index, settings::TColor color) override;
  std::string LocalDir() const override { return DirBrowser1.Directory(); }
  void ChangeLocalDir(const std::string& folder) override;
  bool URLSnatcherOn() const override { return urlSnatcher_; }
  void SetURLSnatcher(bool on) override;
  int Splitter(int index) const override;
  bool ApplySplitter(int index, int value) override;
  bool StartAutomaticUpdateCheck() override;

  // ---- the web services (main_form_online.cpp) --------------------------------------
  // "FTPSearch": a search window with the proxy of the settings.
  void FTPSearch1Click();
  // "FTPSearch this file": a search for the selected row's name, at once.
  void FTPSearchThisFileClick(settings::TPane pane);
  // "Check for update": the check window, shown.
  void Checkforupdate1Click();
  const std::vector<std::unique_ptr<TFTPSearchForm>>& SearchForms() const { return searchForms_; }
  TOnlineCheckForm* OnlineCheck() const { return onlineCheck_.get(); }

 private:
  // The window's thread: the logic and every handler run there.
  platform::TThreadAffinity thread_;
  void BuildElements();
  void BuildMenus();
  void WireCommands();
  void WireLayout();
  void LayOutStatusBar();
  void ApplyLanguage();
  // Status panel 2: the local folder and its free space.
  void ShowLocalStatus();
  void WireBrowsing();
  void BuildPaneMenus();
  void WirePaneMenus();
  void CheckSortItem(settings::TPane pane);
  void WireSessionEvents();
  // Adds the queue's and the failure list's buttons and binds the queueing commands.
  void WireQueueing();
  // Adds the Downloads tab's buttons, registers the member list and binds
  // the archive viewer's member report.
  void WireDownloads();
  void ArchiveViewer1FileInfo(const services::TFileInfo& info);
  // False (with a log line) for a local path that is neither a regular file
  // nor a folder.
  bool UploadableFile(const std::string& path);
  void StopListingProgress();
  void FillFileList(settings::TPane pane);
  void LocalListViewDblClick();
  void RemoteListViewDblClick();
  void LocalListViewKeyUp(TListKey key);
  void RemoteListViewKeyUp(TListKey key);
  void DirBrowser1ChangeDir();
  void EnableByTag(int mask, bool value);
  // The controller's events for the main connection.
  void DrelmLogin(engine::TDrelm& sender);
  void DrelmControl1Disconnect(engine::TDrelm& sender);
  void DrelmControl1DirList(engine::TDrelm& sender);
  void DrelmControl1ChangeDir(engine::TDrelm& sender);
  void DrelmControl1NoChangeDir(engine::TDrelm& sender);
  void DrelmControl1NoDirList(engine::TDrelm& sender);
  void ShowThreadLimit();
  void ShowAttemptLimit();
  // File commands.
  void BuildFileMenus();
  void WireFileCommands();
  void BuildOnlineMenus();
  void WireOnlineCommands();
  void OnlineMenusPopup(settings::TPane pane);
  TFTPSearchForm& OpenSearchForm(bool withProxy);
  void OpenOnlineCheck(bool autoMode);
  std::string SettingText(const char* key, const std::string& fallback) const;
  void FileMenusPopup(settings::TPane pane);
  bool FilePaneKeyUp(settings::TPane pane, TListKey key, bool shift);
  void SubmitCommandList(const std::string& text, const std::vector<std::string>& refused,
                         bool typed = false);
  // Gives the waiting command list to the main connection if it is free
  // now; a list whose connection has ended is dropped.
  void OfferWaitingCommandList();
  // The waiting list's time is up: it is not sent.
  void GiveUpWaitingCommandList();
  void DrelmControl1CustomComplete(engine::TDrelm& sender);
  void DrelmControl1RecDelete(engine::TDrelm& sender);
  void DrelmControl1RecDeleteFailed(engine::TDrelm& sender);
  void LocalDeleteDone(const std::vector<std::string>& paths, bool trash, bool ok);
  int ShowDialog(forms::TForm& form);
  // The text viewers.
  TTextViewer& OpenViewer(const std::string& caption);
  void DrelmControl1ViewFile(engine::TDrelm& sender);
  void ViewerClosed(TTextViewer* viewer);
  void BuildThreadMenu();
  void WireThreadPanel();
  void StartDisplayTimer();
  void StopDisplayTimer();
  std::int64_t Ticks() const;
  engine::TDateTime CurrentMoment() const;
  // The thread menu's worker when the controller still lists it.
  engine::TDrelm* MenuWorkerIfAlive() const;
  std::optional<std::int32_t> AskSpeedLimit(language::TMessageId caption, language::TMessageId invalid);

  TMainFormHost host_;
  // Certificates trusted for this run and for good ("trusted-certificates"
  // in the data folder).
  TCertificateTrust certificateTrust_{host_.ProgramDir.empty()
                                          ? std::filesystem::path()
                                          : std::filesystem::path(host_.ProgramDir) / "trusted-certificates"};
  struct TPendingCertificate {
    TCertificateQuestion Question;
    bool MainConnection = false;
    const engine::TDrelm* Worker = nullptr;  // only compared, never followed
    std::string StartRemoteDir;
  };
  std::vector<TPendingCertificate> pendingCertificates_;
  bool askingCertificate_ = false;
  // Held while the window lives: a posted question finds it gone otherwise.
  std::shared_ptr<bool> certificateToken_ = std::make_shared<bool>(true);
  // Host and port of certificates refused for the queue's workers this run:
  // their next refusals ask no more.
  std::vector<std::string> certificatesDeclined_;
  void AskAboutCertificates();
  void AnswerCertificate(const TPendingCertificate& pending);
  // After the controller and the message table it refers to; it goes before
  // them.
  TTransferQueue queue_{DrelmControl1, Resloader1.StrRes};
  TQueueLists queueLists_{*this, queue_};
  TMainView* view_ = nullptr;
  std::map<std::string, TListModel*, std::less<>> listModels_;
  bookmarks::TPasswordPrompts passwordPrompts_;
  std::unique_ptr<bookmarks::TBookmarkForm> bookmarkForm_;
  bool bookmarkShowDetails_ = false;  // until the manager is made
  void WireBookmarks();
  std::vector<std::string> logLines_;
  bool showHints_ = true;
  bool recycleBin_ = false;
  int sortKeys_[2] = {0, 0};
  bool dirsFirst_[2] = {true, true};
  int columnWidths_[2][3] = {{120, 60, 90}, {120, 60, 90}};
  settings::TCaptionColors captionColors_ = settings::kDefaultCaptionColors;
  settings::TColor paneHeaderColour_ = settings::kDefaultCaptionColors.First;
  TPaneModel localPane_{false};
  TPaneModel remotePane_{true};
  platform::TLoopId dirListTimer_ = 0;
  int dirListTag_ = 1;
  platform::TLoopId dirUpdateTimer_ = 0;
  platform::TLoopId watcherWatch_ = 0;
  bool remoteFocused_ = false;
  std::vector<std::string> driveRoots_;  // the bytes of the roots "Change Drive" shows
  bool destroying_ = false;
  bool urlSnatcher_ = false;
  std::string lockPassword_;
  std::string lastClipboardText_;
  bool clipboardFocusNoted_ = false;
  void WireQuickConnect();
  void WireTray();
  void GoToTray();
  void ComeBack();
  bool customCommandPending_ = false;
  TLocalDeleter localDeleter_{host_.Loop};
  std::vector<std::unique_ptr<TTextViewer>> viewers_;
  std::vector<std::unique_ptr<TFTPSearchForm>> searchForms_;
  std::unique_ptr<TOnlineCheckForm> onlineCheck_;
  TTextViewer* viewFileWindow_ = nullptr;
  // A command list waiting for the main connection to finish its job, with
  // whether it was typed, and the timer that ends the wait. The list is
  // offered again each time the main connection reports a change of state.
  std::string waitingCommandList_;
  bool waitingListTyped_ = false;
  platform::TLoopId commandListTimer_ = 0;
  std::string serverSystemType_;  // the main connection's, at its log-on
  bool serverRestSupported_ = false;
  bool collectArchiveMembers_ = false;
  TArchiveMemberList archiveMembers_;
  bool connectedShown_ = false;
  TQueueTimer queueTimer_;
  std::int64_t lastDisplayRefresh_ = 0;
  TWorkerPanelSource threadPanelSource_{DrelmControl1};
  TThreadDisplayView* threadDisplayView_ = nullptr;
  engine::TDrelm* threadMenuWorker_ = nullptr;
  platform::TLoopId displayTimer_ = 0;
  bool closed_ = false;
  std::unique_ptr<platform::TSoundPlayer> ownSounds_;
  platform::TSoundPlayer* sounds_ = nullptr;
  TRecentDownloads recentDownloads_{host_.Loop, host_.RecentFiles};
  // After the queue, whose handlers it wraps.
  friend class TMainFormEvents;
  TMainFormEvents events_{*this};
};

}  // namespace drelm::client

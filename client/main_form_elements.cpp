// The named elements of the main window: tool bar, menus, panes, tabs and
// status bar, with their captions, tags, hints and shortcuts, and how they
// look: the buttons that stay down, the separators, the icons.
#include "client/main_form.h"
#include "forms/menu_entries.h"

namespace drelm::client {

using forms::AddMenuItems;
using forms::TElement;
using forms::TElementIcon;
using forms::TElementKind;
using forms::TMenuEntry;

namespace {

// One row per main tool bar button. Toggle lets a button stay down, and SeparatorAfter puts a
// separator after it.
struct TToolButtonEntry {
  const char* Name;
  const char* Caption;
  const char* Hint;
  int Tag;
  TElementIcon Icon;
  bool Toggle;
  bool SeparatorAfter;
};

// Buttons are added to the tool bar in this order. Separators follow Upload, Resume, Refresh and
// Timer, and only Resume and the three transfer type buttons toggle. Tag values are copied
// unchanged onto each button.
constexpr TToolButtonEntry kToolButtons[] = {
    {main_names::kConnectButton, "Connect", "Normal Connect", 16, TElementIcon::Connect, false, false},
    {main_names::kQuickConnectButton, "Quick", "Quick Connect", 16, TElementIcon::QuickConnect, false, false},
    {main_names::kBookmarksButton, "Bookmarks", "Shows Bookmarks", 16, TElementIcon::Bookmarks, false, false},
    {main_names::kAbortButton, "Abort", "Abort login process", 8, TElementIcon::Abort, false, false},
    {main_names::kDisconnectButton, "Disconnect", "Disconnect from remote host", 2, TElementIcon::Disconnect,
     false, false},
    {main_names::kDownloadUrlButton, "Get URL", "Download a file by its URL", 0, TElementIcon::DownloadUrl,
     false, false},
    {main_names::kViewFileButton, "View", "View the selected file", 0, TElementIcon::ViewFile, false, false},
    {main_names::kDownloadButton, "Download", "Download selected files", 0, TElementIcon::Download, false,
     false},
    {main_names::kUploadButton, "Upload", "Upload selected files", 0, TElementIcon::Upload, false, true},
    {main_names::kTarDirectoryButton, "Get TAR", "Get TARed Directory", 4, TElementIcon::TarDirectory, false,
     false},
    {main_names::kResumeButton, "Resume", "Enable / Disable Resuming", 0, TElementIcon::Resume, true, true},
    {main_names::kBinaryTypeButton, "Binary", "Binary transfers", 0, TElementIcon::BinaryType, true, false},
    {main_names::kAsciiTypeButton, "ASCII", "ASCII transfers", 0, TElementIcon::AsciiType, true, false},
    {main_names::kAutoTypeButton, "Auto", "Transfer type by file extension", 0, TElementIcon::AutoType, true,
     false},
    {main_names::kRefreshButton, "Refresh", "Refresh directory", 0, TElementIcon::Refresh, false, true},
    {main_names::kChangeDirButton, "Change Dir", "Change remote directory", 4, TElementIcon::ChangeDirectory,
     false, false},
    {main_names::kCompareButton, "Compare", "Compare directories", 4, TElementIcon::Compare, false, false},
    {main_names::kDirInfoButton, "Dir Info", "Directory information", 0, TElementIcon::DirectoryInfo, false,
     false},
    {main_names::kServerInfoButton, "Server Info", "Server information", 4, TElementIcon::ServerInfo, false,
     false},
    {main_names::kTimerButton, "Timer", "Queue timer", 0, TElementIcon::Timer, false, true},
    {main_names::kQuitButton, "Quit", "Quit", 0, TElementIcon::Quit, false, false},
};

// Each menu entry gives a name, a caption and, optionally, a shortcut, a tag, child entries and a
// flag. An entry with the caption "-" is a separator. Nesting in the list is nesting in the menu,
// as with Log files under Tools.
std::vector<TMenuEntry> MainMenuEntries() {
  return {
      {main_names::kFileMenu,
       "&File",
       "",
       0,
       {{main_names::kConnectItem, "&Connect ...", "Ctrl+F"},
        {main_names::kQuickConnectItem, "Quick Connect", "Ctrl+Q"},
        {main_names::kBookmarksItem, "Bookmarks ...", "Ctrl+B"},
        {main_names::kDisconnectItem, "Disconnect", "Ctrl+X", 2},
        {main_names::kOptionsItem, "&Options ..."},
        {main_names::kFileSeparator1, "-"},
        {main_names::kLoadQueueItem, "Load Queue ..."},
        {main_names::kSaveQueueItem, "Save Queue ..."},
        {main_names::kFileSeparator2, "-"},
        {main_names::kExitItem, "E&xit"}}},
      {main_names::kLocalMenu,
       "&Local",
       "",
       0,
       {{main_names::kUploadFilesItem, "Upload Files", "Ctrl+PgUp", 4},
        {main_names::kLocalChangeDirItem, "Change Directory ...", "Ctrl+S"},
        {main_names::kLocalCreateDirItem, "Create Directory ..."},
        {main_names::kLocalDeleteFilesItem, "Delete Files"},
        {main_names::kLocalSeparator, "-"},
        {main_names::kOpenExplorerItem, "Open Explorer", "Ctrl+E"},
        {main_names::kLocalDirInfoItem, "Directory Information", "Ctrl+I"},
        {main_names::kLocalCompareItem, "Compare Directories"}}},
      {main_names::kRemoteMenu,
       "&Remote",
       "",
       0,
       {{main_names::kDownloadFilesItem, "&Download Files", "Ctrl+PgDown", 4},
        {main_names::kRemoteDeleteFilesItem, "Delete Files", "", 4},
        {main_names::kViewFileItem, "View File", "Ctrl+V", 4},
        {main_names::kRenameFileItem, "Rename File ...", "", 4},
        {main_names::kRemoteChangeDirItem, "Change Directory", "Ctrl+D", 4},
        {main_names::kRemoteCreateDirItem, "Create Directory ...", "", 4},
        {main_names::kTarDirectoryItem, "Get TARed Directory", "", 4},
        {main_names::kRemoteSeparator, "-"},
        {main_names::kAddBookmarkItem, "Add Bookmark ...", "", 4},
        // Ctrl+I belongs to the "&Local" item: one key on two items of a
        // menu bar would start neither.
        {main_names::kRemoteDirInfoItem, "Directory Information", "", 4},
        {main_names::kCustomCommandItem, "Custom Command ...", "", 4},
        {main_names::kRemoteCompareItem, "Compare directories", "", 4}}},
      {main_names::kToolsMenu,
       "&Tools",
       "",
       0,
       {{main_names::kUrlSnatcherItem, "URL Snatcher", "", 0, {}, true},
        {main_names::kFtpSearchItem, "FTPSearch"},
        {main_names::kTelnetItem, "Telnet to Host"},
        {main_names::kToolsSeparator1, "-"},
        {main_names::kLogFilesMenu,
         "Log files",
         "",
         0,
         {{main_names::kCommandLogItem, "Command Logfile", "", -1},
          {main_names::kDownloadLogItem, "Download Logfile", "", -2},
          {main_names::kUploadLogItem, "Upload Logfile", "", -3}}},
        {main_names::kToolsSeparator2, "-"},
        {main_names::kCheckForUpdateItem, "Check for update"}}},
      {main_names::kHelpMenu,
       "&Help",
       "",
       0,
       {{main_names::kOverviewItem, "Overview"},
        {main_names::kKeywordSearchItem, "Search"},
        {main_names::kWebPageItem, "DrelmFTP Web Page"},
        {main_names::kLanguageInfoItem, "Language Information"},
        {main_names::kHelpSeparator1, "-"},
        {main_names::kAutosizeSplitterItem, "Autosize Splitter", "", 0, {}, true},
        {main_names::kShowHintsItem, "Show Hints", "", 0, {}, true},
        {main_names::kHelpSeparator2, "-"},
        {main_names::kAboutItem, "&About..."}}},
  };
}

// The tray icon's popup menu, in display order.
std::vector<TMenuEntry> TrayMenuEntries() {
  return {{main_names::kTrayOpenItem, "Open"},
          {main_names::kTraySetPasswordItem, "Set Password"},
          {main_names::kTrayUrlSnatcherItem, "URL Snatcher", "", 0, {}, true},
          {main_names::kTraySeparator, "-"},
          {main_names::kTrayShutdownItem, "Shutdown"}};
}

// The column headers go into Items. multiSelect defaults to false. The element is returned so the
// caller can set more on it, as is done for the remote list.
TElement& AddList(forms::TForm& form, const char* name, const char* owner, std::vector<std::string> columns,
                  bool multiSelect = false) {
  TElement& list = form.Add(name, TElementKind::ListView, owner);
  list.Items = std::move(columns);
  list.MultiSelect = multiSelect;
  return list;
}

}  // namespace

// Elements are added top-down, each one after the element it names as its owner. The menus are
// built at the end.
void TMainForm::BuildElements() {
  Add(settings::kCaptionBarElement, TElementKind::Other, "", "...::: DrelmFTP :::...   ");
  Add(main_names::kMainToolBar, TElementKind::ToolBar, "");
  for (const TToolButtonEntry& entry : kToolButtons) {
    TElement& button = Add(entry.Name, TElementKind::ToolButton, main_names::kMainToolBar, entry.Caption);
    button.Hint = entry.Hint;
    button.Tag = entry.Tag;
    button.Icon = entry.Icon;
    button.Toggle = entry.Toggle;
    button.SeparatorAfter = entry.SeparatorAfter;
  }
  // The Auto transfer type starts down, while Binary and ASCII start up.
  Mutable(main_names::kAutoTypeButton).Down = true;

  TElement& pages = Add(main_names::kTabs, TElementKind::PageControl, "");
  // These four captions match the four tab sheets added below.
  pages.Items = {"Queue", "Threads", "Downloads", "Failures"};
  Add(main_names::kQueuePage, TElementKind::TabSheet, main_names::kTabs, "Queue");
  Add(main_names::kThreadsPage, TElementKind::TabSheet, main_names::kTabs, "Threads");
  Add(main_names::kDownloadsPage, TElementKind::TabSheet, main_names::kTabs, "Downloads");
  Add(main_names::kFailuresPage, TElementKind::TabSheet, main_names::kTabs, "Failures");

  Add(main_names::kQueueToolBar, TElementKind::ToolBar, main_names::kQueuePage);
  TElement& processing =
      Add(main_names::kQueueProcessingButton, TElementKind::ToolButton, main_names::kQueueToolBar, "Process");
  processing.Hint = "Enable Queue Processing";
  processing.Icon = TElementIcon::PauseQueue;
  // The processing button toggles but starts up.
  processing.Toggle = true;
  TElement& save =
      Add(main_names::kSaveQueueButton, TElementKind::ToolButton, main_names::kQueueToolBar, "Save");
  save.Hint = "Save Queue";
  save.Icon = TElementIcon::SaveQueue;
  TElement& load =
      Add(main_names::kLoadQueueButton, TElementKind::ToolButton, main_names::kQueueToolBar, "Load");
  load.Hint = "Load Queue";
  load.Icon = TElementIcon::LoadQueue;
  AddList(*this, main_names::kQueueList, main_names::kQueuePage, {"Host", "Filename", "Filesize", "Attempt"},
          true);

  Add(main_names::kThreadDisplay, TElementKind::Other, main_names::kThreadsPage);
  Add(main_names::kSpeedLabel, TElementKind::Label, main_names::kThreadsPage, "");
  Add(main_names::kThreadCountLabel, TElementKind::Label, main_names::kThreadsPage, "Max. Threads:");
  // The thread count edit is read-only, so the count is set through the spinner, which is limited
  // to kMinThreads to kMaxThreads and starts at kDefaultThreads.
  Add(main_names::kThreadCountEdit, TElementKind::Edit, main_names::kThreadsPage).ReadOnly = true;
  TElement& threads = Add(main_names::kThreadCountSpinner, TElementKind::Spinner, main_names::kThreadsPage);
  threads.Min = kMinThreads;
  threads.Max = kMaxThreads;
  threads.Value = kDefaultThreads;

  AddList(*this, main_names::kDownloadList, main_names::kDownloadsPage,
          {"Filename", "Status", "Type", "Size"});
  // The archive member list sits on the Downloads page next to the download list and shows the
  // members of the selected archive.
  AddList(*this, main_names::kArchiveDetailsList, main_names::kDownloadsPage, {"Filename", "Size"});
  Add(main_names::kAttemptsLabel, TElementKind::Label, main_names::kDownloadsPage, "Attempts:");
  Add(main_names::kAttemptsEdit, TElementKind::Edit, main_names::kDownloadsPage).ReadOnly = true;
  TElement& attempts = Add(main_names::kAttemptsSpinner, TElementKind::Spinner, main_names::kDownloadsPage);
  // Attempts are limited to kMinAttempts to kMaxAttempts and start at kDefaultAttempts.
  attempts.Min = kMinAttempts;
  attempts.Max = kMaxAttempts;
  attempts.Value = kDefaultAttempts;

  AddList(*this, main_names::kFailureList, main_names::kFailuresPage,
          {"Server", "Filename", "Filesize", "Error Msg"}, true);

  Add(main_names::kLocalHeader, TElementKind::Panel, "", "Local");
  AddList(*this, main_names::kLocalList, "", {"Filename", "Size", "Date"}, true);
  Add(main_names::kRemoteHeader, TElementKind::Panel, "", "Remote");
  // The remote list starts disabled, while the local list is enabled from the start.
  AddList(*this, main_names::kRemoteList, "", {"Filename", "Size", "Date", "Flags"}, true).Enabled = false;
  Add(main_names::kLogBox, TElementKind::Other, "");
  TElement& status = Add(main_names::kStatusBar, TElementKind::StatusBar, "");
  // The status bar has four panels. Panel 2 holds the local directory and free space written by
  // ShowLocalFreeSpace.
  status.Items = {"", "", "", ""};
  // The automatic updates toggle sits in the status bar and starts up, so local change
  // notifications start enabled when it is clicked for the first time.
  TElement& localUpdates =
      Add(main_names::kLocalUpdatesButton, TElementKind::SpeedButton, main_names::kStatusBar, "");
  localUpdates.Hint = "Automatic local updates";
  localUpdates.Icon = TElementIcon::LocalUpdates;
  localUpdates.Toggle = true;
  Add(main_names::kTrayIcon, TElementKind::Other, "").Hint = "DrelmFTP";
  BuildMenus();
}

void TMainForm::BuildMenus() {
  Add(main_names::kMainMenu, TElementKind::MainMenu, "");
  AddMenuItems(*this, MainMenuEntries(), main_names::kMainMenu);
  // Show Hints starts checked.
  Mutable(main_names::kShowHintsItem).Checked = true;
  Add(main_names::kTrayMenu, TElementKind::PopupMenu, "");
  AddMenuItems(*this, TrayMenuEntries(), main_names::kTrayMenu);
  // Filled by the browsing and thread panel commands.
  Add(main_names::kThreadMenu, TElementKind::PopupMenu, "");
  Add(main_names::kLocalPopupMenu, TElementKind::PopupMenu, "");
  Add(main_names::kRemotePopupMenu, TElementKind::PopupMenu, "");
  // Called after the pane popup menus exist, since it fills them.
  BuildPaneMenus();
}

}  // namespace drelm::client

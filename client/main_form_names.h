/*
 * Gives each element of the main window a C++ constant that holds its fixed component name,
 * grouped by where the element sits: the window frame, the main tool bar, the four tab pages, the
 * file panes with the status bar, the main menu by submenu, and the popup menus. The window logic
 * passes these strings to calls such as OnClick, SetEnabled, Focus and the view's width queries,
 * so one constant ties a handler or a layout rule to its element. Several constants from different
 * groups can lead to one command, as the compare button and the compare items of both menus do.
 */
#pragma once
// The component names of the main window's elements, one C++ name each. The
// strings are the names the language file and EnableByTag address, so they
// never change; the C++ names say what the element is. The window logic, the
// Qt window and the tests all use these. Plain constants; any thread.
namespace drelm::client::main_names {

// ---- the window and its frame ----------------------------------------------------
// The gradient strip above the panes is settings::kCaptionBarElement, the
// caption bar that every window with one shares.
inline constexpr const char* kForm = "Mainform";  // the window itself
inline constexpr const char* kTrayIcon = "TrayIcon1";
inline constexpr const char* kLogBox = "LogBox";  // the session log under the panes

// ---- the main tool bar -------------------------------------------------------------
inline constexpr const char* kMainToolBar = "ToolBar1";
inline constexpr const char* kConnectButton = "ConnectButton";
inline constexpr const char* kQuickConnectButton = "URLButton";
inline constexpr const char* kBookmarksButton = "BookmarkButton";
inline constexpr const char* kAbortButton = "AbortButton";
inline constexpr const char* kDisconnectButton = "DisconnectButton";
inline constexpr const char* kDownloadUrlButton = "DownloadFileButton";
// Shares ViewFile2Click with the Remote menu's View File item and the remote popup's View File
// item.
inline constexpr const char* kViewFileButton = "ViewFileButton";
inline constexpr const char* kDownloadButton = "DownloadButton";
inline constexpr const char* kUploadButton = "UploadButton";
// Shares GetTarDirectoryClick with the Remote menu's TAR item and the remote popup's TAR item.
inline constexpr const char* kTarDirectoryButton = "GetTarDirectory";
inline constexpr const char* kResumeButton = "ToolButton10";  // resuming on or off
inline constexpr const char* kBinaryTypeButton = "BinaryTypeButton";
inline constexpr const char* kAsciiTypeButton = "ASCIITypeButton";
inline constexpr const char* kAutoTypeButton = "AutoTypeButton";
// Focusing the local pane always enables this button; focusing the remote pane enables it only
// while connected.
inline constexpr const char* kRefreshButton = "RefreshButton";
// Its enabled state also governs the remote header's double-click, which changes the remote
// directory only while this button is enabled.
inline constexpr const char* kChangeDirButton = "ChangeDirButton";
// CompareButtonClick serves this button, the Local and Remote menus' compare items and both
// popups' compare items.
inline constexpr const char* kCompareButton = "CompareButton";
// Shares DirInfoButtonClick with both popups' Directory Info items; the two main-menu Directory
// Information items have their own handlers, which first make a pane active.
inline constexpr const char* kDirInfoButton = "DirInfoButton";
inline constexpr const char* kServerInfoButton = "InfoButton";
inline constexpr const char* kTimerButton = "TimerButton";
inline constexpr const char* kQuitButton = "ToolButton11";

// ---- the tabs --------------------------------------------------------------------------
inline constexpr const char* kTabs = "PageControl1";
inline constexpr const char* kQueuePage = "TabSheet1";
inline constexpr const char* kThreadsPage = "TabSheet2";
inline constexpr const char* kDownloadsPage = "TabSheet3";
inline constexpr const char* kFailuresPage = "TabSheet4";

// The queue page.
inline constexpr const char* kQueueToolBar = "ToolBar2";
inline constexpr const char* kQueueProcessingButton = "StopProcessButton";  // down: processing is off
inline constexpr const char* kSaveQueueButton = "ToolButton16";
inline constexpr const char* kLoadQueueButton = "ToolButton17";
inline constexpr const char* kClearQueueButton = "ToolButton18";
// A drop on the queue is taken only when it comes from this list itself; key-ups here go to
// QueueListKeyUp.
inline constexpr const char* kQueueList = "QueueList";

// The threads page.
inline constexpr const char* kThreadDisplay = "DrelmDisplay1";
inline constexpr const char* kSpeedLabel = "SpeedLabel";
inline constexpr const char* kThreadCountLabel = "Label1";
inline constexpr const char* kThreadCountEdit = "Edit2";
inline constexpr const char* kThreadCountSpinner = "UpDown1";

// The downloads page.
inline constexpr const char* kDownloadsToolBar = "ToolBar3";
inline constexpr const char* kClearDownloadsButton = "ToolButton2";
inline constexpr const char* kShowArchiveButton = "ShowArcButton";  // down: archive members shown
// Selection changes in this list call DownloadListViewChange.
inline constexpr const char* kDownloadList = "DownloadListView";
inline constexpr const char* kArchiveDetailsList = "DetailsListview";
inline constexpr const char* kAttemptsLabel = "Label2";
inline constexpr const char* kAttemptsEdit = "NumTryEdit";
inline constexpr const char* kAttemptsSpinner = "UpDown2";

// The failures page.
inline constexpr const char* kFailureToolBar = "ToolBar4";
inline constexpr const char* kClearFailuresButton = "ToolButton5";
inline constexpr const char* kResubmitButton = "ToolButton7";
// Key-ups here go to FailureListviewKeyUp.
inline constexpr const char* kFailureList = "FailureListview";

// ---- the file panes and the status bar -----------------------------------------------
inline constexpr const char* kLocalHeader = "Panel6";  // the strip above the local pane
// Entering and leaving this list recolour kLocalHeader; its width sets the size of status panel 2
// and is part of the sum used by the autosize splitter.
inline constexpr const char* kLocalList = "LocalListView";
// A click focuses the remote list only if that list is enabled and visible; a double-click changes
// the remote directory.
inline constexpr const char* kRemoteHeader = "Panel7";  // the strip above the remote pane
// Files dropped from outside the window onto this list go to RemoteListViewDropFiles.
inline constexpr const char* kRemoteList = "RemoteListView";
// Panel 0 spans the tab area's width plus 2, and panel 1 has a fixed width. With a local pane 200
// wide and panel 1 at 150, panel 2 gets 200 - 150 + 1 = 51.
inline constexpr const char* kStatusBar = "StatusBar1";
// Placed with its left edge 3 beyond the width of status panel 0.
inline constexpr const char* kLocalUpdatesButton = "SpeedButton1";  // automatic local updates

// ---- the main menu ------------------------------------------------------------------------
inline constexpr const char* kMainMenu = "MainMenu1";

inline constexpr const char* kFileMenu = "File1";
inline constexpr const char* kConnectItem = "Connect1";
inline constexpr const char* kQuickConnectItem = "QuickConnect1";
inline constexpr const char* kBookmarksItem = "Bookmarks1";
inline constexpr const char* kDisconnectItem = "Disconnect1";
inline constexpr const char* kOptionsItem = "Options1";
inline constexpr const char* kFileSeparator1 = "N1";
inline constexpr const char* kLoadQueueItem = "LoadQueue1";
inline constexpr const char* kSaveQueueItem = "SaveQueue1";
inline constexpr const char* kFileSeparator2 = "N2";
inline constexpr const char* kExitItem = "Exit1";

inline constexpr const char* kLocalMenu = "Local1";
inline constexpr const char* kUploadFilesItem = "UploadFiles1";
inline constexpr const char* kLocalChangeDirItem = "ChangeDirectory1";
// Shares NewDirectory1Click with the local popup's Create Directory item.
inline constexpr const char* kLocalCreateDirItem = "CreateDirectory1";
inline constexpr const char* kLocalDeleteFilesItem = "DeleteFiles1";
inline constexpr const char* kLocalSeparator = "N3";
// Shares OpenCurrentinExplorer1Click with the local popup's Open Current In Explorer item.
inline constexpr const char* kOpenExplorerItem = "OpenExplorer1";
// Its handler makes the local pane active and focuses it before ShowDirInfo.
inline constexpr const char* kLocalDirInfoItem = "DirectoryInformation1";
inline constexpr const char* kLocalCompareItem = "CompareDirectories1";

inline constexpr const char* kRemoteMenu = "Remote1";
inline constexpr const char* kDownloadFilesItem = "DownloadFiles1";
inline constexpr const char* kRemoteDeleteFilesItem = "DeleteFiles2";
inline constexpr const char* kViewFileItem = "ViewFile1";
// Routed to Rename2Click, the same rename as the remote popup's Rename File/Dir item.
inline constexpr const char* kRenameFileItem = "RenameFile1";
inline constexpr const char* kRemoteChangeDirItem = "ChangeDirectory2";
inline constexpr const char* kRemoteCreateDirItem = "CreateDirectory2";
inline constexpr const char* kTarDirectoryItem = "GetTARedDirectory1";
inline constexpr const char* kRemoteSeparator = "N4";
inline constexpr const char* kAddBookmarkItem = "AddBookmark1";
inline constexpr const char* kRemoteDirInfoItem = "DirectoryInformation2";
// Shares SendCommand1Click with the remote popup's Custom Command item.
inline constexpr const char* kCustomCommandItem = "CustomCommand1";
inline constexpr const char* kRemoteCompareItem = "Comparedirectories2";

// Each click on this menu sets kTelnetItem's enabled state again from the connection.
inline constexpr const char* kToolsMenu = "Tools1";
inline constexpr const char* kUrlSnatcherItem = "URLSnatcher1";
inline constexpr const char* kFtpSearchItem = "FTPSearch1";
inline constexpr const char* kTelnetItem = "TelnettoHost1";
inline constexpr const char* kToolsSeparator1 = "N5";
inline constexpr const char* kLogFilesMenu = "Logfiles1";
// The three log items pass -1, -2 and -3 to ShowLogfile, in this order.
inline constexpr const char* kCommandLogItem = "CommandLogfile1";
inline constexpr const char* kDownloadLogItem = "DownloadLogfile1";
inline constexpr const char* kUploadLogItem = "UploadLogfile1";
inline constexpr const char* kToolsSeparator2 = "N6";
inline constexpr const char* kCheckForUpdateItem = "Checkforupdate1";

inline constexpr const char* kHelpMenu = "Help1";
inline constexpr const char* kOverviewItem = "Overview";
inline constexpr const char* kKeywordSearchItem = "KeywordSearch";
inline constexpr const char* kWebPageItem = "WebPage1";
inline constexpr const char* kLanguageInfoItem = "Translation1";
inline constexpr const char* kHelpSeparator1 = "N7";
// While this item is checked, each window resize moves splitter 1 to half the two panes' combined
// width: widths of 300 and 500 give 400.
inline constexpr const char* kAutosizeSplitterItem = "AutoFormResize";
inline constexpr const char* kShowHintsItem = "Showhints1";
inline constexpr const char* kHelpSeparator2 = "N8";
inline constexpr const char* kAboutItem = "About1";

// ---- the popup menus -----------------------------------------------------------------------
inline constexpr const char* kTrayMenu = "TrayPopupMenu";
// Differs from "Open2", the name of the local popup's Open item.
inline constexpr const char* kTrayOpenItem = "Open1";
inline constexpr const char* kTraySetPasswordItem = "SetPassword1";
inline constexpr const char* kTrayUrlSnatcherItem = "URLSnatcher2";
inline constexpr const char* kTraySeparator = "N9";
inline constexpr const char* kTrayShutdownItem = "Shutdown1";

inline constexpr const char* kThreadMenu = "ThreadPopupMenu";
// BuildFileMenus adds the local file commands to this popup and the remote ones to
// kRemotePopupMenu, and FileMenusPopup sets their enabled state per pane.
inline constexpr const char* kLocalPopupMenu = "LocalMenu";
inline constexpr const char* kRemotePopupMenu = "RemoteMenu";

// The panes' own items of their popup menus.
inline constexpr const char* kChangeDriveMenu = "ChangeDrive1";  // one item per root, made when shown
inline constexpr const char* kLocalSortMenu = "SortOrder1";
inline constexpr const char* kLocalUnsortedItem = "Unsorted1";
inline constexpr const char* kLocalSortByNameItem = "SortbyName1";
inline constexpr const char* kLocalSortBySizeItem = "SortbySize1";
inline constexpr const char* kLocalSortByDateItem = "SortbyDate1";
inline constexpr const char* kLocalDirsFirstItem = "Dirsfirst1";
inline constexpr const char* kLocalPopupUploadItem = "UploadFiles2";
inline constexpr const char* kRemotePopupDownloadItem = "DownloadSelected1";
inline constexpr const char* kLocalPopupChangeDirItem = "ChangeDirectory3";
inline constexpr const char* kRemotePopupChangeDirItem = "ChangeDirectory4";
inline constexpr const char* kRemoteSortMenu = "SortOrder2";
inline constexpr const char* kRemoteUnsortedItem = "Unsorted2";
inline constexpr const char* kRemoteSortByNameItem = "SortbyName2";
inline constexpr const char* kRemoteSortBySizeItem = "SortbySize2";
inline constexpr const char* kRemoteSortByDateItem = "SortbyDate2";
inline constexpr const char* kRemoteDirsFirstItem = "DirFirst2";

}  // namespace drelm::client::main_names

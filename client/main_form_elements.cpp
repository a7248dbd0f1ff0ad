// The named elements of the main window: tool bar, menus, panes, tabs and
// status bar, with their captions, tags, hints and shortcuts.
#include "client/main_form.h"

namespace drelm::client {

using forms::TElement;
using forms::TElementKind;

namespace {

struct TToolButtonEntry {
  const char* Name;
  const char* Caption;
  const char* Hint;
  int Tag;
};

constexpr TToolButtonEntry kToolButtons[] = {
    {"ConnectButton", "Connect", "Normal Connect", 16},
    {"URLButton", "Quick", "Quick Connect", 16},
    {"BookmarkButton", "Bookmarks", "Shows Bookmarks", 16},
    {"AbortButton", "Abort", "Abort login process", 8},
    {"DisconnectButton", "Disconnect", "Disconnect from remote host", 2},
    {"DownloadFileButton", "Get URL", "Download a file by its URL", 0},
    {"ViewFileButton", "View", "View the selected file", 0},
    {"DownloadButton", "Download", "Download selected files", 0},
    {"UploadButton", "Upload", "Upload selected files", 0},
    {"GetTarDirectory", "Get TAR", "Get TARed Directory", 4},
    {"ToolButton10", "Resume", "Enable / Disable Resuming", 0},
    {"BinaryTypeButton", "Binary", "Binary transfers", 0},
    {"ASCIITypeButton", "ASCII", "ASCII transfers", 0},
    {"AutoTypeButton", "Auto", "Transfer type by file extension", 0},
    {"RefreshButton", "Refresh", "Refresh directory", 0},
    {"ChangeDirButton", "Change Dir", "Change remote directory", 4},
    {"CompareButton", "Compare", "Compare directories", 4},
    {"DirInfoButton", "Dir Info", "Directory information", 0},
    {"InfoButton", "Server Info", "Server information", 4},
    {"TimerButton", "Timer", "Queue timer", 0},
    {"ToolButton11", "Quit", "Quit", 0},
};

// A menu as a list of (name, caption, shortcut, tag, children).
struct TMenuEntry {
  const char* Name;
  const char* Caption;
  const char* ShortCut = "";
  int Tag = 0;
  std::vector<TMenuEntry> Items = {};
};

std::vector<TMenuEntry> MainMenuEntries() {
  return {
      {"File1",
       "&File",
       "",
       0,
       {{"Connect1", "&Connect ...", "Ctrl+F"},
        {"QuickConnect1", "Quick Connect", "Ctrl+Q"},
        {"Bookmarks1", "Bookmarks ...", "Ctrl+B"},
        {"Disconnect1", "Disconnect", "Ctrl+X", 2},
        {"Options1", "&Options ..."},
        {"N1", "-"},
        {"LoadQueue1", "Load Queue ..."},
        {"SaveQueue1", "Save Queue ..."},
        {"N2", "-"},
        {"Exit1", "E&xit"}}},
      {"Local1",
       "&Local",
       "",
       0,
       {{"UploadFiles1", "Upload Files", "Ctrl+PgUp", 4},
        {"ChangeDirectory1", "Change Directory ...", "Ctrl+S"},
        {"CreateDirectory1", "Create Directory ..."},
        {"DeleteFiles1", "Delete Files"},
        {"N3", "-"},
        {"OpenExplorer1", "Open Explorer", "Ctrl+E"},
        {"DirectoryInformation1", "Directory Information", "Ctrl+I"},
        {"CompareDirectories1", "Compare Directories"}}},
      {"Remote1",
       "&Remote",
       "",
       0,
       {{"DownloadFiles1", "&Download Files", "Ctrl+PgDown", 4},
        {"DeleteFiles2", "Delete Files", "", 4},
        {"ViewFile1", "View File", "Ctrl+V", 4},
        {"RenameFile1", "Rename File ...", "", 4},
        {"ChangeDirectory2", "Change Directory", "Ctrl+D", 4},
        {"CreateDirectory2", "Create Directory ...", "", 4},
        {"GetTARedDirectory1", "Get TARed Directory", "", 4},
        {"N4", "-"},
        {"AddBookmark1", "Add Bookmark ...", "", 4},
        {"DirectoryInformation2", "Directory Information", "Ctrl+I", 4},
        {"CustomCommand1", "Custom Command ...", "", 4},
        {"Comparedirectories2", "Compare directories", "", 4}}},
      {"Tools1",
       "&Tools",
       "",
       0,
       {{"URLSnatcher1", "URL Snatcher"},
        {"FTPSearch1", "FTPSearch"},
        {"TelnettoHost1", "Telnet to Host"},
        {"N5", "-"},
        {"Logfiles1",
         "Log files",
         "",
         0,
         {{"CommandLogfile1", "Command Logfile", "", -1},
          {"DownloadLogfile1", "Download Logfile", "", -2},
          {"UploadLogfile1", "Upload Logfile", "", -3}}},
        {"N6", "-"},
        {"Checkforupdate1", "Check for update"}}},
      {"Help1",
       "&Help",
       "",
       0,
       {{"Overview", "Overview"},
        {"KeywordSearch", "Search"},
        {"WebPage1", "DrelmFTP Web Page"},
        {"Translation1", "Language Information"},
        {"N7", "-"},
        {"AutoFormResize", "Autosize Splitter"},
        {"Showhints1", "Show Hints"},
        {"N8", "-"},
        {"About1", "&About..."}}},
  };
}

std::vector<TMenuEntry> TrayMenuEntries() {
  return {{"Open1", "Open"},
          {"SetPassword1", "Set Password"},
          {"URLSnatcher2", "URL Snatcher"},
          {"N9", "-"},
          {"Shutdown1", "Shutdown"}};
}

void AddMenuItems(forms::TForm& form, const std::vector<TMenuEntry>& items, const std::string& owner) {
  for (const TMenuEntry& entry : items) {
    TElement item;
    item.Name = entry.Name;
    item.Kind = TElementKind::MenuItem;
    item.Owner = owner;
    item.Caption = entry.Caption;
    item.ShortCut = entry.ShortCut;
    item.Tag = entry.Tag;
    form.Add(std::move(item));
    AddMenuItems(form, entry.Items, entry.Name);
  }
}

TElement& AddList(forms::TForm& form, const char* name, const char* owner, std::vector<std::string> columns) {
  TElement& list = form.Add(name, TElementKind::ListView, owner);
  list.Items = std::move(columns);
  return list;
}

}  // namespace

void TMainForm::BuildElements() {
  Add("GradientCaption1", TElementKind::Other, "", "...::: DrelmFTP :::...   ");
  Add("ToolBar1", TElementKind::ToolBar, "");
  for (const TToolButtonEntry& entry : kToolButtons) {
    TElement& button = Add(entry.Name, TElementKind::ToolButton, "ToolBar1", entry.Caption);
    button.Hint = entry.Hint;
    button.Tag = entry.Tag;
  }
  Mutable("AutoTypeButton").Down = true;

  TElement& pages = Add("PageControl1", TElementKind::PageControl, "");
  pages.Items = {"Queue", "Threads", "Downloads", "Failures"};
  Add("TabSheet1", TElementKind::TabSheet, "PageControl1", "Queue");
  Add("TabSheet2", TElementKind::TabSheet, "PageControl1", "Threads");
  Add("TabSheet3", TElementKind::TabSheet, "PageControl1", "Downloads");
  Add("TabSheet4", TElementKind::TabSheet, "PageControl1", "Failures");

  Add("ToolBar2", TElementKind::ToolBar, "TabSheet1");
  Add("StopProcessButton", TElementKind::ToolButton, "ToolBar2", "Process").Hint = "Enable Queue Processing";
  Add("ToolButton16", TElementKind::ToolButton, "ToolBar2", "Save").Hint = "Save Queue";
  Add("ToolButton17", TElementKind::ToolButton, "ToolBar2", "Load").Hint = "Load Queue";
  AddList(*this, "QueueList", "TabSheet1", {"Host", "Filename", "Filesize", "Attempt"});

  Add("DrelmDisplay1", TElementKind::Other, "TabSheet2");
  Add("SpeedLabel", TElementKind::Label, "TabSheet2", "");
  Add("Label1", TElementKind::Label, "TabSheet2", "Max. Threads:");
  Add("Edit2", TElementKind::Edit, "TabSheet2").ReadOnly = true;
  TElement& threads = Add("UpDown1", TElementKind::Spinner, "TabSheet2");
  threads.Min = kMinThreads;
  threads.Max = kMaxThreads;
  threads.Value = kDefaultThreads;

  AddList(*this, "DownloadListView", "TabSheet3", {"Filename", "Status", "Type", "Size"});
  AddList(*this, "DetailsListview", "TabSheet3", {"Filename", "Size"});
  Add("Label2", TElementKind::Label, "TabSheet3", "Attempts:");
  Add("NumTryEdit", TElementKind::Edit, "TabSheet3").ReadOnly = true;
  TElement& attempts = Add("UpDown2", TElementKind::Spinner, "TabSheet3");
  attempts.Min = kMinAttempts;
  attempts.Max = kMaxAttempts;
  attempts.Value = kDefaultAttempts;

  AddList(*this, "FailureListview", "TabSheet4", {"Server", "Filename", "Filesize", "Error Msg"});

  Add("Panel6", TElementKind::Panel, "", "Local");
  AddList(*this, "LocalListView", "", {"Filename", "Size", "Date"});
  Add("Panel7", TElementKind::Panel, "", "Remote");
  AddList(*this, "RemoteListView", "", {"Filename", "Size", "Date", "Flags"}).Enabled = false;
  Add("LogBox", TElementKind::Other, "");
  TElement& status = Add("StatusBar1", TElementKind::StatusBar, "");
  status.Items = {"", "", "", ""};
  Add("SpeedButton1", TElementKind::SpeedButton, "StatusBar1", "").Hint = "Automatic local updates";
  Add("TrayIcon1", TElementKind::Other, "").Hint = "DrelmFTP";
  BuildMenus();
}

void TMainForm::BuildMenus() {
  Add("MainMenu1", TElementKind::MainMenu, "");
  AddMenuItems(*this, MainMenuEntries(), "MainMenu1");
  Mutable("Showhints1").Checked = true;
  Add("TrayPopupMenu", TElementKind::PopupMenu, "");
  AddMenuItems(*this, TrayMenuEntries(), "TrayPopupMenu");
  // Filled by the browsing and thread panel commands.
  Add("ThreadPopupMenu", TElementKind::PopupMenu, "");
  Add("LocalMenu", TElementKind::PopupMenu, "");
  Add("RemoteMenu", TElementKind::PopupMenu, "");
}

}  // namespace drelm::client

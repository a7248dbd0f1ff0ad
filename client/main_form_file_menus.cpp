// Where the file commands are reached: the panes' popup items they add, the
// main menu and tool bar items they answer, the Delete and F2 keys of the
// panes, the enabling of the items when a menu opens, and the controller's
// events of command lists, tree deletions and viewed files.
#include "client/main_form.h"
#include "client/pane_sort.h"

namespace drelm::client {

using forms::TElementKind;
using settings::TPane;

namespace file_menu_names {
// The local popup menu.
inline constexpr const char* kOpen = "Open2";
inline constexpr const char* kViewLocal = "ViewFile3";
inline constexpr const char* kEdit = "OpeninNotepad1";
inline constexpr const char* kOpenSelected = "OpeninExplorer1";
inline constexpr const char* kOpenCurrent = "OpenCurrentinExplorer1";
inline constexpr const char* kTerminalHere = "CommandPromptHere1";
// This item, kLocalSeparator2 and kRemoteSeparator get the caption "-" in BuildFileMenus, and
// WireFileCommands wires no command to them.
inline constexpr const char* kLocalSeparator1 = "N10";
inline constexpr const char* kRenameLocal = "Rename1";
inline constexpr const char* kDeleteLocal = "DeleteFiles3";
inline constexpr const char* kNewDirectory = "NewDirectory1";
inline constexpr const char* kLocalSeparator2 = "N11";
inline constexpr const char* kLocalDirInfo = "DirectoryInfo1";
inline constexpr const char* kLocalCompare = "CompareDirectories3";
// The remote popup menu.
inline constexpr const char* kViewRemote = "ViewFile2";
inline constexpr const char* kRenameRemote = "Rename2";
inline constexpr const char* kDeleteRemote = "DeleteSelected1";
inline constexpr const char* kCreateRemoteDir = "CreateRemoteDir";
inline constexpr const char* kSetAttributes = "SetAttributes1";
inline constexpr const char* kRecursiveDelete = "RecursiveDelete1";
inline constexpr const char* kTarRemote = "GetTARedDirectory2";
inline constexpr const char* kLinkAsFile = "GetAsFile1";
inline constexpr const char* kRemoteSeparator = "N12";
inline constexpr const char* kRemoteDirInfo = "DirectoryInfo2";
inline constexpr const char* kSendCommand = "SendCommand1";
inline constexpr const char* kRemoteCompare = "CompareDirectories4";
}  // namespace file_menu_names

namespace names = file_menu_names;

// Adds the file commands' items to the local and remote popup menus, in the order listed, each as
// a menu item owned by its popup; WireFileCommands and FileMenusPopup address them later by the
// same names.
void TMainForm::BuildFileMenus() {
  // Fixes the element kind to a menu item, so each call below gives only the item's name, its
  // popup and its caption.
  const auto item = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::MenuItem, owner, caption);
  };
  const char* local = main_names::kLocalPopupMenu;
  item(names::kOpen, local, "Open");
  item(names::kViewLocal, local, "View File");
  item(names::kEdit, local, "Edit in Notepad");
  item(names::kOpenSelected, local, "Open Selected In Explorer");
  item(names::kOpenCurrent, local, "Open Current In Explorer");
  item(names::kTerminalHere, local, "Command Prompt Here");
  item(names::kLocalSeparator1, local, "-");
  item(names::kRenameLocal, local, "Rename File");
  item(names::kDeleteLocal, local, "Deletes selected files");
  item(names::kNewDirectory, local, "Create Directory");
  item(names::kLocalSeparator2, local, "-");
  item(names::kLocalDirInfo, local, "Directory Info");
  item(names::kLocalCompare, local, "Compare Directories");
  const char* remote = main_names::kRemotePopupMenu;
  item(names::kViewRemote, remote, "View File");
  item(names::kRenameRemote, remote, "Rename File/Dir ...");
  item(names::kDeleteRemote, remote, "Delete Selected");
  item(names::kCreateRemoteDir, remote, "Create Directory ...");
  item(names::kSetAttributes, remote, "Set Attributes ...");
  item(names::kRecursiveDelete, remote, "Recursive Delete");
  item(names::kTarRemote, remote, "Get TARed Directory");
  item(names::kLinkAsFile, remote, "Get Link As File");
  item(names::kRemoteSeparator, remote, "-");
  item(names::kRemoteDirInfo, remote, "Directory Info");
  item(names::kSendCommand, remote, "Custom Command ...");
  item(names::kRemoteCompare, remote, "Compare Directories");
}

// Binds each file command to the elements that trigger it, so a tool button, a main-menu item and
// a popup item that share a command reach one handler. It then attaches the form's handlers to the
// local deleter and to the controller's events.
void TMainForm::WireFileCommands() {
  // Registers the same command as the click handler of every element in the list.
  const auto on = [this](std::initializer_list<const char*> elements, std::function<void()> command) {
    for (const char* element : elements) OnClick(element, command);
  };
  // Deleting, renaming, folders.
  on({main_names::kLocalDeleteFilesItem, names::kDeleteLocal}, [this] { DeleteLocalFiles(); });
  // The Delete key of a pane reaches DeleteRemoteFiles and DeleteLocalFiles too, through
  // FilePaneKeyUp; of the routes shown here, only that key path calls ConfirmDelete, and only when
  // Shift is not held.
  on({main_names::kRemoteDeleteFilesItem, names::kDeleteRemote}, [this] { DeleteRemoteFiles(); });
  on({names::kRecursiveDelete}, [this] { RecursiveDelete1Click(); });
  on({names::kRenameLocal}, [this] { Rename1Click(); });
  // The main menu's Rename File item renames on the remote side through Rename2Click, while the
  // local popup's rename goes to Rename1Click.
  on({main_names::kRenameFileItem, names::kRenameRemote}, [this] { Rename2Click(); });
  on({main_names::kLocalCreateDirItem, names::kNewDirectory}, [this] { NewDirectory1Click(); });
  on({main_names::kRemoteCreateDirItem, names::kCreateRemoteDir}, [this] { CreateRemoteDirClick(); });
  on({names::kSetAttributes}, [this] { SetAttributes1Click(); });
  on({main_names::kCustomCommandItem, names::kSendCommand}, [this] { SendCommand1Click(); });
  // Comparing and information.
  on({main_names::kCompareButton, main_names::kLocalCompareItem, main_names::kRemoteCompareItem,
      names::kLocalCompare, names::kRemoteCompare},
     [this] { CompareButtonClick(); });
  on({main_names::kDirInfoButton, names::kLocalDirInfo, names::kRemoteDirInfo},
     [this] { DirInfoButtonClick(); });
  // This item first makes the local pane the active one: LocalListViewEnter clears remoteFocused_,
  // colours the local header and enables Refresh, and the list gets focus before ShowDirInfo is
  // asked for the local pane.
  on({main_names::kLocalDirInfoItem}, [this] {
    LocalListViewEnter();
    Focus(main_names::kLocalList);
    ShowDirInfo(TPane::Local);
  });
  // The same steps for the remote pane; RemoteListViewEnter enables Refresh only while connected.
  on({main_names::kRemoteDirInfoItem}, [this] {
    RemoteListViewEnter();
    Focus(main_names::kRemoteList);
    ShowDirInfo(TPane::Remote);
  });
  on({main_names::kServerInfoButton}, [this] { InfoButtonClick(); });
  // Queued fetches.
  on({main_names::kTarDirectoryButton, main_names::kTarDirectoryItem, names::kTarRemote},
     [this] { GetTarDirectoryClick(); });
  on({names::kLinkAsFile}, [this] { GetAsFile1Click(); });
  // Other programs.
  on({names::kOpen}, [this] { Open1Click(); });
  on({names::kEdit}, [this] { OpeninNotepad1Click(); });
  on({names::kOpenSelected}, [this] { OpeninExplorer1Click(); });
  on({main_names::kOpenExplorerItem, names::kOpenCurrent}, [this] { OpenCurrentinExplorer1Click(); });
  on({names::kTerminalHere}, [this] { CommandPromptHere1Click(); });
  on({main_names::kTelnetItem}, [this] { TelnettoHost1Click(); });
  // Each click on the Tools menu reads the connection again, so the Telnet item is enabled only if
  // DrelmControl1 is connected when the menu opens.
  OnClick(main_names::kToolsMenu, [this] { SetEnabled(main_names::kTelnetItem, DrelmControl1.Connected()); });
  // The text viewer.
  on({names::kViewLocal}, [this] { ViewFile1Click(); });
  on({main_names::kViewFileButton, main_names::kViewFileItem, names::kViewRemote},
     [this] { ViewFile2Click(); });
  // The three log items differ only in the number passed to ShowLogfile: -1 for the command log,
  // -2 for downloads, -3 for uploads.
  on({main_names::kCommandLogItem}, [this] { ShowLogfile(-1); });
  on({main_names::kDownloadLogItem}, [this] { ShowLogfile(-2); });
  on({main_names::kUploadLogItem}, [this] { ShowLogfile(-3); });

  // The local deleter reports the paths, whether they went to the trash and whether it succeeded;
  // LocalDeleteDone handles the outcome.
  localDeleter_.OnDone = [this](const std::vector<std::string>& paths, bool trash, bool ok) {
    LocalDeleteDone(paths, trash, ok);
  };
  // These two events replace any handler set before, unlike the two tree-deletion events below,
  // which keep it.
  DrelmControl1.OnCustomComplete = [this](engine::TDrelm& sender) { DrelmControl1CustomComplete(sender); };
  DrelmControl1.OnViewFile = [this](engine::TDrelm& sender) { DrelmControl1ViewFile(sender); };
  // The queue ends the job of a tree deletion; the window tells of it first.
  const auto wrap = [](engine::TDrelmEvent inner, std::function<void(engine::TDrelm&)> mine) {
    // The returned event owns both callables, moved into it; it calls the window's handler first,
    // then the earlier one, and skips the earlier one when it is empty.
    return [inner = std::move(inner), mine = std::move(mine)](engine::TDrelm& sender) {
      mine(sender);
      if (inner) inner(sender);
    };
  };
  // Reads the current OnRecDelete before replacing it, so a handler installed before this call
  // still runs after DrelmControl1RecDelete; a handler assigned after this call would replace the
  // whole chain.
  DrelmControl1.OnRecDelete =
      wrap(DrelmControl1.OnRecDelete, [this](engine::TDrelm& sender) { DrelmControl1RecDelete(sender); });
  DrelmControl1.OnRecDeleteFailed = wrap(DrelmControl1.OnRecDeleteFailed, [this](engine::TDrelm& sender) {
    DrelmControl1RecDeleteFailed(sender);
  });
}

// Sets the enabled state of one pane's popup items from the connection and the selection, and only
// the first selected row decides the kind of entry. For example, with one local file selected,
// Delete, Open, Rename, View and Edit are on and Open Selected is off.
void TMainForm::FileMenusPopup(TPane pane) {
  const bool c = DrelmControl1.Connected();
  if (pane == TPane::Local) {
    const int row = localPane_.FirstSelected();
    const bool s = localPane_.SelectedCount() > 0;
    // The && keeps Icon from being asked about a row when nothing is selected; whether the row is
    // a directory is judged by its icon alone.
    const bool directory = s && IsDirectoryIcon(localPane_.Icon(row));
    for (const char* name : {names::kDeleteLocal, names::kOpen, names::kRenameLocal, names::kViewLocal})
      SetEnabled(name, s);
    SetEnabled(names::kOpenSelected, directory);
    SetEnabled(names::kEdit, s && !directory);
    // Comparing needs the remote side, so the local compare item follows the connection, not the
    // selection.
    SetEnabled(names::kLocalCompare, c);
    return;
  }
  const int row = remotePane_.FirstSelected();
  // On the remote side each selection-based item also needs a connection, because s already
  // includes it.
  const bool s = c && remotePane_.SelectedCount() > 0;
  const bool one = s && remotePane_.SelectedCount() == 1;
  const int icon = remotePane_.Icon(row);
  const engine::TDirListEntry* entry = remotePane_.Entry(row);
  for (const char* name :
       {names::kRemoteCompare, names::kCreateRemoteDir, names::kRemoteDirInfo, names::kSendCommand})
    SetEnabled(name, c);
  SetEnabled(names::kDeleteRemote, s);
  // Attributes are judged from the first selected entry only, and a row without an entry disables
  // the item.
  SetEnabled(names::kSetAttributes, s && entry && !entry->Attributes.empty());
  SetEnabled(names::kLinkAsFile, one && icon == kIconLink);
  // Recursive delete accepts only the exact kIconDirectory value, while TAR below accepts any icon
  // that IsDirectoryIcon accepts, except the ".." entry.
  SetEnabled(names::kRecursiveDelete, one && icon == kIconDirectory);
  SetEnabled(names::kTarRemote, one && IsDirectoryIcon(icon) && entry && entry->Name != "..");
  SetEnabled(names::kRenameRemote, one);
  // Viewing takes a single selected entry whose icon is not a directory icon.
  SetEnabled(names::kViewRemote, one && !IsDirectoryIcon(icon));
}

// Returns true when the key is consumed, so ListKeyUp skips the pane's own key handler; when the
// remote pane is not connected, no key is consumed.
bool TMainForm::FilePaneKeyUp(TPane pane, TListKey key, bool shift) {
  const bool remote = pane == TPane::Remote;
  if (remote && !DrelmControl1.Connected()) return false;
  TPaneModel& model = remote ? remotePane_ : localPane_;
  if (key == TListKey::Delete) {
    // Delete is still consumed when nothing is selected or when the confirmation is refused;
    // Shift+Delete skips ConfirmDelete.
    if (model.SelectedCount() == 0) return true;
    if (!shift && !ConfirmDelete()) return true;
    if (remote)
      DeleteRemoteFiles();
    else
      DeleteLocalFiles();
    return true;
  }
  if (key == TListKey::F2) {
    // F2 starts in-place editing of the single selected row's caption when the list allows it and
    // a view exists; F2 is consumed either way.
    const int row = model.FirstSelected();
    if (model.SelectedCount() == 1 &&
        ListCanEdit(remote ? main_names::kRemoteList : main_names::kLocalList, row) && view_)
      view_->EditCaption(remote ? main_names::kRemoteList : main_names::kLocalList, row);
    return true;
  }
  return false;
}

}  // namespace drelm::client

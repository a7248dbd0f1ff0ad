// The panes' own popup items ("Change Drive", "Upload Files", "Download
// Selected", the remote "Change Directory", "Sort Order", "Directories
// first") and the enabling of the pane menus when they open.
#include <cstdlib>
#include <string>

#include "client/display_name.h"
#include "client/main_form.h"
#include "client/pane_sort.h"

namespace drelm::client {

using forms::TElementKind;
using settings::TPane;

namespace {

// Holds one pane's sort element names. Items is indexed by sort code: 0 unsorted, 1 name, 2 size,
// 3 date, matching the captions BuildPaneMenus gives them.
struct TSortItems {
  const char* Menu;
  const char* Items[4];  // by sort code 0 to 3
  const char* DirsFirst;
};

constexpr TSortItems kLocalSort = {main_names::kLocalSortMenu,
                                   {main_names::kLocalUnsortedItem, main_names::kLocalSortByNameItem,
                                    main_names::kLocalSortBySizeItem, main_names::kLocalSortByDateItem},
                                   main_names::kLocalDirsFirstItem};
constexpr TSortItems kRemoteSort = {main_names::kRemoteSortMenu,
                                    {main_names::kRemoteUnsortedItem, main_names::kRemoteSortByNameItem,
                                     main_names::kRemoteSortBySizeItem, main_names::kRemoteSortByDateItem},
                                    main_names::kRemoteDirsFirstItem};

// Any pane other than Remote gets the local names.
const TSortItems& SortItemsOf(TPane pane) { return pane == TPane::Remote ? kRemoteSort : kLocalSort; }

// Drive items are numbered under the Change Drive menu: index 2 gives kChangeDriveMenu followed by
// "_2".
std::string DriveItemName(std::size_t index) {
  return std::string(main_names::kChangeDriveMenu) + "_" + std::to_string(index);
}

}  // namespace

void TMainForm::BuildPaneMenus() {
  // toggle marks the sort and "Directories first" items as check items.
  const auto item = [this](const char* name, const char* owner, const char* caption, bool toggle = false) {
    forms::TElement& added = Add(name, TElementKind::MenuItem, owner, caption);
    added.Toggle = toggle;
  };
  item(main_names::kLocalPopupUploadItem, main_names::kLocalPopupMenu, "Upload Files");
  item(main_names::kRemotePopupDownloadItem, main_names::kRemotePopupMenu, "Download Selected");
  item(main_names::kLocalPopupChangeDirItem, main_names::kLocalPopupMenu, "Change Directory");
  item(main_names::kChangeDriveMenu, main_names::kLocalPopupMenu, "Change Drive");
  // Indexed by the bool pane == Remote: the local pane shows "Unsorted", the remote pane "Unsorted
  // (but Dirs first)".
  const char* unsorted[2] = {"Unsorted", "Unsorted (but Dirs first)"};
  for (const TPane pane : {TPane::Local, TPane::Remote}) {
    const TSortItems& items = SortItemsOf(pane);
    const char* popup = pane == TPane::Remote ? main_names::kRemotePopupMenu : main_names::kLocalPopupMenu;
    // The remote "Change Directory" is added inside the loop. The local one was added above.
    if (pane == TPane::Remote)
      item(main_names::kRemotePopupChangeDirItem, main_names::kRemotePopupMenu, "Change Directory");
    item(items.Menu, popup, "Sort Order");
    item(items.Items[0], items.Menu, unsorted[pane == TPane::Remote], true);
    item(items.Items[1], items.Menu, "Sort by Name", true);
    item(items.Items[2], items.Menu, "Sort by Size", true);
    item(items.Items[3], items.Menu, "Sort by Date", true);
    item(items.DirsFirst, popup, "Directories first", true);
    // Both panes start as unsorted with folders first. CheckSortItem replaces these marks from the
    // stored keys each time a popup opens.
    Mutable(items.Items[0]).Checked = true;
    Mutable(items.DirsFirst).Checked = true;
  }
}

void TMainForm::WirePaneMenus() {
  for (const TPane pane : {TPane::Local, TPane::Remote}) {
    const TSortItems& items = SortItemsOf(pane);
    // code is captured by value, so each of the four items passes its own sort code to SortClick.
    for (int code = 0; code < 4; ++code)
      OnClick(items.Items[code], [this, pane, code] { SortClick(pane, code); });
    OnClick(items.DirsFirst, [this, pane] { DirsFirstClick(pane); });
  }
  OnClick(main_names::kLocalPopupUploadItem, [this] { UploadButtonClick(); });
  OnClick(main_names::kRemotePopupDownloadItem, [this] { DownloadButtonClick(); });
  OnClick(main_names::kRemotePopupChangeDirItem, [this] { ChangeRemoteDirClick(); });
  OnClick(main_names::kLocalPopupChangeDirItem, [this] { ChangeLocalDirClick(); });
  // Opening either pane popup runs its handler, which refreshes enabling and check marks before
  // the menu is seen.
  OnClick(main_names::kLocalPopupMenu, [this] { LocalMenuPopup(); });
  OnClick(main_names::kRemotePopupMenu, [this] { RemoteMenuPopup(); });
  OnClick(main_names::kLocalMenu, [this] { Local1Click(); });
  OnClick(main_names::kRemoteMenu, [this] { Remote1Click(); });
}

void TMainForm::CheckSortItem(TPane pane) {
  const TSortItems& items = SortItemsOf(pane);
  // The stored key may be negative. Its absolute value is the code, so both -2 and 2 check "Sort
  // by Size".
  const int code = std::abs(sortKeys_[pane == TPane::Remote]);
  for (int i = 0; i < 4; ++i) SetCheckedQuietly(items.Items[i], i == code);
  SetCheckedQuietly(items.DirsFirst, dirsFirst_[pane == TPane::Remote]);
}

void TMainForm::LocalMenuPopup() {
  // "Change Drive" is made anew each time: one item per root.
  driveRoots_ = DriveRoots();
  // The loop keeps going while a root remains or an item of that index exists, so items from an
  // earlier, longer list are reached. Example: 3 items before, 2 roots now. Items 0 and 1 are
  // shown, item 2 is hidden with an empty caption, and i = 3 stops the loop.
  for (std::size_t i = 0; i < driveRoots_.size() || Has(DriveItemName(i)); ++i) {
    const std::string name = DriveItemName(i);
    if (!Has(name)) {
      Add(name, TElementKind::MenuItem, main_names::kChangeDriveMenu);
      // The root is looked up when the item is clicked and bounds-checked, so a click follows the
      // list made at the latest popup.
      OnClick(name, [this, i] {
        if (i < driveRoots_.size()) ChangeDriveClick(driveRoots_[i]);
      });
    }
    const bool used = i < driveRoots_.size();
    SetCaption(name, used ? DisplayName(driveRoots_[i]) : std::string());
    SetVisible(name, used);
  }
  // Uploading needs a connection and at least one local selection.
  SetEnabled(main_names::kLocalPopupUploadItem, DrelmControl1.Connected() && localPane_.SelectedCount() > 0);
  CheckSortItem(TPane::Local);
  FileMenusPopup(TPane::Local);
  OnlineMenusPopup(TPane::Local);
}

void TMainForm::RemoteMenuPopup() {
  // Without a connection, the remote directory and sort commands are disabled.
  const bool c = DrelmControl1.Connected();
  for (const char* name : {main_names::kRemotePopupChangeDirItem, main_names::kRemoteSortMenu})
    SetEnabled(name, c);
  SetEnabled(main_names::kRemotePopupDownloadItem, c && remotePane_.SelectedCount() > 0);
  CheckSortItem(TPane::Remote);
  FileMenusPopup(TPane::Remote);
  OnlineMenusPopup(TPane::Remote);
}

void TMainForm::Local1Click() {
  SetEnabled(main_names::kLocalDeleteFilesItem, localPane_.SelectedCount() > 0);
  SetEnabled(main_names::kLocalCompareItem, DrelmControl1.Connected());
}

// These five items depend only on a remote selection. No connection is checked here.
void TMainForm::Remote1Click() {
  const bool selected = remotePane_.SelectedCount() > 0;
  for (const char* name :
       {main_names::kTarDirectoryItem, main_names::kDownloadFilesItem, main_names::kRenameFileItem,
        main_names::kRemoteDeleteFilesItem, main_names::kViewFileItem})
    SetEnabled(name, selected);
}

}  // namespace drelm::client

// The local pane: the lister, free space, automatic updates, the keys and
// clicks of both panes, and the sort orders of both.
#include <optional>

#include "client/main_form.h"
#include "client/pane_keys.h"
#include "client/pane_sort.h"
#include "platform/disk_space.h"
#include "platform/text_format.h"

namespace drelm::client {

using language::TMessageId;
using settings::TPane;

namespace {

// Window in which a burst of change notifications is gathered into one refresh of the local pane.
constexpr std::int64_t kDirUpdateDelayMs = 500;

}  // namespace

// Both panes get their list models, and the notifier's inbox is drained on the loop whenever its
// wake handle becomes readable. Without a loop, no watch is set up.
void TMainForm::WireBrowsing() {
  RegisterListModel(main_names::kLocalList, &localPane_);
  RegisterListModel(main_names::kRemoteList, &remotePane_);
  DirBrowser1.OnChangeDir = [this](TDirBrowser&) { DirBrowser1ChangeDir(); };
  DirChangeNotify1.OnChange = [this](services::TDirChangeNotify&) { DirChangeNotify1Change(); };
  if (host_.Loop) {
    watcherWatch_ = host_.Loop->WatchReadable(DirChangeNotify1.Inbox().WakeHandle(),
                                              [this] { DirChangeNotify1.Inbox().HandleAll(); });
  }
  // Uses the delimiter the main session reports. It falls back to '/' when there is no main thread
  // or the reported delimiter is still '\0'.
  ChangeRemoteDirForm.PathDelimiter = [this] {
    const engine::TDrelm* main = DrelmControl1.MainThread();
    const char delimiter = main ? main->Progress().PathDelimiter.load() : '\0';
    return delimiter ? delimiter : '/';
  };
  OnClick(main_names::kRefreshButton, [this] { RefreshButtonClick(); });
  OnClick(main_names::kChangeDirButton, [this] { ChangeRemoteDirClick(); });
  OnClick(main_names::kRemoteChangeDirItem, [this] { ChangeRemoteDirClick(); });
  OnClick(main_names::kLocalChangeDirItem, [this] { ChangeLocalDirClick(); });
  OnClick(main_names::kLocalUpdatesButton, [this] { SpeedButton1Click(); });
  OnClick(main_names::kLoadQueueItem, [this] { LoadQueueClick(); });
  OnClick(main_names::kLoadQueueButton, [this] { LoadQueueClick(); });
  OnClick(main_names::kSaveQueueItem, [this] { SaveQueueClick(); });
  OnClick(main_names::kSaveQueueButton, [this] { SaveQueueClick(); });
  WirePaneMenus();
}

// ---- the local directory ------------------------------------------------------------------

void TMainForm::ChangeLocalDir(const std::string& folder) {
  thread_.Check("TMainForm::ChangeLocalDir");
  DirBrowser1.ChangeDir(folder);
}

void TMainForm::ChangeDriveClick(const std::string& root) { DirBrowser1.ChangeDir(root); }

// Runs after DirBrowser1 has entered a directory. The pane is filled first, then the upload
// buttons are checked, and only then are the notifier and the change-dir tree pointed at the new
// directory.
void TMainForm::DirBrowser1ChangeDir() {
  SetCaption(main_names::kLocalHeader, DirBrowser1.Directory());
  ShowLocalFreeSpace();
  // The lister has just read the new directory.
  FillFileList(TPane::Local);
  CheckLocalChange();
  DirChangeNotify1.SetDirectory(DirBrowser1.Directory());
  ChangeLocalDirForm.SetTreeDirectory(DirBrowser1.Directory());
}

void TMainForm::ChangeLocalDirClick() {
  ChangeLocalDirForm.SetTreeDirectory(DirBrowser1.Directory());
  if (ChangeLocalDirForm.Execute() != forms::mrOK) return;
  // A folder that cannot be entered leaves the pane where it was.
  DirBrowser1.ChangeDir(ChangeLocalDirForm.Path());
}

// Re-reads the current directory without moving the notifier or changing the header caption.
void TMainForm::RefreshLocalList() {
  DirBrowser1.Read();
  ShowLocalFreeSpace();
  FillFileList(TPane::Local);
  CheckLocalChange();
}

void TMainForm::ShowLocalStatus() { ShowLocalFreeSpace(); }

// Status bar panel 2 shows the directory, followed by the free space in whole megabytes. For
// example, 5,368,709,120 free bytes show as 5120. When FreeDiskBytes gives no value, only the
// directory is shown.
void TMainForm::ShowLocalFreeSpace() {
  std::string free;
  if (const std::optional<std::uint64_t> bytes = platform::FreeDiskBytes(DirBrowser1.Directory())) {
    // Whole kilobytes, then whole megabytes, as the message counts them.
    const std::uint64_t megabytes = *bytes / 1024 / 1024;
    free = platform::FormatText(Message(TMessageId::MegabytesFree), {static_cast<double>(megabytes)});
  }
  SetItem(main_names::kStatusBar, 2, platform::FormatText("%s   %s", {DirBrowser1.Directory(), free}));
}

// A change is ignored while the window is being destroyed, when there is no loop, or when a timer
// is already pending. So several changes within 500 ms lead to one refresh.
void TMainForm::DirChangeNotify1Change() {
  if (destroying_ || !host_.Loop || dirUpdateTimer_ != 0) return;
  dirUpdateTimer_ = host_.Loop->StartTimer(kDirUpdateDelayMs, false, [this] { DirUpdateTimerTimer(); });
}

void TMainForm::DirUpdateTimerTimer() {
  // Resets the id to 0 so the next change notification can start a new timer.
  if (host_.Loop) host_.Loop->CancelTimer(dirUpdateTimer_);
  dirUpdateTimer_ = 0;
  RefreshLocalList();
}

// Flips the button. Change notifications are enabled only while the button is up.
void TMainForm::SpeedButton1Click() {
  SetDown(main_names::kLocalUpdatesButton, !Element(main_names::kLocalUpdatesButton).Down);
  DirChangeNotify1.SetEnabled(!Element(main_names::kLocalUpdatesButton).Down);
}

// Upload is possible only when connected with at least one local entry selected. The button and
// the menu item are written only when that state changes.
void TMainForm::CheckLocalChange() {
  const bool u = DrelmControl1.Connected() && localPane_.SelectedCount() > 0;
  if (u != Enabled(main_names::kUploadButton)) {
    SetEnabled(main_names::kUploadButton, u);
    SetEnabled(main_names::kUploadFilesItem, u);
  }
}

// ---- filling and sorting ---------------------------------------------------------------------

void TMainForm::FillFileList(TPane pane) {
  // Index 0 is the local pane and 1 the remote pane, in both sortKeys_ and dirsFirst_.
  const int index = pane == TPane::Remote;
  if (pane == TPane::Local) {
    localPane_.Show(DirBrowser1.Entries(), sortKeys_[index], dirsFirst_[index]);
    return;
  }
  const engine::TDrelm* main = DrelmControl1.MainThread();
  // The remote pane shows the cached listing of the current remote directory. It is cleared when
  // there is no main thread or the directory is not cached.
  const TDirCache::TEntries* entries = main ? DirCache.Find(DrelmControl1.RemoteDir()) : nullptr;
  if (entries)
    remotePane_.Show(*entries, sortKeys_[index], dirsFirst_[index]);
  else
    remotePane_.Clear();
}

void TMainForm::SortPane(TPane pane) {
  const int index = pane == TPane::Remote;
  (pane == TPane::Remote ? remotePane_ : localPane_).Sort(sortKeys_[index], dirsFirst_[index]);
}

// kSortNone only updates the check mark and leaves the current row order alone.
void TMainForm::SortClick(TPane pane, int code) {
  sortKeys_[pane == TPane::Remote] = code;
  CheckSortItem(pane);
  if (code != kSortNone) SortPane(pane);
}

// Toggles the pane's own flag and always sorts again, whatever the sort key is.
void TMainForm::DirsFirstClick(TPane pane) {
  bool& first = dirsFirst_[pane == TPane::Remote];
  first = !first;
  CheckSortItem(pane);
  SortPane(pane);
}

// ---- input on the panes ----------------------------------------------------------------------

void TMainForm::LocalListViewDblClick() {
  // Nothing happens when no row is selected. A directory is entered, and the other files go to the
  // text viewer or the desktop.
  const engine::TDirListEntry* entry = localPane_.Entry(localPane_.FirstSelected());
  if (!entry) return;
  if (IsDirectoryIcon(EntryIcon(*entry))) {
    DirBrowser1.ChangeDir(entry->Name);
    return;
  }
  // The name's own bytes; ".NFO" and ".DIZ" open in the text viewer.
  const std::string path = DirBrowser1.Directory() + entry->Name;
  const std::string extension = IconExtension(entry->Name);
  if (extension == ".NFO" || extension == ".DIZ") {
    ViewLocalFile(path);
    return;
  }
  // With no desktop host nothing happens. An error is shown only when the desktop fails to open
  // the file.
  if (host_.Desktop && !host_.Desktop->Open(path)) ShowError("Cannot open " + path);
}

// Up moves the local pane to its parent directory, and Open behaves like a double click.
void TMainForm::LocalListViewKeyUp(TListKey key) {
  AnswerPaneKey(key, {.Up = [this] { DirBrowser1.ChangeDir(".."); },
                      .Open = [this] { LocalListViewDblClick(); },
                      .SelectionMoved = [this] { CheckLocalChange(); },
                      .Refresh = [this] { RefreshLocalList(); }});
}

}  // namespace drelm::client

// The remote pane: listings and their cache, the controller's events for
// the main connection's directories, the listing progress, the remote
// change-directory dialog, and the keys and clicks of the pane.
#include "client/main_form.h"
#include "client/pane_keys.h"
#include "client/pane_sort.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/text_format.h"

namespace drelm::client {

using language::TMessageId;

namespace {

// The spinner's timer repeats every 250 ms, so its four frames take one second per turn.
constexpr std::int64_t kDirListTimerMs = 250;
// The spinner of the listing progress, by the timer's tag 1 to 4.
constexpr const char* kSpinner[] = {"|", "/", "--", "\\"};

}  // namespace

// ---- listing -------------------------------------------------------------------------------

void TMainForm::RequestRemoteListing() {
  // The listing is requested first. The spinner is then reset to its first frame. A timer starts
  // only when none is running, so repeated requests share one timer. Without an event loop the
  // request still goes, but no progress is shown.
  DrelmControl1.ListDir();
  dirListTag_ = 1;
  if (host_.Loop && dirListTimer_ == 0)
    dirListTimer_ = host_.Loop->StartTimer(kDirListTimerMs, true, [this] { DirListTimerTimer(); });
}

// This may be called when no timer runs. It cancels only a live handle, and it always zeroes the
// handle and the tag, so the next request starts a fresh timer from the first frame.
void TMainForm::StopListingProgress() {
  if (host_.Loop && dirListTimer_ != 0) host_.Loop->CancelTimer(dirListTimer_);
  dirListTimer_ = 0;
  dirListTag_ = 1;
}

void TMainForm::DirListTimerTimer() {
  const engine::TDrelm* main = DrelmControl1.MainThread();
  // Uses the main thread's received-byte count, or 0 when there is no main thread.
  const double bytes = main ? static_cast<double>(main->Progress().BytesReceived.load()) : 0.0;
  // An out-of-range tag falls back to 1. For example, tag 4 shows "\\" and the next line wraps it
  // to 1.
  const int tag = dirListTag_ >= 1 && dirListTag_ <= 4 ? dirListTag_ : 1;
  SetItem(main_names::kStatusBar, 3,
          platform::FormatText(Message(TMessageId::RetrievingListing), {bytes, kSpinner[tag - 1]}));
  dirListTag_ = tag == 4 ? 1 : tag + 1;
}

// Reloads the remote list only when the remote pane has focus and a connection exists. Every other
// case refreshes the local list.
void TMainForm::RefreshButtonClick() {
  if (remoteFocused_ && DrelmControl1.Connected())
    RequestRemoteListing();
  else
    RefreshLocalList();
}

// ---- the controller's events ------------------------------------------------------------------

void TMainForm::DrelmControl1DirList(engine::TDrelm& sender) {
  // The path is copied out of the report before the pane, cache and tree are updated from it.
  const std::string path = sender.Report().CurrentDir;
  StopListingProgress();
  SetCaption(main_names::kRemoteHeader, "");
  SetItem(main_names::kStatusBar, 3, path);
  // The pane shows the cache's list from here on: let go of the old one
  // before the cache changes its lists.
  remotePane_.Clear();
  // The cache entry for this path is reset and then filled by assigning the report's listing to
  // the returned reference. The pane then shows this reference.
  TDirCache::TEntries& cached = DirCache.ResetEntry(path);
  cached = sender.Report().DirList;
  DirCache.Trim(path);
  // Collects the subdirectories and links for the change-directory tree, with the flag marking a
  // link. ".." is skipped so that the tree gets no parent entry, and plain files are left out.
  std::vector<std::pair<std::string, bool>> names;
  for (const engine::TDirListEntry& entry : cached) {
    if (entry.Name == "..") continue;
    if (entry.Kind == engine::dkDirectory || entry.Kind == engine::dkLink)
      names.emplace_back(entry.Name, entry.Kind == engine::dkLink);
  }
  ChangeRemoteDirForm.UpdateTree(path, names);
  remotePane_.Show(cached, SortKey(settings::TPane::Remote), DirectoriesFirst(settings::TPane::Remote));
  // The first listing after login switches the window to the connected state. Later listings skip
  // this.
  if (!connectedShown_) ShowConnectedState();
  // Re-enables the change-directory button that ChangeRemoteDirClick disabled.
  if (!Enabled(main_names::kChangeDirButton)) SetEnabled(main_names::kChangeDirButton, true);
  // The pane's rows changed, so the buttons that depend on the selection are checked again.
  CheckRemoteChange();
}

void TMainForm::DrelmControl1ChangeDir(engine::TDrelm& sender) {
  const std::string path = sender.Report().CurrentDir;
  ChangeRemoteDirForm.AddToHistory(path);
  SetItem(main_names::kStatusBar, 3, path);
  // On a cache hit, the cached listing is shown and logged without asking the server. On a miss, a
  // new listing is requested. Either way, the path goes into the dialog's history and tree.
  if (const TDirCache::TEntries* cached = DirCache.Find(path)) {
    AddLogLine(platform::FormatText(Message(TMessageId::UsingCachedListing), {path}));
    remotePane_.Show(*cached, SortKey(settings::TPane::Remote), DirectoriesFirst(settings::TPane::Remote));
  } else {
    RequestRemoteListing();
  }
  SetCaption(main_names::kRemoteHeader, "");
  ChangeRemoteDirForm.EnsureNode(path);
  CheckRemoteChange();
}

void TMainForm::DrelmControl1NoChangeDir(engine::TDrelm& sender) {
  StopListingProgress();
  // If the window is not yet connected (for example, the start directory given at login was
  // refused), the current directory is listed so that DirList can still show the connected state.
  if (!connectedShown_) RequestRemoteListing();
  // Only workers other than the main thread are logged. The host is left empty when the worker has
  // no server information.
  if (&sender != DrelmControl1.MainThread()) {
    const std::string host = sender.ServerInfo ? sender.ServerInfo->Hostname : std::string();
    AddLogLine(platform::FormatText(Message(TMessageId::ThreadCannotChangeDir),
                                    {host, sender.Report().LastCommand}));
  }
  SetEnabled(main_names::kChangeDirButton, true);
}

// A failed listing empties the pane and logs the job's directory and file name. The window still
// reaches the connected state, so the session stays usable.
void TMainForm::DrelmControl1NoDirList(engine::TDrelm& sender) {
  StopListingProgress();
  remotePane_.Clear();
  AddLogLine(platform::FormatText(Message(TMessageId::CannotRetrieveListing),
                                  {sender.Job.RemoteDir + sender.Job.FileName}));
  if (!connectedShown_) ShowConnectedState();
  SetEnabled(main_names::kChangeDirButton, true);
  SetItem(main_names::kStatusBar, 3, sender.Report().CurrentDir);
}

// ---- the remote pane's input ----------------------------------------------------------------

void TMainForm::CheckRemoteChange() {
  const bool connected = DrelmControl1.Connected();
  const bool d = connected && remotePane_.SelectedCount() > 0;
  // The download, view and download-menu items switch together, and only when the download
  // button's state differs. This assumes the three items are always in step.
  if (d != Enabled(main_names::kDownloadButton)) {
    SetEnabled(main_names::kDownloadButton, d);
    SetEnabled(main_names::kViewFileButton, d);
    SetEnabled(main_names::kDownloadFilesItem, d);
  }
  // The tar items need exactly one selected row, and that row must have a directory icon.
  const bool t = connected && remotePane_.SelectedCount() == 1 &&
                 IsDirectoryIcon(remotePane_.Icon(remotePane_.FirstSelected()));
  if (t != Enabled(main_names::kTarDirectoryButton)) {
    SetEnabled(main_names::kTarDirectoryButton, t);
    SetEnabled(main_names::kTarDirectoryItem, t);
  }
}

void TMainForm::RemoteListViewDblClick() {
  const int row = remotePane_.FirstSelected();
  const engine::TDirListEntry* entry = remotePane_.Entry(row);
  // Only the first selected row counts. Nothing happens when that row has no entry or its icon is
  // not a directory icon. The entry's bare name is passed as a relative change.
  if (!entry || !IsDirectoryIcon(remotePane_.Icon(row))) return;
  DrelmControl1.ChangeDir(entry->Name);
}

void TMainForm::RemoteListViewKeyUp(TListKey key) {
  // Keys are ignored while disconnected. Up goes to "..", Open acts like a double click, a moved
  // selection rechecks the buttons, and Refresh requests a new listing.
  if (!DrelmControl1.Connected()) return;
  AnswerPaneKey(key, {.Up = [this] { DrelmControl1.ChangeDir(".."); },
                      .Open = [this] { RemoteListViewDblClick(); },
                      .SelectionMoved = [this] { CheckRemoteChange(); },
                      .Refresh = [this] { RequestRemoteListing(); }});
}

void TMainForm::ChangeRemoteDirClick() {
  if (!DrelmControl1.Connected()) return;
  const std::string path = DrelmControl1.RemoteDir();
  // Preselects the tree node of the current remote directory when the tree holds it.
  if (const TRemoteDirNode* node = ChangeRemoteDirForm.FindNode(path)) ChangeRemoteDirForm.SelectNode(node);
  ChangeRemoteDirForm.SetPath(path);
  if (ChangeRemoteDirForm.Execute() == forms::mrCancel) return;
  // The connection may have gone while the dialog was open.
  if (!DrelmControl1.Connected()) return;
  DrelmControl1.ChangeDir(ChangeRemoteDirForm.Path());
  // The button stays disabled until a DirList, NoChangeDir or NoDirList event enables it again.
  SetEnabled(main_names::kChangeDirButton, false);
}

}  // namespace drelm::client

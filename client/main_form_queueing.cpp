// Queueing transfers from the window: the selected rows of either pane, the
// download and upload commands, drags between the panes, files dropped from
// the desktop's file manager, and the keys and buttons of the queue and the
// failure list.
#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <unordered_map>

#include "client/display_name.h"
#include "client/main_form.h"
#include "client/pane_sort.h"
#include "engine/command_text.h"
#include "engine/date_time.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"

namespace drelm::client {

using engine::TFTPJob;
using forms::TElement;
using settings::TPane;

namespace {

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A name for the log: line breaks and zero bytes written out.
std::string VisibleName(std::string_view name) {
  std::string shown;
  for (char c : name) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return DisplayName(shown);
}

// The remote pane's dates by name without letter case; the first row of a
// name wins, as a search from the top would find it.
std::unordered_map<std::string, engine::TDateTime> RemoteDatesByName(const TPaneModel& pane) {
  std::unordered_map<std::string, engine::TDateTime> dates;
  dates.reserve(static_cast<std::size_t>(pane.RowCount()));
  for (int row = 0; row < pane.RowCount(); ++row)
    if (const engine::TDirListEntry* entry = pane.Entry(row))
      dates.emplace(LowerCase(entry->Name), entry->Date);
  return dates;
}

// A dropped path split into its folder (ending with "/") and its name; the
// name is empty for the root. A trailing "/" names the folder before it.
std::pair<std::string, std::string> SplitDroppedPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The session log's line for a name that cannot be queued because it holds
// a line break or NUL.
std::string NotQueuedLine(std::string_view name) {
  std::string quoted = "\"";
  quoted += VisibleName(name);
  quoted += '"';
  std::string line = "! ";
  line += engine::CommandBreakText(quoted);
  line += ": not queued";
  return line;
}

}  // namespace

// A pipe or a device would keep the upload waiting for data that may never
// come: only regular files (and paths that are gone, which fail at once)
// are uploaded.
bool TMainForm::UploadableFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return true;
  AddLogLine("! Not a file or a folder: " + VisibleName(path));
  return false;
}

void TMainForm::WireQueueing() {
  TElement& clearQueue =
      Add(main_names::kClearQueueButton, forms::TElementKind::ToolButton, main_names::kQueueToolBar, "Clear");
  clearQueue.Hint = "Clear Queue";
  Add(main_names::kFailureToolBar, forms::TElementKind::ToolBar, main_names::kFailuresPage);
  Add(main_names::kClearFailuresButton, forms::TElementKind::ToolButton, main_names::kFailureToolBar,
      "Clear List")
      .Hint = "Clear List";
  Add(main_names::kResubmitButton, forms::TElementKind::ToolButton, main_names::kFailureToolBar,
      "Resubmit Job")
      .Hint = "Resubmit Job";

  OnClick(main_names::kDownloadButton, [this] { DownloadButtonClick(); });
  OnClick(main_names::kDownloadFilesItem, [this] { DownloadButtonClick(); });
  OnClick(main_names::kUploadButton, [this] { UploadButtonClick(); });
  OnClick(main_names::kUploadFilesItem, [this] { UploadButtonClick(); });
  OnClick(main_names::kClearQueueButton, [this] { ToolButton18Click(); });
  OnClick(main_names::kClearFailuresButton, [this] { ToolButton5Click(); });
  OnClick(main_names::kResubmitButton, [this] { ToolButton7Click(); });
}

// ---- the panes ------------------------------------------------------------------------------

void TMainForm::QueueSelectedItems(TPane source) {
  thread_.Check("TMainForm::QueueSelectedItems");
  // The jobs go to the main connection's account: without one there is no
  // server to send them to.
  engine::TFTPServerInfo* account = DrelmControl1.ServerInfo();
  if (!DrelmControl1.Connected() || account == nullptr) return;
  const bool remote = source == TPane::Remote;
  TPaneModel& pane = remote ? remotePane_ : localPane_;
  std::unordered_map<std::string, engine::TDateTime> remoteDates;
  if (!remote) remoteDates = RemoteDatesByName(remotePane_);
  const std::string localDir = DirBrowser1.Directory();
  const std::string remoteDir = DrelmControl1.RemoteDir();

  std::vector<int> stillSelected;
  std::vector<std::unique_ptr<TFTPJob>> jobs;
  for (int row : pane.SelectedRows()) {
    const engine::TDirListEntry* entry = pane.Entry(row);
    const int icon = pane.Icon(row);
    // Links stay selected: "Get Link As File" fetches them.
    if (entry == nullptr || icon == kIconLink) {
      stillSelected.push_back(row);
      continue;
    }
    if (entry->Name == ".." || entry->Name == ".") continue;
    // The name goes into the server's commands; a local name may hold any
    // byte but "/" and NUL.
    if (engine::HoldsCommandBreak(entry->Name)) {
      AddLogLine(NotQueuedLine(entry->Name));
      continue;
    }
    const bool folder = icon == kIconDirectory;
    if (!remote && !folder && !UploadableFile(localDir + entry->Name)) continue;
    auto job = std::make_unique<TFTPJob>();
    job->MaxAttempts = queue_.MaxAttempts();
    job->SetServerInfo(account);
    job->LocalDir = localDir;
    job->RemoteDir = remoteDir;
    job->FileName = entry->Name;
    job->Size = entry->Size;
    job->Date = entry->Date;
    if (!remote) {
      auto found = remoteDates.find(LowerCase(entry->Name));
      if (found != remoteDates.end())
        job->Date = found->second;
      else
        job->Flags |= engine::jfNoResume;
    }
    if (remote)
      job->Kind = folder ? engine::jkExplore : engine::jkDownload;
    else
      job->Kind = folder ? engine::jkLocExplore : engine::jkUpload;
    SetTransferFlags(*job, queue_.Switches);
    jobs.push_back(std::move(job));
  }
  pane.SetSelection(stillSelected);
  if (remote)
    CheckRemoteChange();
  else
    CheckLocalChange();
  // One announcement of the count for the whole selection.
  TTransferQueue::TBatch batch(queue_);
  for (auto& job : jobs) queue_.AppendQueueRow(std::move(job));
}

void TMainForm::DownloadButtonClick() { QueueSelectedItems(TPane::Remote); }

void TMainForm::UploadButtonClick() { QueueSelectedItems(TPane::Local); }

void TMainForm::ListViewDrop(std::string_view target, std::string_view source) {
  if (!DrelmControl1.Connected()) return;
  if (target == main_names::kLocalList && source == main_names::kRemoteList)
    QueueSelectedItems(TPane::Remote);
  if (target == main_names::kRemoteList && source == main_names::kLocalList) QueueSelectedItems(TPane::Local);
}

void TMainForm::RemoteListViewDropFiles(const std::vector<std::string>& paths) {
  thread_.Check("TMainForm::RemoteListViewDropFiles");
  engine::TFTPServerInfo* account = DrelmControl1.ServerInfo();
  if (!DrelmControl1.Connected() || account == nullptr) return;
  const std::string remoteDir = DrelmControl1.RemoteDir();
  TTransferQueue::TBatch batch(queue_);
  for (const std::string& path : paths) {
    auto [folder, name] = SplitDroppedPath(path);
    if (folder.empty() || name.empty() || name == "." || name == "..") continue;
    if (engine::HoldsCommandBreak(name)) {
      AddLogLine(NotQueuedLine(name));
      continue;
    }
    if (!UploadableFile(path)) continue;
    auto job = std::make_unique<TFTPJob>();
    job->Kind = engine::jkUpload;
    job->Date = engine::Now();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      // A folder is uploaded as a walk of its tree.
      if (S_ISDIR(info.st_mode))
        job->Kind = engine::jkLocExplore;
      else
        job->Size = static_cast<std::int64_t>(info.st_size);
      job->Date = engine::UnixTimeToDateTime(info.st_mtime);
    }
    job->MaxAttempts = queue_.MaxAttempts();
    job->SetServerInfo(account);
    job->LocalDir = folder;
    job->FileName = name;
    job->RemoteDir = remoteDir;
    SetTransferFlags(*job, queue_.Switches);
    queue_.AppendQueueRow(std::move(job));
  }
}

// ---- the queue and the failure list -------------------------------------------------------

void TMainForm::QueueListKeyUp(TListKey key) {
  if (key != TListKey::Delete) return;
  queue_.RemoveQueueRows(queueLists_.QueueModel().SelectedRows());
}

void TMainForm::QueueListDragDrop(int targetRow) {
  if (targetRow < 0 || targetRow >= queue_.Count()) return;
  TQueueListModel& model = queueLists_.QueueModel();
  queue_.MoveQueueRows(model.SelectedRows(), targetRow);
  model.ClearSelection();
}

void TMainForm::ToolButton18Click() {
  queue_.ClearQueue();
  queue_.UpdateQueueCount();
}

void TMainForm::ToolButton5Click() { queue_.ClearFailures(); }

void TMainForm::ToolButton7Click() { queue_.ResubmitFailures(queueLists_.FailureModel().SelectedRows()); }

void TMainForm::FailureListviewKeyUp(TListKey key) {
  if (key != TListKey::Delete) return;
  queue_.DeleteFailures(queueLists_.FailureModel().SelectedRows());
}

}  // namespace drelm::client

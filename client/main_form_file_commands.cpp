// The file commands of both panes: deleting, renaming, creating folders,
// permissions, typed commands, comparing the panes, folder and server
// information, queued fetches (TAR, link as file, tree deletion) and
// handing local files to other programs. Remote commands go to the main
// connection as one command list whose completion refreshes the listing.
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "client/attrib_form.h"
#include "client/dir_compare.h"
#include "client/dir_info.h"
#include "client/file_command_lists.h"
#include "client/info_forms.h"
#include "client/main_form.h"
#include "client/main_form_events.h"
#include "client/pane_sort.h"
#include "engine/command_text.h"
#include "engine/date_time.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/child_process.h"
#include "platform/text_format.h"

namespace drelm::client {

using engine::TFTPJob;
using language::TMessageId;
using platform::FormatText;
using settings::TPane;

namespace {

// A local name the pane may join to its folder: one path component.
bool IsPlainName(const std::string& name) {
  // "a.txt" passes; "", ".", "..", and "d/x" fail. The NUL test matters because c_str() would cut
  // the name at an embedded zero byte.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

// ---- deleting ------------------------------------------------------------------------------

bool TMainForm::ConfirmDelete() {
  // Only OK confirms; closing the box any other way counts as no.
  return ShowMessageBox(Message(TMessageId::ConfirmDeleteFiles), language::mkWarning, forms::bsOKCancel) ==
         forms::mrOK;
}

void TMainForm::DeleteLocalFiles() {
  thread_.Check("TMainForm::DeleteLocalFiles");
  std::vector<std::string> paths;
  // Entries that are not plain names, including "..", are dropped without a message. The list may
  // end up empty, which LocalDeleteDone ignores.
  for (const engine::TDirListEntry* entry : localPane_.SelectedEntries())
    if (entry && IsPlainName(entry->Name)) paths.push_back(DirBrowser1.Directory() + entry->Name);
  localDeleter_.Delete(paths, recycleBin_);
}

void TMainForm::LocalDeleteDone(const std::vector<std::string>& paths, bool trash, bool ok) {
  // Only failures are reported, as one line. With three paths it reads "first (+2)".
  if (ok || paths.empty()) return;
  std::string what = paths.front();
  if (paths.size() > 1) what += FormatText(" (+%d)", {static_cast<int>(paths.size() - 1)});
  AddLogLine(
      OneLogLine(FormatText(trash ? "! Could not move %s to the trash" : "! Could not delete %s", {what})));
}

void TMainForm::DeleteRemoteFiles() {
  thread_.Check("TMainForm::DeleteRemoteFiles");
  if (!DrelmControl1.Connected()) return;
  std::vector<TRemoteRowName> rows;
  for (int row : remotePane_.SelectedRows())
    if (const engine::TDirListEntry* entry = remotePane_.Entry(row))
      rows.push_back({entry->Name, IsDirectoryIcon(remotePane_.Icon(row))});
  const TCommandList list = DeleteCommands(rows);
  SubmitCommandList(list.Text, list.Refused);
}

void TMainForm::RecursiveDelete1Click() {
  engine::TFTPServerInfo* account = DrelmControl1.ServerInfo();
  if (!DrelmControl1.Connected() || account == nullptr || remotePane_.SelectedCount() != 1) return;
  const int row = remotePane_.FirstSelected();
  const engine::TDirListEntry* entry = remotePane_.Entry(row);
  // Acts only on exactly one selected folder that is not "..". A name FitsCommandList rejects is
  // reported as refused instead of queued.
  if (!entry || entry->Name == ".." || remotePane_.Icon(row) != kIconDirectory) return;
  if (!FitsCommandList(entry->Name)) {
    SubmitCommandList("", {entry->Name});
    return;
  }
  auto job = std::make_unique<TFTPJob>();
  job->Kind = engine::jkRecDelete;
  job->SetServerInfo(account);
  job->RemoteDir = DrelmControl1.RemoteDir();
  job->FileName = entry->Name;
  job->Size = 0;
  job->Date = engine::Now();
  // A tree deletion is tried only once.
  job->MaxAttempts = 1;
  SetTransferFlags(*job, queue_.Switches);
  queue_.AppendQueueRow(std::move(job));
}

void TMainForm::DrelmControl1RecDelete(engine::TDrelm& sender) {
  const std::string path = sender.Job.RemoteDir + sender.Job.FileName;
  // With no account the host is empty, so the caption test below matches only an empty remote
  // host.
  const std::string host = sender.ServerInfo ? sender.ServerInfo->Hostname : std::string();
  AddLogLine(OneLogLine(FormatText(Message(TMessageId::TreeDeleted), {path, host})));
  // This is the same test UploadCompleted uses: a refresh is requested only when the shown folder
  // on the same host changed and no listing is already pending.
  if (DrelmControl1.Connected() && DrelmControl1.RemoteHost() == host &&
      sender.Job.RemoteDir == DrelmControl1.RemoteDir() && !DirListTimerRunning())
    SetCaption(main_names::kRemoteHeader, Message(TMessageId::RefreshNeeded));
}

void TMainForm::DrelmControl1RecDeleteFailed(engine::TDrelm& sender) {
  const std::string path = sender.Job.RemoteDir + sender.Job.FileName;
  const std::string host = sender.ServerInfo ? sender.ServerInfo->Hostname : std::string();
  AddLogLine(OneLogLine(
      FormatText(Message(TMessageId::TreeDeleteFailed), {path, host, sender.Report().ErrorMessage})));
}

// ---- command lists ---------------------------------------------------------------------------

void TMainForm::SubmitCommandList(const std::string& text, const std::vector<std::string>& refused,
                                  bool typed) {
  // Refused names are logged first, even when nothing is sent or the connection is down.
  for (const std::string& name : refused)
    AddLogLine(OneLogLine("! Not sent (a line break, a zero byte or \";\" in the name): " + name));
  if (text.empty() || !DrelmControl1.Connected()) return;
  // Only one list waits at a time; a newer list replaces the older one, which is logged as not
  // sent.
  if (!waitingCommandList_.empty())
    AddLogLine("! Not sent, the connection is busy: " + OneLogLine(waitingCommandList_));
  // The main connection takes a job only when it has none (a list given
  // while it lists a folder would be lost): the list waits until the
  // connection reports that it is idle, or until its time is up.
  waitingCommandList_ = text;
  waitingListTyped_ = typed;
  OfferWaitingCommandList();
  // If a timer is already running from an earlier list, it is kept, so a replacing list gets only
  // the remaining time and not a fresh wait.
  if (!waitingCommandList_.empty() && host_.Loop && commandListTimer_ == 0) {
    commandListTimer_ = host_.Loop->StartTimer(host_.CommandListWaitMs, false, [this] {
      // The id is zeroed first, so GiveUpWaitingCommandList does not try to cancel a timer that
      // has already fired.
      commandListTimer_ = 0;
      GiveUpWaitingCommandList();
    });
  }
}

void TMainForm::OfferWaitingCommandList() {
  if (waitingCommandList_.empty()) return;
  const engine::TDrelm* main = DrelmControl1.MainThread();
  // The acquire load reads the kind the worker stored. While the main connection has any job, the
  // list keeps waiting.
  if (main != nullptr && main->Job.Kind.load(std::memory_order_acquire) != engine::jkIdle) return;
  // With no main connection, the list is dropped below without a log line.
  if (main != nullptr) {
    TFTPJob job;
    job.Kind = engine::jkCustom;
    job.RemoteDir = DrelmControl1.RemoteDir();
    // The whole list travels in FileName as one custom job.
    job.FileName = waitingCommandList_;
    // customCommandPending_ is set only when the list is actually submitted, so a list dropped or
    // given up leaves the flag untouched.
    if (waitingListTyped_) customCommandPending_ = true;
    DrelmControl1.SubmitJob(job);
  }
  waitingCommandList_.clear();
  // The list has left the waiting slot, so its give-up timer is no longer needed.
  if (host_.Loop && commandListTimer_ != 0) host_.Loop->CancelTimer(commandListTimer_);
  commandListTimer_ = 0;
}

void TMainForm::GiveUpWaitingCommandList() {
  if (waitingCommandList_.empty()) return;
  AddLogLine("! Not sent, the connection is busy: " + OneLogLine(waitingCommandList_));
  waitingCommandList_.clear();
  if (host_.Loop && commandListTimer_ != 0) host_.Loop->CancelTimer(commandListTimer_);
  commandListTimer_ = 0;
}

void TMainForm::DrelmControl1CustomComplete(engine::TDrelm& sender) {
  if (&sender != DrelmControl1.MainThread()) return;
  // A typed list uses up the flag and gets no refresh. Any other list (delete, rename, chmod, MKD)
  // triggers a new listing. Completions from other workers are ignored.
  if (customCommandPending_)
    customCommandPending_ = false;
  else
    RequestRemoteListing();
}

void TMainForm::SendCommand1Click() {
  if (!view_ || !DrelmControl1.Connected()) return;
  std::string answer;
  if (!view_->InputQuery(Message(TMessageId::CustomCommandCaption), Message(TMessageId::CustomCommandPrompt),
                         answer) ||
      answer.empty())
    return;
  // TypedCommands splits the answer and reports refused parts, which are logged before sending.
  const TCommandList list = TypedCommands(answer);
  // Marked as typed once it is given to the main connection: a list that is
  // never sent must not swallow the refresh of the next one.
  SubmitCommandList(list.Text, list.Refused, true);
}

// ---- renaming ----------------------------------------------------------------------------------

void TMainForm::Rename1Click() {
  const engine::TDirListEntry* entry = localPane_.Entry(localPane_.FirstSelected());
  // Nothing is selected, or the selection is not a plain local name.
  if (!view_ || !entry || !IsPlainName(entry->Name)) return;
  std::string answer = entry->Name;
  if (!view_->InputQuery(Message(TMessageId::RenameCaption), Message(TMessageId::NewNamePrompt), answer))
    return;
  // A name, never a path: the file stays in the pane's folder.
  if (answer == entry->Name || !IsPlainName(answer)) return;
  const std::string folder = DirBrowser1.Directory();
  // A failed rename is silent here, unlike ListEdited, which shows a message.
  if (std::rename((folder + entry->Name).c_str(), (folder + answer).c_str()) == 0) RefreshLocalList();
}

bool TMainForm::ListCanEdit(std::string_view list, int row) const {
  if (list == main_names::kLocalList) {
    const engine::TDirListEntry* entry = localPane_.Entry(row);
    // ".." is never editable, and the remote list is editable only while connected. Any other list
    // name gives false.
    return entry && entry->Name != "..";
  }
  if (list == main_names::kRemoteList) {
    const engine::TDirListEntry* entry = remotePane_.Entry(row);
    return DrelmControl1.Connected() && entry && entry->Name != "..";
  }
  return false;
}

bool TMainForm::ListEdited(std::string_view list, int row, const std::string& text) {
  thread_.Check("TMainForm::ListEdited");
  if (!ListCanEdit(list, row)) return false;
  if (list == main_names::kRemoteList) {
    const std::string old = remotePane_.Entry(row)->Name;
    // Returning false keeps the old text in place; the listing that follows the command list shows
    // the result.
    if (text.empty() || text == old) return false;
    const TCommandList commands = RenameCommands(old, text);
    SubmitCommandList(commands.Text, commands.Refused);
    return false;  // the listing that follows shows the new name
  }
  const std::string old = localPane_.Entry(row)->Name;
  if (text == old) return false;
  const std::string folder = DirBrowser1.Directory();
  // An empty or invalid name fails IsPlainName and gets the same message as a failed rename.
  if (!IsPlainName(text) || std::rename((folder + old).c_str(), (folder + text).c_str()) != 0) {
    ShowMessageBox(FormatText(Message(TMessageId::CannotRename), {old, text}), language::mkError,
                   forms::bsOK);
    return false;
  }
  RefreshLocalList();
  return true;
}

void TMainForm::Rename2Click() {
  const engine::TDirListEntry* entry = remotePane_.Entry(remotePane_.FirstSelected());
  if (!view_ || !entry || !DrelmControl1.Connected()) return;
  const std::string old = entry->Name;
  std::string answer = old;
  if (!view_->InputQuery(Message(TMessageId::RenameFileCaption),
                         FormatText(Message(TMessageId::RenamePrompt), {old}), answer) ||
      answer.empty())
    return;
  // The answer is not compared with the old name; RenameCommands decides what is sent or refused.
  const TCommandList commands = RenameCommands(old, answer);
  SubmitCommandList(commands.Text, commands.Refused);
}

// ---- creating folders -----------------------------------------------------------------------

void TMainForm::NewDirectory1Click() {
  if (!view_) return;
  std::string answer;
  if (!view_->InputQuery(Message(TMessageId::CreateNewDirectoryCaption),
                         Message(TMessageId::DirectoryNamePrompt), answer) ||
      answer.empty())
    return;
  // One new folder inside the pane's folder, never a path leading out of it.
  const bool made = IsPlainName(answer) && ::mkdir((DirBrowser1.Directory() + answer).c_str(), 0777) == 0;
  if (!made) {
    ShowMessageBox(Message(TMessageId::CannotCreateDirectory), language::mkError, forms::bsOK);
    return;
  }
  RefreshLocalList();
}

void TMainForm::CreateRemoteDirClick() {
  if (!view_ || !DrelmControl1.Connected()) return;
  std::string answer;
  if (!view_->InputQuery(Message(TMessageId::CreateDirectoryCaption),
                         Message(TMessageId::SecondDirectoryNamePrompt), answer))
    return;
  // "MKD" without a name is only an error reply: nothing is sent.
  if (answer.empty()) return;
  const TCommandList commands = MakeDirCommands(answer);
  SubmitCommandList(commands.Text, commands.Refused);
}

// ---- permissions -------------------------------------------------------------------------------

int TMainForm::ShowDialog(forms::TForm& form) {
  // The view is optional; without a MakeDialogView the form shows with no view attached.
  std::unique_ptr<forms::TFormView> view = host_.MakeDialogView ? host_.MakeDialogView(form) : nullptr;
  if (view) form.AttachView(view.get());
  try {
    // A translation error is shown, but the dialog still opens untranslated.
    if (Resloader1.FileExists()) Resloader1.TranslateForm(form, form.Name());
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  settings::ShowCaptionColors(form, captionColors_);
  const int result = form.ShowModal();
  // The view is detached before it is destroyed at return, so the form keeps no pointer to it.
  form.AttachView(nullptr);
  return result;
}

void TMainForm::SetAttributes1Click() {
  if (!DrelmControl1.Connected()) return;
  const engine::TDirListEntry* first = remotePane_.Entry(remotePane_.FirstSelected());
  if (!first) return;
  TAttribForm dialog;
  // The dialog starts from the first selected entry's attributes, but the chosen mode is applied
  // to every selected entry.
  if (!dialog.Fill(first->Attributes)) {
    ShowError(Message(TMessageId::NoFileAttributes));
    return;
  }
  if (ShowDialog(dialog) != forms::mrOK) return;
  std::vector<std::string> names;
  for (const engine::TDirListEntry* entry : remotePane_.SelectedEntries())
    if (entry) names.push_back(entry->Name);
  const TCommandList commands = ChmodCommands(dialog.Mode(), names);
  SubmitCommandList(commands.Text, commands.Refused);
}

// ---- comparing and information -------------------------------------------------------------------

void TMainForm::CompareButtonClick() {
  TPaneModel& source = remoteFocused_ ? remotePane_ : localPane_;
  TPaneModel& target = remoteFocused_ ? localPane_ : remotePane_;
  // The focused pane's selection is replaced by ComparePanes' result. The matching change check
  // then updates that pane's dependent state.
  source.SetSelection(ComparePanes(source, target));
  if (&source == &localPane_)
    CheckLocalChange();
  else
    CheckRemoteChange();
}

void TMainForm::ShowDirInfo(TPane pane) {
  const bool remote = pane == TPane::Remote;
  const TPaneModel& model = remote ? remotePane_ : localPane_;
  std::vector<TDirInfoRow> rows;
  // Every row is summed, including ".."; the selected flag lets SumDirInfo count the selection
  // separately.
  rows.reserve(static_cast<std::size_t>(model.RowCount()));
  for (int row = 0; row < model.RowCount(); ++row) {
    const engine::TDirListEntry* entry = model.Entry(row);
    if (!entry) continue;
    rows.push_back({entry->Name, model.Icon(row), entry->Size, model.Selected(row)});
  }
  TDirInfoForm dialog;
  std::string path;
  if (!remote)
    path = DirBrowser1.Directory();
  else if (DrelmControl1.Connected())
    path = DrelmControl1.RemoteDir();
  dialog.Show(Message(remote ? TMessageId::RemoteDirInfoCaption : TMessageId::LocalDirInfoCaption), path,
              SumDirInfo(rows));
  ShowDialog(dialog);
}

void TMainForm::DirInfoButtonClick() { ShowDirInfo(remoteFocused_ ? TPane::Remote : TPane::Local); }

void TMainForm::InfoButtonClick() {
  if (!DrelmControl1.Connected()) return;
  TInfoForm dialog;
  dialog.Show(DrelmControl1.RemoteHost(), DrelmControl1.RemoteAddr(), serverSystemType_,
              Message(serverRestSupported_ ? TMessageId::Yes : TMessageId::No));
  ShowDialog(dialog);
}

// ---- queued fetches ------------------------------------------------------------------------------

void TMainForm::GetTarDirectoryClick() {
  engine::TFTPServerInfo* account = DrelmControl1.ServerInfo();
  if (!DrelmControl1.Connected() || account == nullptr || remotePane_.SelectedCount() != 1) return;
  const int row = remotePane_.FirstSelected();
  const engine::TDirListEntry* entry = remotePane_.Entry(row);
  if (!entry || !IsDirectoryIcon(remotePane_.Icon(row)) || entry->Name == "..") return;
  // The name also becomes the local file's name: one component, no break.
  if (!IsPlainName(entry->Name) || engine::HoldsCommandBreak(entry->Name)) {
    SubmitCommandList("", {entry->Name});
    return;
  }
  auto job = std::make_unique<TFTPJob>();
  job->Kind = engine::jkDownload;
  job->SetServerInfo(account);
  job->MaxAttempts = queue_.MaxAttempts();
  job->LocalDir = DirBrowser1.Directory();
  job->RemoteDir = DrelmControl1.RemoteDir();
  job->FileName = entry->Name + ".tar";
  job->Size = 0;
  job->Date = engine::Now();
  // These flags are set directly, not from the queue switches, and the job gets the queue's
  // attempt count.
  job->Flags = engine::jfNoResume | engine::jfBinary;
  queue_.AppendQueueRow(std::move(job));
}

void TMainForm::GetAsFile1Click() {
  engine::TFTPServerInfo* account = DrelmControl1.ServerInfo();
  if (!DrelmControl1.Connected() || account == nullptr || remotePane_.SelectedCount() != 1) return;
  const int row = remotePane_.FirstSelected();
  const engine::TDirListEntry* entry = remotePane_.Entry(row);
  // Only a link row qualifies. Its date comes from the listing, and it is tried once.
  if (!entry || remotePane_.Icon(row) != kIconLink) return;
  if (!IsPlainName(entry->Name) || engine::HoldsCommandBreak(entry->Name)) {
    SubmitCommandList("", {entry->Name});
    return;
  }
  auto job = std::make_unique<TFTPJob>();
  job->Kind = engine::jkDownload;
  job->SetServerInfo(account);
  job->LocalDir = DirBrowser1.Directory();
  SetTransferFlags(*job, queue_.Switches);
  job->RemoteDir = DrelmControl1.RemoteDir();
  job->FileName = entry->Name;
  job->Size = 0;
  job->Date = entry->Date;
  job->MaxAttempts = 1;
  queue_.AppendQueueRow(std::move(job));
}

// ---- other programs ------------------------------------------------------------------------------

void TMainForm::Open1Click() {
  const engine::TDirListEntry* entry = localPane_.Entry(localPane_.FirstSelected());
  // Only plain names are joined to the pane's folder, so nothing outside it is opened.
  if (entry && IsPlainName(entry->Name) && host_.Desktop)
    host_.Desktop->Open(DirBrowser1.Directory() + entry->Name);
}

void TMainForm::OpeninNotepad1Click() {
  const int row = localPane_.FirstSelected();
  const engine::TDirListEntry* entry = localPane_.Entry(row);
  // Files only; folders go to OpeninExplorer1Click.
  if (entry && !IsDirectoryIcon(localPane_.Icon(row)) && IsPlainName(entry->Name) && host_.Desktop)
    host_.Desktop->EditFile(DirBrowser1.Directory() + entry->Name);
}

void TMainForm::OpeninExplorer1Click() {
  const int row = localPane_.FirstSelected();
  const engine::TDirListEntry* entry = localPane_.Entry(row);
  // Here only the directory icon gates the name; "..", which IsPlainName would reject, opens the
  // parent folder. Both branches yield Directory() + name.
  if (entry && IsDirectoryIcon(localPane_.Icon(row)) && host_.Desktop)
    host_.Desktop->OpenFolder(entry->Name == ".." ? DirBrowser1.Directory() + ".."
                                                  : DirBrowser1.Directory() + entry->Name);
}

void TMainForm::OpenCurrentinExplorer1Click() {
  if (host_.Desktop) host_.Desktop->OpenFolder(DirBrowser1.Directory());
}

void TMainForm::CommandPromptHere1Click() {
  // The empty command opens a bare terminal in the pane's folder.
  if (host_.Desktop && !host_.Desktop->RunInTerminal({}, DirBrowser1.Directory()))
    AddLogLine("! No terminal emulator found (x-terminal-emulator, xterm ...)");
}

void TMainForm::TelnettoHost1Click() {
  if (!DrelmControl1.Connected() || !host_.Desktop) return;
  const std::string host = DrelmControl1.RemoteHost();
  // The host goes to the program as one argument; "-" in front would make it an option.
  if (host.empty() || host.front() == '-') return;
  std::vector<std::string> command;
  // telnet is tried first, then nc on port 23. "--" also ends option parsing for either program.
  if (platform::FindProgram("telnet"))
    command = {"telnet", "--", host};
  else if (platform::FindProgram("nc"))
    command = {"nc", "--", host, "23"};
  if (command.empty()) {
    AddLogLine("! Neither telnet nor nc is installed");
    return;
  }
  if (!host_.Desktop->RunInTerminal(command, {}))
    AddLogLine("! No terminal emulator found to run " + command.front() + " to " + OneLogLine(host));
}

}  // namespace drelm::client

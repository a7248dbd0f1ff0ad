// The controller's events the main window answers itself (see
// main_form_events.h); browsing and the queue bind their own.
#include "client/main_form_events.h"

#include <algorithm>
#include <cstdint>

#include "client/byte_size.h"
#include "client/main_form.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/proxy_mode.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/text_format.h"

namespace drelm::client {

using engine::TDrelm;
using engine::TFTPJob;
using language::TMessageId;
using platform::FormatText;

namespace {

// Reads the host name through ServerInfo with no check, so every handler below that calls it needs
// a worker that carries an account.
const std::string& Host(const TDrelm& worker) { return worker.ServerInfo->Hostname; }

// A size for FormatByteSize, which counts in 32 bits.
std::int32_t ByteCount(std::int64_t size) {
  // Values above INT32_MAX are cut to it and negative values become 0. For example, a
  // 5,368,709,120-byte job logs as 2,147,483,647 bytes, and -1 logs as 0.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 0, INT32_MAX));
}

// The queue's handler, bound before, runs inside ours.
engine::TDrelmEvent Around(engine::TDrelmEvent inner, std::function<void(TDrelm&)> before,
                           std::function<void(TDrelm&)> after = nullptr) {
  // Calls before, then inner, then after; each one may be empty and is then skipped. Bind passes
  // the controller's current handler as inner, so the queue's handler must already be in place or
  // its part is silently absent.
  return [inner = std::move(inner), before = std::move(before), after = std::move(after)](TDrelm& worker) {
    if (before) before(worker);
    if (inner) inner(worker);
    if (after) after(worker);
  };
}

// Unlike Around, before is called unconditionally, so it must not be empty. Only inner receives
// the job.
engine::TDrelmJobEvent Before(engine::TDrelmJobEvent inner, std::function<void(TDrelm&)> before) {
  return [inner = std::move(inner), before = std::move(before)](TDrelm& worker, TFTPJob& job) {
    before(worker);
    if (inner) inner(worker, job);
  };
}

}  // namespace

// Takes the text by value, so the caller's string is unchanged. Each bad character becomes one
// blank, so the length stays the same: "a\r\nb" becomes "a  b".
std::string OneLogLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
  return text;
}

// bound_ stops a second call from wrapping the queue's handlers again. A double wrap would log
// every line and play every sound twice.
void TMainFormEvents::Bind() {
  if (bound_) return;
  engine::TDrelmControl& c = form_.DrelmControl1;
  // These twelve handlers are assigned outright, replacing anything already there. Unbind clears
  // exactly these twelve.
  c.OnConnect = [this](TDrelm& w) { DrelmControl1Connect(w); };
  c.OnConnecting = [this](TDrelm& w) { DrelmControl1Connecting(w); };
  c.OnNoLogin = [this](TDrelm& w) { DrelmControl1NoLogin(w); };
  c.OnAbend = [this](TDrelm& w) { DrelmControl1Abend(w); };
  c.OnResponse = [this](TDrelm& w) { DrelmControl1Response(w); };
  c.OnSendCommand = [this](TDrelm& w) { DrelmControl1SendCommand(w); };
  c.OnAuthFail = [this](TDrelm& w) { DrelmControl1AuthFail(w); };
  c.OnSpaceWarn = [this](TDrelm& w) { DrelmControl1SpaceWarn(w); };
  c.OnSocketError = [this](TDrelm& w) { DrelmControl1SocketError(w); };
  c.OnDiskFull = [this](TDrelm& w) { DrelmControl1DiskFull(w); };
  c.OnLoginAttempt = [this](TDrelm& w) { DrelmControl1LoginAttempt(w); };
  c.OnNoMkDir = [this](TDrelm& w) { DrelmControl1NoMkDir(w); };
  // A certificate the user may trust: asked once the queue has taken the failure.
  c.OnJobNoLogin = Around(c.OnJobNoLogin, nullptr, [this](TDrelm& w) { form_.CertificateRefused(w, false); });
  // Events the queue also answers: the log line first, then the queue.
  c.OnEndExplore = Around(c.OnEndExplore, [this](TDrelm& w) { DrelmControl1EndExplore(w); });
  c.OnEndLocExplore = Around(c.OnEndLocExplore, [this](TDrelm& w) { DrelmControl1EndLocExplore(w); });
  c.OnRestMismatch = Around(c.OnRestMismatch, [this](TDrelm& w) { DrelmControl1RestMismatch(w); });
  c.OnDownloadSkip = Around(c.OnDownloadSkip, [this](TDrelm& w) { DrelmControl1DownloadSkip(w); });
  c.OnExploreFail = Around(c.OnExploreFail, [this](TDrelm& w) { DrelmControl1ExploreFail(w); });
  // A transfer's end: the sound first, then the queue (its log line, the
  // byte counter, the row), then what the window keeps of it.
  c.OnEndDownload = Around(
      c.OnEndDownload, [this](TDrelm&) { form_.PlayEventSound(TEventSound::Download); },
      [this](TDrelm& w) { DownloadCompleted(w); });
  c.OnEndUpload = Around(
      c.OnEndUpload, [this](TDrelm&) { form_.PlayEventSound(TEventSound::Upload); },
      [this](TDrelm& w) { UploadCompleted(w); });
  // Checked when the event fires, not at bind time, so failures reported while the queue is
  // closing make no sound.
  const auto failureSound = [this](TDrelm&) {
    if (!form_.Queue().Closing) form_.PlayEventSound(TEventSound::Failure);
  };
  // The sound comes before the queue's handler, and the window adds nothing after it.
  c.OnFailDownload = Before(c.OnFailDownload, failureSound);
  c.OnFailUpload = Before(c.OnFailUpload, failureSound);
  bound_ = true;
}

void TMainFormEvents::Unbind() {
  if (!bound_) return;
  engine::TDrelmControl& c = form_.DrelmControl1;
  // Only the twelve plain handlers are cleared. The wrapped ones keep the window's parts, which
  // still capture this.
  for (engine::TDrelmEvent* event :
       {&c.OnConnect, &c.OnConnecting, &c.OnNoLogin, &c.OnAbend, &c.OnResponse, &c.OnSendCommand,
        &c.OnAuthFail, &c.OnSpaceWarn, &c.OnSocketError, &c.OnDiskFull, &c.OnLoginAttempt, &c.OnNoMkDir})
    *event = nullptr;
  bound_ = false;
}

// Compares addresses: a worker counts as the main connection only if it is the very object
// MainThread returns. If MainThread returns null, no worker matches.
bool TMainFormEvents::IsMainConnection(const TDrelm& worker) const {
  return &worker == form_.DrelmControl1.MainThread();
}

// Every session log line passes through OneLogLine, so a server reply or file name containing line
// breaks still adds exactly one line.
void TMainFormEvents::Log(const std::string& line) { form_.AddLogLine(OneLogLine(line)); }

// ---- connecting and logging on --------------------------------------------------------

void TMainFormEvents::DrelmControl1Connect(TDrelm& worker) {
  // Only the two USER proxy modes log the proxy line. Any other proxy mode, or no proxy, logs the
  // host name.
  const bool throughProxy =
      worker.Settings().UseProxy &&
      (worker.Settings().ProxyMode == engine::pmUSER || worker.Settings().ProxyMode == engine::pmUSERLogin);
  if (throughProxy)
    Log(form_.Message(TMessageId::ConnectedToProxy));
  else
    Log(FormatText(form_.Message(TMessageId::ConnectedToHost), {Host(worker)}));
}

void TMainFormEvents::DrelmControl1Connecting(TDrelm& /*worker*/) {
  Log(form_.Message(TMessageId::Connecting));
}

void TMainFormEvents::DrelmControl1NoLogin(TDrelm& worker) {
  Log(form_.Message(TMessageId::AllLoginAttemptsFailed));
  // The job variant of this event always passes false here. This one passes true only for the main
  // connection.
  form_.CertificateRefused(worker, IsMainConnection(worker));
}

void TMainFormEvents::DrelmControl1Abend(TDrelm& worker) {
  // Every worker logs the line, but only the main connection is disconnected.
  Log(FormatText(form_.Message(TMessageId::UnrecoverableError), {Host(worker)}));
  // The controller's OnDisconnect then shows the disconnected state.
  if (IsMainConnection(worker)) form_.DrelmControl1.Disconnect();
}

void TMainFormEvents::DrelmControl1AuthFail(TDrelm& worker) {
  Log(FormatText(form_.Message(TMessageId::InvalidLogin), {Host(worker)}));
}

void TMainFormEvents::DrelmControl1LoginAttempt(TDrelm& worker) {
  Log(FormatText(form_.Message(TMessageId::CannotLogin), {Host(worker)}));
}

void TMainFormEvents::DrelmControl1SocketError(TDrelm& worker) {
  Log(FormatText(form_.Message(TMessageId::SocketError), {worker.Report().ErrorMessage}));
}

// ---- commands and replies ------------------------------------------------------------------

void TMainFormEvents::LogStep(TDrelm& worker, const char* marker, const std::string& text) {
  // Main-connection lines go to the session log as "< reply" or "> command". Every other worker
  // writes to the command log only while it is active; otherwise its step is not recorded. The
  // thread id is written as eight hex digits: ThreadId 4660 gives "0x00001234 > ...".
  if (IsMainConnection(worker)) {
    Log(std::string(marker) + " " + text);
    return;
  }
  if (form_.CmdLogfile.Active())
    form_.CmdLogfile.WriteLine(
        OneLogLine(FormatText(std::string("0x%.8x ") + marker + " %s", {worker.Settings().ThreadId, text})));
}

void TMainFormEvents::DrelmControl1Response(TDrelm& worker) {
  LogStep(worker, "<", worker.Report().LastResponse);
}

// The worker has masked a password in LastCommand already.
void TMainFormEvents::DrelmControl1SendCommand(TDrelm& worker) {
  LogStep(worker, ">", worker.Report().LastCommand);
}

// ---- disk space ------------------------------------------------------------------------------

void TMainFormEvents::DrelmControl1SpaceWarn(TDrelm& worker) {
  const std::string folder = worker.Job.LocalDir;
  Log(form_.Message(TMessageId::FreeSpaceLow) + folder);
  // The window is raised and beeps before the modal box so the question is noticed.
  if (TMainView* view = form_.MainView()) {
    view->BringToFront();
    view->Beep();
  }
  const int answer =
      form_.ShowMessageBox(FormatText(form_.Message(TMessageId::LowDiskSpaceWarning), {folder}),
                           language::mkError, forms::bsOKCancel);
  // Cancel ends this transfer only; the worker reports it as the engine does
  // for a stopped transfer.
  if (answer == forms::mrCancel) worker.Terminate();
  // With a lock password set, the window goes back to the tray after the box closes, whatever the
  // answer.
  if (!form_.lockPassword_.empty())
    if (TMainView* view = form_.MainView()) view->HideToTray();
}

void TMainFormEvents::DrelmControl1DiskFull(TDrelm& worker) {
  // Unlike failureSound in Bind, this sound plays even while the queue is closing.
  form_.PlayEventSound(TEventSound::Failure);
  Log(form_.Message(TMessageId::DownloadCanceledNoSpace) + worker.Job.LocalDir);
}

// ---- jobs -------------------------------------------------------------------------------------

void TMainFormEvents::DrelmControl1NoMkDir(TDrelm& worker) {
  Log(FormatText(form_.Message(TMessageId::NoPermissionToCreateDir),
                 {worker.Job.RemoteDir, worker.Job.FileName, Host(worker)}));
}

void TMainFormEvents::DrelmControl1EndExplore(TDrelm& worker) {
  const TFTPJob& job = worker.Job;
  // The directory and name are joined with no separator, so the path reads correctly only when
  // RemoteDir ends in one. The size passes through ByteCount.
  Log(FormatText(form_.Message(TMessageId::ExploreFinished),
                 {job.RemoteDir + job.FileName, Host(worker), FormatByteSize(ByteCount(job.Size))}));
}

void TMainFormEvents::DrelmControl1EndLocExplore(TDrelm& worker) {
  const TFTPJob& job = worker.Job;
  Log(FormatText(form_.Message(TMessageId::UploadFolderPrepared),
                 {job.LocalDir, FormatByteSize(ByteCount(job.Size))}));
}

void TMainFormEvents::DrelmControl1RestMismatch(TDrelm& worker) {
  Log(FormatText(form_.Message(TMessageId::ResumeAbortedFilesDiffer),
                 {worker.Job.LocalDir + worker.Job.FileName}));
}

void TMainFormEvents::DrelmControl1DownloadSkip(TDrelm& worker) {
  Log(FormatText(form_.Message(TMessageId::DownloadSkippedSameSize),
                 {worker.Job.RemoteDir, worker.Job.FileName, Host(worker)}));
}

void TMainFormEvents::DrelmControl1ExploreFail(TDrelm& worker) {
  Log(FormatText(form_.Message(TMessageId::ThreadCannotExplore), {Host(worker), worker.Job.RemoteDir}));
}

// ---- completed transfers ----------------------------------------------------------------------

void TMainFormEvents::DownloadCompleted(TDrelm& worker) {
  const TFTPJob& job = worker.Job;
  // The line is built before the archive check so the invalid mark can be appended to it.
  std::string line = job.LocalDir + job.FileName + " <- " + Host(worker) + ":" + job.RemoteDir + job.FileName;
  // The download check lists no members.
  if (form_.DataModule1 && form_.DataModule1->Bool("AddToRecent").Value())
    form_.recentDownloads_.Add(job.LocalDir + job.FileName);
  // Keeping collectArchiveMembers_ false before Examine means the check fills no member list.
  form_.collectArchiveMembers_ = false;
  // The viewer is shared with the member list, so each completed download replaces its Filename.
  archiveViewer_.Filename = job.LocalDir + job.FileName;
  // A failed check logs to the session and marks the download log line. The row is still added
  // either way, from whatever ArchiveInfo holds after Examine.
  if (!archiveViewer_.Examine()) {
    Log(FormatText(form_.Message(TMessageId::ArchiveCorrupted), {job.FileName, Host(worker)}));
    line += form_.Message(TMessageId::InvalidArchiveMark);
  }
  if (form_.DownloadLogfile.Active()) form_.DownloadLogfile.WriteLine(OneLogLine(line));
  downloads_.Add(DownloadRowOf(archiveViewer_.ArchiveInfo()));
}

void TMainFormEvents::UploadCompleted(TDrelm& worker) {
  const TFTPJob& job = worker.Job;
  if (form_.UploadLogfile.Active())
    form_.UploadLogfile.WriteLine(
        OneLogLine(job.LocalDir + job.FileName + " -> " + Host(worker) + ":" + job.RemoteDir + job.FileName));
  // The remote pane shows the folder the file went into: it is out of date
  // until listed again, unless a listing is already on its way.
  const engine::TDrelmControl& control = form_.DrelmControl1;
  // Host names are compared, not accounts, so any connection to the same host and folder matches.
  if (control.Connected() && control.RemoteHost() == Host(worker) && job.RemoteDir == control.RemoteDir() &&
      !form_.DirListTimerRunning())
    form_.SetCaption(main_names::kRemoteHeader, form_.Message(TMessageId::RefreshNeeded));
}

}  // namespace drelm::client

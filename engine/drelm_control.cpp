// The controller's life and its main connection: connecting, the jobs given
// to the main connection, and what the user sees of it.
#include "engine/drelm_control.h"

#include <stdexcept>

#include "engine/ftp_job.h"
#include "engine/handler_failure.h"
#include "engine/server_info.h"
#include "engine/worker_state.h"

namespace drelm::engine {

namespace {

// Host names are kept in lower case; only ASCII letters change.
std::string LowerCaseHost(std::string host) {
  for (char& c : host)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return host;
}

}  // namespace

TDrelmControl::TDrelmControl() = default;

TDrelmControl::TDrelmControl(platform::TEventLoop& loop) { AttachTo(loop); }

TDrelmControl::~TDrelmControl() {
  StopAllThreads();
  CancelAllThreads();
  // Workers that outlasted StopAllThreads' patience: release any that waits
  // in Deliver, then wait for each (their destructors join).
  inbox_.Close();
  reaping_.clear();
  Detach();
  retiredInfos_.clear();
  serverInfos_.clear();
}

// ---- connecting ----------------------------------------------------------------

void TDrelmControl::Connect() {
  thread_.Check("TDrelmControl::Connect");
  if (main_ != nullptr) throw std::runtime_error("Connect: Already connected ?");
  if (Hostname.empty()) throw std::runtime_error("Connect: No Hostname!");
  if (Username.empty() || Password.empty())
    throw std::runtime_error("Connect: No username or password provided!");

  // A known account is used as it is: its stored password and settings win.
  TFTPServerInfo* info = FindServerInfo(Hostname, Username, Port);
  if (info == nullptr) {
    auto fresh = std::make_unique<TFTPServerInfo>();
    fresh->Hostname = LowerCaseHost(Hostname);
    fresh->Port = Port;
    fresh->Username = Username;
    fresh->Password = Password;
    fresh->ConRetries = ConRetries;
    fresh->Mode = Mode;
    fresh->UseProxy = UseProxy;
    fresh->RetryDelay = RetryDelay;
    fresh->Idletimeout = Idletimeout;
    fresh->MaxLogin = MaxLogin;
    fresh->Timeout = Timeout;
    fresh->ProxyServer = ProxyServer;
    fresh->Tls = Tls;
    fresh->TlsCaFile = TlsCaFile;
    fresh->TlsTrustedFingerprint = TlsTrustedFingerprint;
    fresh->TlsPinnedFingerprint = TlsPinnedFingerprint;
    info = AddServerInfo(std::move(fresh));
  }
  std::unique_ptr<TDrelm> worker = CreateWorker(info);
  worker->Controls().IdleTimeout = 0;
  main_ = worker.get();
  workers_.insert(workers_.begin(), TWorkerSlot{std::move(worker), {}});
  main_->Start();
}

void TDrelmControl::Disconnect() {
  thread_.Check("TDrelmControl::Disconnect");
  TDrelm* const worker = main_;
  if (worker == nullptr) return;
  main_ = nullptr;
  if (!stopping_ && OnDisconnect) {
    try {
      OnDisconnect(*worker);
    } catch (...) {
      ReportHandlerFailure();
    }
  }
  CancelThread(worker);
  RemoveThread(worker);
}

// ---- jobs for the main connection ----------------------------------------------------

void TDrelmControl::GiveMainConnection(std::uint8_t kind, const std::string& fileName, bool inCurrentDir) {
  if (main_ == nullptr) return;
  TFTPJob job;
  job.FileName = fileName;
  if (inCurrentDir) job.RemoteDir = RemoteDir();
  job.Kind = kind;
  main_->AssignJob(job);  // ignored while the main connection is busy
}

void TDrelmControl::ChangeDir(const std::string& directory) {
  thread_.Check("TDrelmControl::ChangeDir");
  GiveMainConnection(jkChangeDir, directory, false);
}

void TDrelmControl::MakeDir(const std::string& name) {
  thread_.Check("TDrelmControl::MakeDir");
  GiveMainConnection(jkCustom, "MKD " + name, false);
}

void TDrelmControl::ViewFile(const std::string& fileName) {
  thread_.Check("TDrelmControl::ViewFile");
  GiveMainConnection(jkViewFile, fileName, true);
}

void TDrelmControl::ListDir() {
  thread_.Check("TDrelmControl::ListDir");
  GiveMainConnection(jkList, "", true);
}

void TDrelmControl::SubmitJob(const TFTPJob& job) {
  thread_.Check("TDrelmControl::SubmitJob");
  if (main_ != nullptr && !job.FileName.empty()) main_->AssignJob(job);
}

// ---- which worker is the main connection -----------------------------------------------

void TDrelmControl::MakeMainThread(TDrelm* worker) {
  thread_.Check("TDrelmControl::MakeMainThread");
  if (!IsThread(worker)) return;
  main_ = worker;
  worker->Controls().IdleTimeout = 0;
  worker->Controls().ReuseWhenDone = false;
}

void TDrelmControl::DropMainThread() {
  thread_.Check("TDrelmControl::DropMainThread");
  main_ = nullptr;
}

void TDrelmControl::ReleaseMainThread() {
  thread_.Check("TDrelmControl::ReleaseMainThread");
  TDrelm* const worker = main_;
  if (worker == nullptr || worker->Progress().State != wsIdle) return;
  main_ = nullptr;
  if (OnDisconnect) {
    try {
      OnDisconnect(*worker);
    } catch (...) {
      ReportHandlerFailure();
    }
  }
  worker->Wake();  // it asks for work at once
}

// ---- what is seen of the main connection ------------------------------------------------

const TDrelmControl::TWorkerSlot* TDrelmControl::SlotOf(const TDrelm* worker) const {
  for (const auto& slot : workers_)
    if (slot.Worker.get() == worker) return &slot;
  return nullptr;
}

const TDrelmControl::TRemoteView* TDrelmControl::MainView() const {
  const TWorkerSlot* slot = main_ ? SlotOf(main_) : nullptr;
  return slot ? &slot->Seen : nullptr;
}

void TDrelmControl::RememberRemoteView(TDrelm& worker) {
  // The worker waits in Deliver: its fields are steady while they are copied.
  for (auto& slot : workers_) {
    if (slot.Worker.get() != &worker) continue;
    slot.Seen.CurrentDir = worker.Report().CurrentDir;
    if (const auto connections = worker.Connections()) {
      slot.Seen.Addr = connections->Addr;
      slot.Seen.Host = connections->Host;
    }
    return;
  }
}

std::string TDrelmControl::RemoteAddr() const {
  const TRemoteView* view = MainView();
  return view ? view->Addr : std::string();
}

std::string TDrelmControl::RemoteHost() const {
  const TRemoteView* view = MainView();
  return view ? view->Host : std::string();
}

std::string TDrelmControl::RemoteDir() const {
  const TRemoteView* view = MainView();
  return view ? view->CurrentDir : std::string();
}

void TDrelmControl::ReportHandlerFailure() const noexcept { engine::ReportHandlerFailure(OnHandlerFailure); }

}  // namespace drelm::engine

// The worker's life: thread body, notifications, the command and reply
// exchange, the job loop, the idle wait, failures and disconnection.
#include "engine/worker.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/command_text.h"
#include "engine/ftp_strings.h"
#include "engine/http_retrieval.h"
#include "engine/notify_codes.h"
#include "engine/reply_text.h"
#include "engine/server_info.h"
#include "engine/walk_names.h"
#include "engine/walk_trail.h"
#include "platform/clock.h"
#include "platform/disk_space.h"
#include "platform/thread_priority.h"

namespace drelm::engine {

using transport::ESocketException;

TDrelm::TDrelm(TFTPServerInfo* serverInfo, TDrelmOwner* owner, TWorkerTimings timings)
    : ServerInfo(serverInfo),
      owner_(owner),
      timings_(timings),
      abort_(std::make_shared<platform::TAbortRequest>()) {
  settings_.ProxyServer = serverInfo->ProxyServer;
  settings_.ProxyMode = serverInfo->Mode;
  settings_.UseProxy = serverInfo->UseProxy;
  controls_.IdleTimeout = serverInfo->Idletimeout;
  settings_.Timeout = serverInfo->Timeout;
  settings_.FreeSpaceQuery = platform::FreeDiskBytes;
}

TDrelm::~TDrelm() {
  if (thread_.joinable()) {
    Cancel();
    thread_.join();
  }
}

void TDrelm::Start() {
  started_ = true;
  thread_ = std::thread([this] { Run(); });
}

void TDrelm::CheckNotStarted([[maybe_unused]] const char* operation) const {
#ifndef NDEBUG
  // The worker's thread uses these fields without a lock: a change after
  // Start would race with it.
  if (started_) {
    std::fprintf(stderr, "drelmftp: %s called after the worker was started\n", operation);
    std::abort();
  }
#endif
}

TWorkerSettings& TDrelm::EditSettings() {
  CheckNotStarted("TDrelm::EditSettings");
  return settings_;
}

TWorkerReport& TDrelm::EditReportBeforeStart() {
  CheckNotStarted("TDrelm::EditReportBeforeStart");
  return report_;
}

TWorkerProgress& TDrelm::EditProgressBeforeStart() {
  CheckNotStarted("TDrelm::EditProgressBeforeStart");
  return progress_;
}

std::optional<TDrelm::TConnectionView> TDrelm::Connections() const {
  // The sockets are made and let go by the worker's thread outside any
  // hand-over, so while it waits in one they are steady.
  if (!controlSocket_ || !dataSocket_) return std::nullopt;
  return TConnectionView{controlSocket_->Addr(), controlSocket_->Host, dataSocket_->Connected(),
                         dataSocket_->SpeedLimit};
}

void TDrelm::Cancel() {
  PostAbort();
  Terminate();
  Wake();
}

bool TDrelm::WaitForEnd(std::int64_t timeoutMs) {
  if (!thread_.joinable()) return true;  // never started, or already joined
  if (!ended_.WaitFor(timeoutMs)) return false;
  thread_.join();
  return true;
}

void TDrelm::AssignJob(const TFTPJob& job) {
  if (Job.Kind.load(std::memory_order_acquire) != jkIdle || walking_.load()) return;
  TFTPJob copy;
  copy.Assign(job);
  if (const char delimiter = progress_.PathDelimiter.load(); delimiter != 0) {
    if (!copy.RemoteDir.empty() && copy.RemoteDir.back() != delimiter) copy.RemoteDir += delimiter;
    if (!copy.LocalDir.empty() && copy.LocalDir.back() != '/') copy.LocalDir += '/';
  }
  Job.Assign(copy);  // stores the kind last
  wakeEvent_.Set();
}

void TDrelm::SetSpeedLimit(std::int32_t bytesPerSecond) {
  // The sockets belong to the worker's thread: it copies the limit into them
  // itself (ApplySpeedLimit) before each job and between transfer blocks.
  controls_.SpeedLimit = bytesPerSecond;
}

void TDrelm::ApplySpeedLimit() {
  const std::int32_t limit = controls_.SpeedLimit;
  controlSocket_->SpeedLimit = limit;
  dataSocket_->SpeedLimit = limit;
}

// ---- notifications ---------------------------------------------------------

void TDrelm::Notify(TNotifyCode code, TFTPJob* job, bool clear) {
  if (code > ncFailureThreshold) SetState(wsError);
  if (job == nullptr) job = &Job;
  wakeEvent_.Reset();
  if (clear) {
    Job.Kind.store(jkIdle, std::memory_order_release);
    jobCleared_ = true;
  }
  if (held_.empty()) {
    owner_->Deliver(code, *this, job);
    return;
  }
  // A step the owner ignores does not carry the held ones over.
  if (!owner_->Wants(code)) return;
  const TNotice last{code, job};
  HandOverHeld(&last);
}

void TDrelm::HoldNotice(TNotifyCode code, bool clear) {
  if (clear) {
    Job.Kind.store(jkIdle, std::memory_order_release);
    jobCleared_ = true;
  }
  held_.push_back({code, nullptr});
  ownJobHeld_ = true;
}

void TDrelm::HoldNotice(TNotifyCode code, std::unique_ptr<TFTPJob> job) {
  held_.push_back({code, std::move(job)});
  if (held_.size() >= kMostHeldNotices) FlushNotices();
}

void TDrelm::FlushNotices() {
  if (!held_.empty()) HandOverHeld(nullptr);
}

void TDrelm::HandOverHeld(const TNotice* last) {
  std::vector<TNotice> notices;
  notices.reserve(held_.size() + 1);
  int state = TNotice::kNoState;
  for (const THeldNotice& held : held_) {
    notices.push_back({held.Code, held.Job ? held.Job.get() : &Job, held.State});
    if (held.State != TNotice::kNoState) state = held.State;
  }
  if (last != nullptr) notices.push_back(*last);
  owner_->DeliverAll(*this, notices);
  // The owner took the changes up one by one; whatever it made of them, the
  // last is the worker's state now.
  if (state != TNotice::kNoState) progress_.State = static_cast<std::uint8_t>(state);
  held_.clear();
  ownJobHeld_ = false;
  if (clearProgressDue_) ClearProgress();
}

void TDrelm::ClearProgressWhenReported() {
  if (ownJobHeld_)
    clearProgressDue_ = true;
  else
    ClearProgress();
}

void TDrelm::ClearProgress() {
  clearProgressDue_ = false;
  progress_.Speed = 0;
  progress_.BytesReceived = 0;
  progress_.BytesSent = 0;
  progress_.TransferSize = 0;
}

void TDrelm::ReportInLog(const std::string& text) {
  report_.LastResponse = text;
  Notify(ncResponse);
}

int TDrelm::EnterWalkFolder(TWalkTrail& trail, const std::string& path, int parent, bool* refused) {
  if (refused != nullptr) *refused = false;
  if (!ChangeDir(path)) {
    if (refused != nullptr) *refused = true;
    return TWalkTrail::kNone;
  }
  const int folder = trail.EnterUnlessLoop(report_.CurrentDir, parent);
  if (folder == TWalkTrail::kNone) ReportInLog(RemoteLoopSkippedText(path));
  return folder;
}

void TDrelm::CheckWalkGoesOn() {
  if (Terminated()) throw EDrelmException(fsTerminated);
  if (!controlSocket_->Connected()) {
    // Nothing more can be done on this connection: the worker ends.
    Terminate();
    throw EDrelmException(fsConnectionClosed);
  }
}

void TDrelm::SetState(TWorkerState state) {
  // An owner that follows the states sees a held end in the state it came
  // in: the change waits with it, takes effect as the owner comes to it,
  // and goes over with the next notification (the job loop's next step or
  // request for work) instead of costing a hand-over of its own.
  if (!held_.empty() && owner_->Wants(ncStateChanged)) {
    held_.push_back({ncStateChanged, nullptr, state});
    return;
  }
  progress_.State = state;
  Notify(ncStateChanged);
}

// ---- commands and replies --------------------------------------------------

void TDrelm::SendCommand(const std::string& text) {
  // The last line of defence: names are refused where they enter, but a
  // line break must never reach the server whatever path it took here.
  if (HoldsCommandBreak(text)) throw EDrelmException(CommandBreakText("command refused: the command"));
  if (ResetsTransferType(text)) transferType_ = 0;
  earlyPassiveReady_ = false;
  report_.LastCommand = CommandForLog(text);
  controlSocket_->SendText(text + "\r\n");
  Notify(ncCommandSent);
}

void TDrelm::SendCommands(const std::vector<std::string>& commands) {
  std::string lines;
  for (const std::string& command : commands) {
    if (HoldsCommandBreak(command)) throw EDrelmException(CommandBreakText("command refused: the command"));
    if (ResetsTransferType(command)) transferType_ = 0;
    lines.append(command).append("\r\n");
  }
  earlyPassiveReady_ = false;
  controlSocket_->SendText(lines);
  for (const std::string& command : commands) {
    report_.LastCommand = CommandForLog(command);
    Notify(ncCommandSent);
  }
}

void TDrelm::SendLeadsOneByOne(const std::vector<std::string>& leads, std::vector<std::string>* replies) {
  for (const std::string& lead : leads) {
    SendCommand(lead);
    ReadReply();
    if (replies != nullptr) replies->push_back(report_.LastResponse);
  }
}

void TDrelm::ReadLeadReplies(std::size_t count, std::vector<std::string>* replies) {
  for (std::size_t lead = 0; lead < count; ++lead) {
    ReadReply();
    if (replies != nullptr) replies->push_back(report_.LastResponse);
  }
}

int TDrelm::ReadReply() {
  if (Terminated()) throw EDrelmException(fsTerminated);
  auto readLine = [this] {
    std::string line = controlSocket_->ReadLn();
    if (line.empty() && !controlSocket_->Connected()) throw EDrelmException(fsConnectionClosed);
    return line;
  };
  TReplyAssembler reply;
  for (;;) {
    report_.LastResponse = readLine();
    const bool complete = reply.Add(report_.LastResponse);
    Notify(ncResponse);
    if (complete) return reply.Code() / 100;
  }
}

void TDrelm::HandleError(const std::exception& error, bool terminate) {
  report_.ErrorMessage = error.what();
  if (dynamic_cast<const ESocketException*>(&error) != nullptr) {
    Notify(ncSocketError);
    if (terminate) Terminate();
  }
}

// ---- thread body -----------------------------------------------------------

void TDrelm::CreateSockets() {
  controlSocket_ = std::make_unique<transport::TBlockingClientSocket>();
  dataSocket_ = std::make_unique<transport::TBlockingClientSocket>();
  listenSocket_ = std::make_unique<transport::TBlockingServerSocket>();
  controlSocket_->Host = ServerInfo->Hostname;
  dataSocket_->Host = ServerInfo->Hostname;
  controlSocket_->Port = ServerInfo->Port;
  controlSocket_->Timeout = settings_.Timeout;
  dataSocket_->Timeout = settings_.Timeout;
  listenSocket_->Timeout = settings_.Timeout;
}

void TDrelm::Run() {
  platform::BindThreadAbortRequest(abort_);
  platform::MarkCurrentThreadAsBulkWork();  // the window's thread comes first
  progress_.IdleSeconds = 0;
  report_.DirList.clear();
  CreateSockets();
  progress_.State = wsIdle;
  progress_.BytesSent = 0;
  progress_.BytesReceived = 0;
  report_.RestSupported = false;
  progress_.Resumed = false;
  // The body disconnects whichever way it ends; an escaping failure is
  // reported after that.
  std::optional<std::string> failure;
  try {
    // Log-on fields and an HTTP job's names go into commands and request
    // lines: a line break in them fails the worker before it connects.
    if (ServerInfoHoldsCommandBreak(*ServerInfo) || ((Job.Flags & jfHTTP) && JobHoldsCommandBreak(Job)))
      throw EDrelmException(CommandBreakText("log-on refused: a log-on field or name"));
    if (Job.Flags & jfHTTP)
      THttpRetrieval(*this).Run();
    else if (ThroughProxy() ? LogOnThroughProxy() : LogOnDirectly())
      RunJobs();
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unexpected failure";
  }
  Disconnect();
  FlushNotices();
  if (failure) {
    report_.ErrorMessage = *failure;
    Notify(ncAbend, nullptr, true);
  }
  Job.SetServerInfo(nullptr);  // the owner may free the account once the worker is gone
  owner_->Deliver(ncThreadEnds, *this, nullptr);
  controlSocket_.reset();
  dataSocket_.reset();
  listenSocket_.reset();
  report_.DirList.clear();
  ended_.Set();
}

void TDrelm::Disconnect() {
  transferType_ = 0;
  try {
    // The session is over: nothing waits for the server to acknowledge the
    // end of either connection.
    dataSocket_->CloseWithoutWait();
    controlSocket_->CloseWithoutWait();
    SetState(wsDisconnected);
    Notify(ncDisconnected);
  } catch (...) {
  }
}

void TDrelm::RunJobs() {
  while (!Terminated()) {
    const std::uint8_t kind = Job.Kind.load(std::memory_order_acquire);
    if (!IsKnownJobKind(kind)) {
      Terminate();
      break;
    }
    SetState(StateOfJobKind(kind));
    // The end of the previous job goes over with the request for the next
    // one (IdleWait); a job given meanwhile another way does not wait for it.
    if (kind != jkIdle) FlushNotices();
    ApplySpeedLimit();
    jobCleared_ = false;
    RunJob(static_cast<TJobKind>(kind));
    // Whatever way a routine ended, its job is finished; a job given by a
    // handler of the routine's final notification stays.
    if (kind != jkIdle && !jobCleared_) Job.Kind.store(jkIdle, std::memory_order_release);
  }
}

void TDrelm::RunJob(TJobKind kind) {
  if (kind != jkIdle && JobHoldsCommandBreak(Job)) {
    RefuseJobWithCommandBreak(kind);
    return;
  }
  switch (kind) {
    case jkIdle:
      IdleWait();
      break;
    case jkChangeDir:
      ChangeDir(Job.FileName);
      break;
    case jkList:
      ListDir();
      break;
    case jkDownload:
      Download();
      break;
    case jkUpload:
      Upload();
      break;
    case jkScanIncoming:
      ScanIncoming();
      break;
    case jkExplore:
      Explore();
      break;
    case jkLocExplore:
      LocalExplore();
      break;
    case jkRecDelete:
      DeleteTree();
      break;
    case jkCustom:
      RunCommandList();
      break;
    case jkViewFile:
      ViewFile();
      break;
    default:
      Terminate();
      break;
  }
  EndWalk();
}

void TDrelm::RefuseJobWithCommandBreak(std::uint8_t kind) {
  report_.ErrorMessage = CommandBreakText("job refused: a name");
  report_.LastResponse = report_.ErrorMessage;
  Notify(ncResponse);
  // Command lists and file views report no failure of their own.
  if (const std::optional<TNotifyCode> code = FailureCodeOfJobKind(kind)) Notify(*code, nullptr, true);
}

void TDrelm::IdleWait() {
  progress_.IdleSeconds = 0;
  const std::int64_t start = platform::TickCount();
  std::int64_t lastKeepAlive = start;
  auto gotWorkOrStop = [this] { return Job.Kind.load(std::memory_order_acquire) != jkIdle || Terminated(); };
  try {
    for (;;) {
      Notify(ncNeedJob);  // resets the wake-up before the owner may give a job
      if (gotWorkOrStop()) return;
      wakeEvent_.WaitFor(timings_.IdlePollMs);
      if (gotWorkOrStop()) return;
      const std::int64_t now = platform::TickCount();
      progress_.IdleSeconds = static_cast<std::int32_t>((now - start) / timings_.SecondMs);
      if (now - lastKeepAlive > timings_.KeepAliveMs) {
        lastKeepAlive = now;
        Notify(ncKeepAlive);
        SendCommand("NOOP");
        ReadReply();
      }
      if (controls_.IdleTimeout > 0 && progress_.IdleSeconds > controls_.IdleTimeout) {
        progress_.IdleSeconds = 0;
        if (Job.Kind.load(std::memory_order_acquire) == jkIdle) Terminate();
        return;
      }
    }
  } catch (const std::exception& error) {
    HandleError(error, true);
  }
}

}  // namespace drelm::engine

#pragma once
// TDrelmControl: the component through which the program drives the FTP
// engine. It holds the session settings, owns the server accounts and the
// workers, keeps one worker as the main connection (the one the user browses
// with), hands jobs to it, starts and stops workers, and turns the workers'
// numbered notifications into events.
//
// Threads: every operation and every event runs in the main thread. Workers
// reach the controller only through Deliver and DeliverAll, which block the
// worker until the main thread has dispatched the notifications: from the event loop the
// controller is attached to, from HandleNotifications, or from StopAllThreads
// while it waits for the workers to end.
//
// Worker lifetime: a removed worker may still be running (it reports its end
// from its own thread and waits in Deliver meanwhile). It is kept, with the
// server account it reads, until its thread has ended, and freed then.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/drelm_control_events.h"
#include "engine/handler_failure.h"
#include "engine/proxy_mode.h"
#include "engine/tls_mode.h"
#include "engine/worker.h"
#include "engine/worker_owner.h"
#include "platform/event_loop.h"
#include "platform/sync_inbox.h"
#include "platform/thread_check.h"

namespace drelm::engine {

class TFTPJob;
class TFTPServerInfo;

// The short pauses of the stopping sequences, in milliseconds, and how long
// StopAllThreads waits for one worker before it leaves it to the destructor.
struct TControlPauses {
  std::int64_t AfterCancelMs = 25;        // CancelAllThreads, after each worker
  std::int64_t AfterStopRequestMs = 50;   // StopAllThreads, after cancelling a worker
  std::int64_t AfterWorkerEndMs = 10;     // StopAllThreads, after a worker has ended
  std::int64_t WorkerEndLimitMs = 30000;  // StopAllThreads, most time given to one worker
};

class TDrelmControl final : public TDrelmOwner, public TDrelmControlEvents {
 public:
  TDrelmControl();
  explicit TDrelmControl(platform::TEventLoop& loop);
  // Stops every worker (StopAllThreads), then frees workers and accounts.
  ~TDrelmControl() override;
  TDrelmControl(const TDrelmControl&) = delete;
  TDrelmControl& operator=(const TDrelmControl&) = delete;

  // The loop watches the notification inbox and runs HandleNotifications;
  // one loop at a time. The loop must outlive the attachment (Detach, or the
  // controller's end).
  void AttachTo(platform::TEventLoop& loop);
  void Detach();
  // Dispatches up to maxCount pending notifications, then frees workers whose
  // threads have ended. Returns how many were dispatched.
  int HandleNotifications(int maxCount = 32);

  // Where the exception of an event handler is reported, with a text that
  // names it, before it is dropped; without a receiver it goes to stderr.
  // A fault in a handler never vanishes. Main thread.
  THandlerFailureSink OnHandlerFailure;
  // Reports the exception in flight (call it from a catch block).
  void ReportHandlerFailure() const noexcept;

  // ---- published properties, in order --------------------------------------
  bool UseProxy = false;          // copied into new server infos
  std::uint16_t MaxLogin = 0;     // copied into new server infos
  std::int32_t Idletimeout = 30;  // seconds; copied into new server infos
  std::string LISTcmd = "LIST";   // every worker's ListCommand
  std::int32_t RetryDelay = 5;    // seconds; copied into new server infos
  std::string ProxyServer;        // copied into new server infos
  std::string HTTPProxyServer;    // every worker's HTTPProxy
  TProxyMode Mode = pmNone;       // copied into new server infos
  std::uint16_t MaxThreads = 16;  // a non-main worker whose logon attempt fails while more exist is cancelled
  // The main connection's remote address, host and current directory, as its
  // latest notification showed them; empty without a main connection.
  std::string RemoteAddr() const;
  std::string RemoteHost() const;
  std::string RemoteDir() const;
  std::string Hostname;           // for Connect
  std::string Username;           // for Connect
  std::string Password;           // for Connect
  std::uint16_t Port = 21;        // for Connect
  std::int32_t Timeout = 120;     // seconds; copied into new server infos
  std::uint16_t ConRetries = 15;  // copied into new server infos
  // FTP over TLS, copied into new server infos (TFTPServerInfo has their meaning).
  TTlsMode Tls = tmPlain;
  std::string TlsCaFile;
  std::string TlsTrustedFingerprint;
  std::string TlsPinnedFingerprint;

  // Copied into every worker created from now on (tests shorten them).
  TWorkerTimings WorkerTimings;
  // How often a worker tries a download or a walk's listing again on a new
  // connection after a transient failure (TWorkerSettings::TransientRetries);
  // copied into every worker created from now on.
  int TransientRetries = kDefaultTransientRetries;
  static constexpr int kDefaultTransientRetries = 8;
  // The free-space look-up of new workers; empty: the file system's own.
  TFreeSpaceQuery FreeSpaceQuery;
  TControlPauses Pauses;

  // Whether workers hand each step over to the main thread: every command
  // sent (1133), every reply (1130) and every change of state (1145); the
  // start of a transfer (1128, 1135) raises no event and is never handed
  // over. A front end that shows none of these
  // turns it off; OnSendCommand, OnResponse and the state's OnChange then do
  // not fire, and each step costs the worker no wait for the main thread.
  // Read by the workers' threads: may be changed at any time.
  std::atomic<bool> StepEvents{true};

  // ---- the main connection ---------------------------------------------------
  // Opens the main connection with the properties above. Throws
  // std::runtime_error with "Connect: Already connected ?", "Connect: No
  // Hostname!" or "Connect: No username or password provided!"; nothing is
  // started then.
  void Connect();
  // Ends the main connection: OnDisconnect (unless stopping), cancel, remove.
  void Disconnect();
  bool Connected() const { return main_ != nullptr; }
  TDrelm* MainThread() const { return main_; }
  // Jobs for the main connection; ignored without one, or while it is busy.
  void ChangeDir(const std::string& directory);
  void MakeDir(const std::string& name);
  void ViewFile(const std::string& fileName);
  void ListDir();
  // Gives a copy of the job to the main connection when the job names a file.
  void SubmitJob(const TFTPJob& job);
  // The worker (one of the list) becomes the main connection, never idling
  // out and no longer marked for reuse. No event.
  void MakeMainThread(TDrelm* worker);
  // Forgets the main connection without any event; it works on as a worker.
  void DropMainThread();
  // Only for an idle main connection: it stops being the main connection,
  // OnDisconnect fires for it and it is woken to ask for work at once.
  void ReleaseMainThread();

  // ---- workers -----------------------------------------------------------------
  // Starts a worker for the account and appends it to the list. A first job,
  // when given, is in place before the thread runs (an HTTP job needs that).
  TDrelm* StartThread(TFTPServerInfo* info, const TFTPJob* firstJob = nullptr);
  // Abort request, terminate flag, wake-up: the worker ends on its own.
  // Ignored for a worker this controller does not know.
  void CancelThread(TDrelm* worker);
  // Takes a worker of the list out of it and releases its account.
  void RemoveThread(TDrelm* worker);
  // CancelThread for every worker, first to last, with a pause after each.
  void CancelAllThreads();
  // Silences every event for good and stops every worker, last to first,
  // handling their notifications while it waits; the list is empty after it.
  // Called from a handler, it cannot wait for the worker that handler serves:
  // that one is cancelled and freed once it has ended.
  void StopAllThreads();
  bool Stopping() const { return stopping_; }
  bool IsThread(const TDrelm* worker) const;
  int ThreadCount() const { return static_cast<int>(workers_.size()); }
  TDrelm* Threads(int index) const;

  // ---- server accounts -----------------------------------------------------------
  // The main connection's account, or none.
  TFTPServerInfo* ServerInfo() const;
  int ServerInfoCount() const { return static_cast<int>(serverInfos_.size()); }
  TFTPServerInfo* ServerInfos(int index) const;
  TFTPServerInfo* AddServerInfo(std::unique_ptr<TFTPServerInfo> info);
  // The first account whose Address or Hostname is `host`, with this port
  // and user (exact comparisons), or none.
  TFTPServerInfo* FindServerInfo(const std::string& host, const std::string& user, std::uint16_t port) const;
  // Takes the account out of the list once no job and no worker counts it.
  void ReleaseServerInfo(TFTPServerInfo* info);

  // Worker thread: hands the notification to the main thread and waits.
  void Deliver(int code, TDrelm& worker, TFTPJob* job) override;
  void DeliverAll(TDrelm& worker, std::span<const TNotice> notices) override;
  // Everything but a worker's single steps while StepEvents is off.
  bool Wants(int code) const override;

 private:
  // What the main thread last saw of a worker, so that it can be read at any
  // time without touching fields the worker is writing.
  struct TRemoteView {
    std::string Addr;
    std::string Host;
    std::string CurrentDir;
  };
  struct TWorkerSlot {
    std::unique_ptr<TDrelm> Worker;
    TRemoteView Seen;
  };

  void Dispatch(int code, TDrelm& worker, TFTPJob* job);
  void DispatchThreadEnd(TDrelm& worker);
  void RememberRemoteView(TDrelm& worker);
  const TWorkerSlot* SlotOf(const TDrelm* worker) const;
  const TRemoteView* MainView() const;
  void GiveMainConnection(std::uint8_t kind, const std::string& fileName, bool inCurrentDir);

  std::unique_ptr<TDrelm> CreateWorker(TFTPServerInfo* info);
  void WaitForWorkerEnd(TDrelm& worker);
  void ReapEndedWorkers();
  void ScheduleReaping();
  bool UsedByRunningWorker(const TFTPServerInfo* info) const;

  // The thread every operation and event belongs to: the one that made the
  // controller.
  platform::TThreadAffinity thread_;
  // Declared early so that it outlives every worker that may call Deliver.
  platform::TSyncInbox inbox_;
  platform::TEventLoop* loop_ = nullptr;
  platform::TLoopId inboxWatch_ = 0;
  platform::TLoopId reapTimer_ = 0;
  // Accounts before workers: a worker reads its account until its end.
  std::vector<std::unique_ptr<TFTPServerInfo>> serverInfos_;
  // Out of the list, but still read by a worker whose thread runs.
  std::vector<std::unique_ptr<TFTPServerInfo>> retiredInfos_;
  std::vector<TWorkerSlot> workers_;  // the main connection from Connect at the front
  // Out of the list, freed once their threads have ended.
  std::vector<std::unique_ptr<TDrelm>> reaping_;
  TDrelm* main_ = nullptr;
  // The ThreadId the last created worker got.
  std::uint32_t lastThreadId_ = 0;
  bool stopping_ = false;
  // Workers whose notifications are being dispatched right now (handlers may
  // run the loop, so there can be several): each waits for its handler.
  std::vector<const TDrelm*> dispatching_;
};

}  // namespace drelm::engine

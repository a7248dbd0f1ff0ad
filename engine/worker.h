#pragma once
// TDrelm: one FTP connection as a worker thread. It logs on to one server,
// then runs the jobs it is given, one after the other, until it is told to
// stop or (as a transfer worker) has been idle too long. It owns a control
// connection, a data connection and a listening socket for active mode.
//
// Threads: the public operations under "owner" run in the owner's thread (the
// main thread); everything else runs in the worker's own thread, which never
// touches a window. The worker reports through Notify, which hands the
// notification to the owner's thread and blocks until it has been handled, so
// the owner's handlers may read its report and read and change its Job
// freely. Which fields may be touched when is in their types
// (engine/worker_fields.h).
// A few notifications are held back briefly (HoldNotice) and go over
// together with the next one, so that a stream of small jobs does not cost a
// hand-over per event: the end of a transfer travels with the request for
// the next job, and the jobs a walk makes travel a folder at a time. A change
// of state while notices are held waits with them and takes effect in the
// hand-over, as the owner comes to it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/dir_list_entry.h"
#include "engine/ftp_job.h"
#include "engine/notify_codes.h"
#include "engine/proxy_mode.h"
#include "engine/worker_fields.h"
#include "engine/worker_owner.h"
#include "engine/worker_state.h"
#include "platform/abort_request.h"
#include "platform/event.h"
#include "transport/blocking_client_socket.h"
#include "transport/blocking_server_socket.h"

namespace drelm::engine {

class TFTPServerInfo;
class TListingParser;
class TWalkTrail;
class THttpRetrieval;

// The worker's long intervals. Tests shorten them; the defaults are the
// program's. SecondMs is the length of one second of RetryDelay, IdleTimeout
// and IdleSeconds.
struct TWorkerTimings {
  std::int64_t KeepAliveMs = 60000;
  std::int64_t IdlePollMs = 1000;
  std::int64_t SecondMs = 1000;
  // Speed, time left and the disk check of a transfer are measured at most
  // this often.
  std::int64_t ProgressMs = 3000;
  // The pause before the first retry after a transient failure, doubled for
  // each further retry up to the most (TWorkerSettings::TransientRetries).
  std::int64_t TransientPauseMs = 250;
  std::int64_t MostTransientPauseMs = 4000;
  // A passive address asked for at the end of a download is used by the
  // next transfer only within this time; later a new PASV goes out.
  std::int64_t EarlyPassiveMostAgeMs = 2000;
};

class TDrelm {
 public:
  // Owner: the worker is created not running, with the account's proxy and
  // time-out in its settings; set the rest (EditSettings), then Start.
  // `owner` receives the notifications and must outlive the thread.
  TDrelm(TFTPServerInfo* serverInfo, TDrelmOwner* owner, TWorkerTimings timings = {});
  // Owner: cancels a worker that still runs and waits for its end; the owner
  // must not be blocked from handling notifications meanwhile (or its inbox
  // must be closed).
  ~TDrelm();
  TDrelm(const TDrelm&) = delete;
  TDrelm& operator=(const TDrelm&) = delete;

  // ---- owner operations -------------------------------------------------
  void Start();
  // Copies the job into Job unless the worker is busy (Job.Kind not 0, or a
  // tree walk running); the kind becomes visible to the worker only once every
  // other field is in place.
  void AssignJob(const TFTPJob& job);
  void SetSpeedLimit(std::int32_t bytesPerSecond);
  // Cancelling: the terminate flag, the abort request for a blocked socket
  // call, and the wake-up for a timed wait.
  void Terminate() { terminated_ = true; }
  void PostAbort() { abort_->Post(); }
  void Wake() { wakeEvent_.Set(); }
  void Cancel();
  bool Terminated() const { return terminated_; }
  // Waits up to timeoutMs for the thread to end; true once it has ended.
  bool WaitForEnd(std::int64_t timeoutMs);
  bool Ended() const { return ended_.IsSet(); }

  // ---- fields, grouped by who writes them (engine/worker_fields.h) -------
  // Owner: the settings, changed only before Start (a debug build stops the
  // program when they are changed later); read at any time.
  TWorkerSettings& EditSettings();
  const TWorkerSettings& Settings() const { return settings_; }
  // Owner: its say over the worker, at any time.
  TWorkerControls& Controls() { return controls_; }
  const TWorkerControls& Controls() const { return controls_; }
  // Any thread: what the worker shows of itself.
  const TWorkerProgress& Progress() const { return progress_; }
  // Owner, while the worker waits in a hand-over (or before Start, or after
  // the thread has ended): what the worker reports.
  const TWorkerReport& Report() const { return report_; }
  // Owner, before Start only (checked as EditSettings): a worker that never
  // runs stands in for one whose report and progress a handler reads.
  TWorkerReport& EditReportBeforeStart();
  TWorkerProgress& EditProgressBeforeStart();

  // Owner, in a hand-over: what the worker's connections show. Nothing before
  // the thread has made its sockets and after it has let them go.
  struct TConnectionView {
    std::string Addr;  // the server's address on the control connection
    std::string Host;  // the name the control connection went to
    bool DataConnected = false;
    std::int32_t DataSpeedLimit = 0;  // the limit the data connection applies
  };
  std::optional<TConnectionView> Connections() const;
  // Owner: a wake-up is pending (set by AssignJob and Wake, taken by the
  // worker's next wait).
  bool WakePending() const { return wakeEvent_.IsSet(); }

  // The account; the owner frees it only once the thread has ended.
  TFTPServerInfo* const ServerInfo;
  // The job being run. The owner gives one with AssignJob, and may read and
  // change it in a hand-over about it; the worker owns it otherwise.
  TFTPJob Job;

  // Transfer blocks. Under a speed limit downloads read 4096 bytes and
  // uploads send 786 bytes at a time, so that the limit's pauses come in
  // those steps; without one both move Settings().LargeBlockSize bytes per
  // call.
  static constexpr std::int32_t kDownloadBlockSize = 4096;
  static constexpr std::int32_t kUploadBlockSize = 786;

 private:
  // ---- worker-thread operations, used by the job routines ----------------
  // They drive the sockets, which belong to the worker's thread.
  // Hands the notification (with any held ones before it) to the owner and
  // waits until it has been handled. `job` null means Job; `clear` sets
  // Job.Kind to 0 first (the job is over).
  void Notify(TNotifyCode code, TFTPJob* job = nullptr, bool clear = false);
  // Like Notify, but the notification waits for the next one the owner takes
  // (or FlushNotices). About Job, which must then stay as it is until the
  // hand-over: only for the end of a job (`clear` as for Notify), after which
  // the worker goes straight on to ask for the next.
  void HoldNotice(TNotifyCode code, bool clear);
  // The same about a job the worker made; the notice keeps it until then.
  void HoldNotice(TNotifyCode code, std::unique_ptr<TFTPJob> job);
  // Hands over whatever is held; the walks call it after each folder, the
  // job loop before a job that may take long.
  void FlushNotices();
  void SetState(TWorkerState state);
  void SendCommand(const std::string& text);
  // Puts the server into ASCII ('A') or binary ('I') type. The control
  // connection remembers the type the server last accepted, so TYPE goes out
  // only when the wanted type differs from it (or it is not known).
  void SelectTransferType(char type);
  // The class (1 to 5) of the next complete reply.
  int ReadReply();
  void HandleError(const std::exception& error, bool terminate);
  bool ChangeDir(const std::string& directory);
  // PWD, or only its reply when `sent` (it went out with earlier commands).
  std::string PrintDir(bool sent = false);
  // The current directory a 257 reply names, ending with the path delimiter
  // (which the first such reply decides).
  std::string CurrentDirOfPwdReply(const std::string& reply);
  // The current folder's listing into Report().DirList; throws when it
  // fails. `leads` go out first, in PASV's write when the worker sends
  // ahead; their replies are appended to `leadReplies` as they come.
  void FetchListing(const std::vector<std::string>& leads = {},
                    std::vector<std::string>* leadReplies = nullptr);
  bool ListDir();
  // A walk's listing of its current folder, tried again on a new connection
  // after transient failures (TWorkerSettings::TransientRetries).
  bool ListWalkFolder();
  // Data connections: PASV or PORT before the command, then connect or accept.
  bool PassiveMode() const { return settings_.UseProxy && settings_.ProxyMode == pmPASV; }
  void PrepareData();
  // PrepareData, then `command`, whose reply comes back in `reply` and whose
  // reply class (as ReadReply's) is returned: in passive mode with
  // SendAhead the two go out in one write, and the command's round trip
  // overlaps PASV's.
  int PrepareDataThen(const std::string& command, std::string& reply);
  // Connects (passive) or accepts (active, then TLS as below).
  void OpenData();
  // After the transfer command's preliminary reply: accepts the server's
  // connection (active), and starts TLS on the data connection when the
  // session protects data. A passive connection waits for the reply before
  // its handshake, so that a refused command is reported as refused.
  void FinishDataConnection();
  // Points the data connection at the address of the PASV reply just read.
  void UsePassiveReply();
  // Passive mode: PASV, the type (TYPE only when it differs), the transfer
  // command and the data connection; the class of the transfer command's
  // reply. The commands go out in one write unless the server refused that
  // once. `leads` go first in the same write; their replies are read before
  // PASV's and appended to `leadReplies` one by one as they come (so that a
  // failure later on leaves those that came).
  int PassiveTransfer(const std::string& transferCommand, char type,
                      const std::vector<std::string>& leads = {},
                      std::vector<std::string>* leadReplies = nullptr);
  // The next data connection asked for early (engine/worker_early_passive.cpp):
  // PASV at the end of a passive download, before its final reply is read.
  // AskEarlyPassive sends it when this worker may (true when sent);
  // ReadFinalReplyAndEarlyPassive then reads the transfer's final reply and
  // PASV's, and returns the class of the final one (left in LastResponse).
  bool AskEarlyPassive();
  int ReadFinalReplyAndEarlyPassive();
  // Whether an early address waits, recent enough; it is used up either way.
  bool TakeEarlyPassive();
  // The type (when it differs) and the transfer command on the early
  // address; the class of the transfer command's reply.
  int TransferOnEarlyPassive(const std::string& transferCommand, char type,
                             const std::vector<std::string>& leads, std::vector<std::string>* leadReplies);
  // Commands in one write; each is logged as SendCommand logs it.
  void SendCommands(const std::vector<std::string>& commands);
  // Commands that go before a transfer's or a listing's own ("leads"), with
  // their replies kept in order when `replies` is given: each sent and
  // answered in turn, or the replies of so many sent ahead read.
  void SendLeadsOneByOne(const std::vector<std::string>& leads, std::vector<std::string>* replies);
  void ReadLeadReplies(std::size_t count, std::vector<std::string>* replies);
  // Transfers of one file (jkDownload, jkUpload).
  void Download();
  // One try of it; false after a transient failure that was not reported
  // (the caller reconnects and tries again), true once the job has ended
  // either way. `retry` counts the tries before this one.
  bool TryDownload(int retry);
  void Upload();
  // Called after every transfer block with the bytes so far (resume offset
  // included); at most every ProgressMs it sets Speed and TimeLeft and, for
  // downloads, warns (ncSpaceLow) when the local disk is about to run out.
  void UpdateProgress(std::int64_t bytesSoFar, bool checkDisk);
  // Tree walks and command batches, one routine per job kind: jkExplore,
  // jkLocExplore, jkRecDelete, jkCustom, jkViewFile and jkScanIncoming. The
  // walks keep a work list and never recurse; the jobs they make go to the
  // owner one by one with ncNewJob.
  void Explore();
  void LocalExplore();
  void DeleteTree();
  void RunCommandList();
  void ViewFile();
  void ScanIncoming();

  // The HTTP retrieval runs in place of the log-on and uses the transfer helpers.
  friend class THttpRetrieval;
  // Sets the state a held change brings, in the owner's thread during the hand-over.
  friend bool TakeUpNotice(const TNotice& notice, TDrelm& worker);

  void Run();
  // Stops the program in a debug build when the thread has been started.
  void CheckNotStarted(const char* operation) const;
  void CreateSockets();
  // FTP over TLS (engine/worker_tls.cpp). TLS on the control connection and
  // the certificate check; AUTH TLS when the account asks for it (true once
  // TLS runs); PBSZ and PROT after the log-on; TLS on a data connection.
  void StartControlTls();
  bool StartTlsAfterGreeting();
  void ProtectDataChannel();
  void ProtectDataConnection();
  // A log-on refused in clear text because the server accepts only TLS:
  // another attempt would meet the same refusal, so the worker gives up
  // (throws) instead of waiting to try again. Returns when it is not that.
  void GiveUpWhenTlsDemanded();
  bool RunLogonAttempts(const std::function<void()>& attempt, bool direct);
  bool LogOnDirectly();
  bool LogOnThroughProxy();
  // Through an FTP proxy that takes the target in the user name (USER
  // user@host, or the proxy's own log-on first): the control connection
  // goes to the proxy of the settings (throws EConvertError for a port that
  // is not a number), and after the proxy's greeting the log-on names the
  // account's server.
  bool ThroughProxy() const;
  void AimControlAtProxy();
  void LogOnAtProxy();
  void LogOnAs(const std::string& userCommand, const std::string& password, bool forProxy);
  // TYPE I, REST 1, REST 0 and SYST in one write, followed in the same
  // write by `followUp` when given (its reply is left for the caller).
  void ProbeRestartAndSystem(const std::string& followUp);
  void RunJobs();
  void RunJob(TJobKind kind);
  // Fails a job whose names hold a line break, before anything is sent.
  void RefuseJobWithCommandBreak(std::uint8_t kind);
  void IdleWait();
  void Disconnect();
  // Hands the held notifications over, followed by `last` when given.
  void HandOverHeld(const TNotice* last);
  // A transfer's end: Speed and the byte counts go back to 0 once its end
  // has reached the owner (now, or after the hand-over of a held report,
  // whose handlers still read them).
  void ClearProgressWhenReported();
  void ClearProgress();
  void ApplySpeedLimit();
  // Reads the listing from the data connection; false when it went beyond
  // MostListingEntries or MostListingBytes (and was cut off there).
  bool ReadListing(TListingParser& parser);
  bool WaitForRetry();
  // After a transient failure of a job (engine/transient_failure.h): waits
  // the retry's growing pause (cancellable; only this worker waits) and
  // logs on again on a new control connection, back in the current
  // directory. False when the worker was told to stop meanwhile or the new
  // log-on failed (the next try then fails at once and counts as a retry).
  bool ReconnectAfterTransientFailure(int retry, const std::string& reason);
  // Whether a failure just caught may be tried again: a transient one, with
  // retries left, on a direct connection, and the worker not stopping.
  bool MayRetry(const std::exception& error, int retry) const;
  // Transfer helpers.
  void BeginProgress(std::int64_t bytesSoFar);
  std::int32_t TransferBlockSize(std::int32_t limitedSize);
  void DropDataConnection();
  void ReadReplyOfBrokenTransfer();
  void RequeueWithoutResume();
  // Walk helpers.
  void BeginWalk() { walking_ = true; }
  void EndWalk() { walking_ = false; }
  // A line of our own (1130, shown like a reply) for the log: what a walk
  // left out, or an address the worker would not use.
  void ReportInLog(const std::string& text);
  // Enters a walk's folder: CWD, then the check against the folders above
  // it (a folder that leads back is skipped and logged). Its index in the
  // trail; kNone when it was refused (`refused` set) or leads back.
  int EnterWalkFolder(TWalkTrail& trail, const std::string& path, int parent, bool* refused = nullptr);
  // The same, listing the folder in the same write where the worker may
  // (engine/worker_walk_listing.cpp): `listed` is then set to whether
  // Report().DirList holds the folder's listing; left empty, the caller
  // lists it with ListWalkFolder.
  int EnterAndListWalkFolder(TWalkTrail& trail, const std::string& path, int parent, bool* refused,
                             std::optional<bool>* listed);
  // What one write of CWD, PWD, PASV, the type and LIST came to.
  enum class TWalkListing {
    Listed,    // entered and listed
    Entered,   // entered; the listing failed (listFailureTransient_ tells how)
    Refused,   // the change was refused: the folder is skipped
    FellBack,  // nothing to go by: the steps are to be taken one by one
  };
  TWalkListing ChangeDirAndList(const std::string& path, bool* connectionLost);
  // A new connection after a transient failure of the walk, with the
  // growing pauses; false when none could be had.
  bool ReconnectForWalk();
  void ReadViewLines();
  // Throws "terminated" once the worker is told to stop, and "connection
  // closed by server" (ending the worker) once the control connection is
  // gone: the directory changes and listings of a walk swallow their own
  // failures, so the walk asks before each step.
  void CheckWalkGoesOn();

  TDrelmOwner* const owner_;
  const TWorkerTimings timings_;
  TWorkerSettings settings_;
  TWorkerControls controls_;
  TWorkerProgress progress_;
  TWorkerReport report_;
  // The connections and the wake-up belong to the worker's thread: it makes
  // the sockets as it begins and lets them go as it ends.
  std::unique_ptr<transport::TBlockingClientSocket> controlSocket_;
  std::unique_ptr<transport::TBlockingClientSocket> dataSocket_;
  std::unique_ptr<transport::TBlockingServerSocket> listenSocket_;
  // FTP over TLS: made with the first TLS connection, kept for the
  // worker's life; whether data connections are protected (PROT P taken);
  // whether the log has said how the data connections' TLS went.
  std::unique_ptr<transport::TTlsContext> tlsContext_;
  bool protectData_ = false;
  bool dataTlsReported_ = false;
  // The current log-on attempt failed in a way another attempt cannot mend
  // (a refused certificate, TLS not offered): the worker gives up at once.
  bool logonHopeless_ = false;
  platform::TEvent wakeEvent_{/*autoReset=*/true};
  std::atomic<bool> started_{false};  // Start has been called
  std::shared_ptr<platform::TAbortRequest> abort_;
  std::atomic<bool> terminated_{false};
  bool jobCleared_ = false;  // a notification of the running job set its kind to 0
  // Held notifications, in order; Job null for the worker's own Job.
  struct THeldNotice {
    int Code;
    std::unique_ptr<TFTPJob> Job;
    int State = TNotice::kNoState;
  };
  std::vector<THeldNotice> held_;
  bool ownJobHeld_ = false;        // a held notice is about Job
  bool clearProgressDue_ = false;  // ClearProgress after the hand-over
  // Beyond this many, held notifications go over at once.
  static constexpr std::size_t kMostHeldNotices = 256;
  // Set while a walk runs. Its directory changes and listings report with
  // Job.Kind 0, yet the walk still reads and grows Job: AssignJob leaves the
  // job alone meanwhile, as for a busy worker.
  std::atomic<bool> walking_{false};
  // The type the server accepted last on this control connection ('A' or
  // 'I'); 0 when not known: before log-on, after a refusal, and after any
  // TYPE, USER or REIN the worker did not send through SelectTransferType.
  char transferType_ = 0;
  // Whether PASV and the transfer command may go out together; off for the
  // worker's life once a server refused or answered out of order.
  bool pipelineTransfer_ = true;
  // Whether PASV may go out before a download's final reply; off for the
  // worker's life once a server refused that or answered out of order.
  bool earlyPassive_ = true;
  // An early PASV's address is in the data socket, asked for at that tick;
  // any command sent afterwards uses it up.
  bool earlyPassiveReady_ = false;
  std::int64_t earlyPassiveTick_ = 0;
  // The last ListDir of a walk failed in a way worth another try.
  bool listFailureTransient_ = false;
  // Whether a walk may send a folder's CWD, PWD, PASV and LIST in one
  // write; off for the worker's life once a server answered them out of
  // order or failed them in a way that was not transient.
  bool walkListsAsItEnters_ = true;
  // The log has said once on this control connection that a PASV reply's
  // address was replaced by the server's own.
  bool passiveHostReplaced_ = false;
  std::int64_t progressTick_ = 0;  // time and byte count of the last measurement
  std::int64_t progressBytes_ = 0;
  platform::TEvent ended_{/*autoReset=*/false};
  std::thread thread_;
};

}  // namespace drelm::engine

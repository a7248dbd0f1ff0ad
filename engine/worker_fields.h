#pragma once
// A worker's fields, grouped by who writes them and when the others may read
// them. TDrelm (engine/worker.h) holds one of each and hands them out with
// the access each rule allows:
//
//   TWorkerSettings  the owner, before Start; constant while the thread runs.
//   TWorkerControls  the owner, at any time (atomics); the worker reads them.
//   TWorkerProgress  the worker (atomics); any thread reads them at any time.
//   TWorkerReport    the worker; the owner reads them only while the worker
//                    waits in a hand-over (a notification being handled), or
//                    before Start and after the thread has ended.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/dir_list_entry.h"
#include "engine/proxy_mode.h"
#include "engine/tls_trust.h"
#include "engine/worker_state.h"
#include "transport/tls_certificate.h"

namespace drelm::engine {

// Free bytes of the file system holding a folder; nothing when it cannot be
// asked (platform::FreeDiskBytes; tests put in their own).
using TFreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::string& folder)>;

// Set by the owner before Start (the account's proxy and time-out are copied
// in when the worker is made); the worker only reads them.
struct TWorkerSettings {
  static constexpr std::int32_t kDefaultLargeBlockSize = 256 * 1024;
  // Bounds on what a server can make the worker hold or do. A listing with
  // more entries or text than this fails; a walk goes no deeper than
  // MostWalkDepth folders below its start (tests make them small).
  static constexpr std::size_t kMostListingEntries = 1'000'000;
  static constexpr std::int64_t kMostListingBytes = std::int64_t{256} << 20;
  static constexpr int kMostWalkDepth = 64;

  bool UseProxy = false;
  std::string ProxyServer;
  std::string HTTPProxy;  // "host:port"
  TProxyMode ProxyMode = pmNone;
  std::string ListCommand = "LIST";
  // Numbers the controller's workers from 1 in the order they were made, so
  // that logs tell the lines of one worker from another's.
  std::uint32_t ThreadId = 0;
  std::int32_t Timeout = 0;  // seconds, for all three sockets
  // Bytes moved per call by a transfer without a speed limit.
  std::int32_t LargeBlockSize = kDefaultLargeBlockSize;
  std::size_t MostListingEntries = kMostListingEntries;
  std::int64_t MostListingBytes = kMostListingBytes;
  int MostWalkDepth = kMostWalkDepth;
  // How often a download, or a listing of a tree walk, that met a transient
  // failure (a dropped connection, 421, 425, 426, 450, 451, "500 OOPS") is
  // tried again on a new connection before it fails; the pauses between the
  // tries grow (TWorkerTimings). 0: it fails at once, and the owner's
  // attempt limit decides. Retries do not count as attempts of the job.
  int TransientRetries = 0;
  // Whether commands may go out ahead of the replies they would otherwise
  // wait for: PASV at the end of a download for the next one, PWD with CWD,
  // LIST and SIZE with PASV (engine/worker_early_passive.cpp). Each falls
  // back when a server refuses it or answers out of order.
  bool SendAhead = false;
  TFreeSpaceQuery FreeSpaceQuery;
};

// The owner's say over a running worker, written by the owner whenever it
// likes. The worker reads IdleTimeout and SpeedLimit (the limit reaches the
// sockets before each job and between transfer blocks); ReuseWhenDone and
// Cancelled are marks the owner keeps on the worker for its own handlers.
struct TWorkerControls {
  std::atomic<bool> ReuseWhenDone{false};
  std::atomic<std::int32_t> IdleTimeout{0};  // seconds; 0 = never end when idle
  std::atomic<std::int32_t> SpeedLimit{0};   // bytes per second; 0 = none
  std::atomic<bool> Cancelled{false};        // the user cancelled this worker
};

// What a running worker shows of itself; written by the worker only, read by
// the status panel's timer and the progress lines from any thread.
struct TWorkerProgress {
  std::atomic<std::uint8_t> State{wsIdle};
  std::atomic<float> Speed{0};
  std::atomic<std::int64_t> BytesSent{0};      // resume or append offset included
  std::atomic<std::int64_t> BytesReceived{0};  // resume offset included
  std::atomic<std::int32_t> TimeLeft{0};
  std::atomic<std::int32_t> IdleSeconds{0};
  // The size of the running transfer (the job's size when its bytes began
  // to move; 0 unknown), so that a progress bar needs no look at the job.
  std::atomic<std::int64_t> TransferSize{0};
  std::atomic<bool> Resumed{false};
  std::atomic<char> PathDelimiter{0};  // 0 until the first directory is known
};

// What the worker tells with its notifications; written by the worker, read
// by the owner's handlers while the worker waits for them.
struct TWorkerReport {
  std::string ErrorMessage;
  std::string LastResponse;
  std::string LastCommand;
  std::string SystemType;
  std::string CurrentDir;
  std::vector<TDirListEntry> DirList;
  bool RestSupported = false;
  // The server's certificate when the log-on failed because it is not
  // trusted (CertificateProblem tells why), for the owner to show and offer
  // to trust; and the encryption of the control connection once logged on.
  transport::TTlsCertificate PeerCertificate;
  TCertificateProblem CertificateProblem = TCertificateProblem::None;
  // Why the certificate did not verify, in the TLS library's words; empty
  // when it did (a changed certificate of a trusted host may verify).
  std::string CertificateVerifyError;
  std::string TlsVersion;  // e.g. "TLSv1.3"; empty for a plain session
  std::string TlsCipher;
};

}  // namespace drelm::engine

// Trying again after a transient failure: the growing pause, and a new log-on
// on a new control connection that goes back to the current directory.
#include "engine/ftp_strings.h"
#include "engine/reply_text.h"
#include "engine/server_info.h"
#include "engine/tls_texts.h"
#include "engine/transient_failure.h"
#include "engine/worker.h"
#include "platform/clock.h"

namespace drelm::engine {

namespace {

// The most of a failure's text the retry's log line repeats.
constexpr std::size_t kReasonLimit = 200;

}  // namespace

bool TDrelm::MayRetry(const std::exception& error, int retry) const {
  return retry < settings_.TransientRetries && !Terminated() &&
         IsTransientFailure(error, report_.LastResponse);
}

bool TDrelm::ReconnectAfterTransientFailure(int retry, const std::string& reason) {
  const std::int64_t pause =
      TransientRetryPauseMs(retry, timings_.TransientPauseMs, timings_.MostTransientPauseMs);
  ReportInLog(
      TransientRetryText(reason.substr(0, kReasonLimit), pause, retry + 1, settings_.TransientRetries));
  // A session that had TLS gets it again or none: never a log-on in clear
  // text after an encrypted one.
  const bool hadTls = !report_.TlsVersion.empty();
  logonHopeless_ = false;
  // The old connection goes at once: the server may be short of sessions.
  transferType_ = 0;
  dataSocket_->Close();
  listenSocket_->Close();
  controlSocket_->Close();
  SetState(wsWaitingForLogon);
  // Only this worker waits; a cancel or a wake-up ends the wait early, and a
  // wake-up without a cancel goes on waiting for the rest.
  const std::int64_t end = platform::TickCount() + pause;
  for (std::int64_t left = pause; left > 0 && !Terminated(); left = end - platform::TickCount())
    wakeEvent_.WaitFor(left);
  if (Terminated()) return false;
  try {
    SetState(wsConnecting);
    if (ThroughProxy()) {
      // The same way as the first log-on: the target travels in the user name.
      AimControlAtProxy();
      controlSocket_->Open();
      LogOnAtProxy();
    } else {
      controlSocket_->Host = ServerInfo->Hostname;
      controlSocket_->Port = ServerInfo->Port;
      controlSocket_->Open();
      if (ServerInfo->Tls == tmImplicit) StartControlTls();
      if (ReadReply() != 2) throw EDrelmException(fsServerNotReady);
      if (!StartTlsAfterGreeting() && hadTls && !controlSocket_->TlsActive()) {
        logonHopeless_ = true;
        throw EDrelmException(kTlsNotOfferedText);
      }
      LogOnAs(CommandLine("USER", ServerInfo->Username), ServerInfo->Password, false);
    }
    ProtectDataChannel();
    // Back into the current directory, in the probes' write.
    ProbeRestartAndSystem(report_.CurrentDir.empty() ? std::string() : "CWD " + report_.CurrentDir);
    if (!report_.CurrentDir.empty()) ReadReply();
    return true;
  } catch (const std::exception& error) {
    HandleError(error, false);
    controlSocket_->Close();
    return false;
  }
}

bool TDrelm::ListWalkFolder() {
  bool listed = ListDir();
  for (int retry = 0; !listed && listFailureTransient_ && retry < settings_.TransientRetries; ++retry) {
    if (!ReconnectAfterTransientFailure(retry, report_.ErrorMessage)) {
      if (Terminated() || logonHopeless_) break;
      continue;  // the next retry tries a new connection again
    }
    listed = ListDir();
  }
  return listed;
}

}  // namespace drelm::engine

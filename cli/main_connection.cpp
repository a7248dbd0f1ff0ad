/*
 * Drives one control connection from the main thread by turning the worker's asynchronous events
 * into one blocking result per step. RunStep starts a job, then spins the event loop until a
 * handler calls EndStep or the signal watch fires. The handlers bound in BindEvents record the
 * reason in problem_ and deliver entries through listing_. Lost and interrupted are sticky: once
 * set, every later step returns at once without touching the connection.
 */
#include "cli/main_connection.h"

#include "cli/signal_watch.h"
#include "cli/url_jobs.h"
#include "client/tls_trust_store.h"
#include "engine/worker.h"
#include "engine/worker_state.h"
#include "transport/tls_certificate.h"

namespace drelm::cli {

TMainConnection::TMainConnection(const engine::TURLData& server, const TCliOptions& options,
                                 TSignalWatch& signals, std::FILE* log)
    : signals_(signals) {
  control_.Hostname = server.Host;
  control_.Username = server.Username;
  control_.Password = server.Password;
  control_.Port = server.Port;
  ApplyConnectionOptions(control_, options);
  if (server.ImplicitTls) control_.Tls = engine::tmImplicit;
  control_.TlsPinnedFingerprint = client::StoredCertificate(server.Host, server.Port);
  // The worker's change of state back to idle tells a job that ended
  // without its report (a connection closed in the middle of CWD, say).
  control_.StepEvents = true;
  BindEvents(server.Host, log, options.Verbose);
}

std::string CertificateAdvice(const engine::TWorkerReport& report) {
  // None gives no advice. A changed certificate gets a warning before --trust, and any other
  // problem also offers --ca-file.
  if (report.CertificateProblem == engine::TCertificateProblem::None) return {};
  const std::string& fingerprint = report.PeerCertificate.Fingerprint;
  std::string advice = "\n" + transport::DescribeCertificate(report.PeerCertificate);
  if (report.CertificateProblem == engine::TCertificateProblem::Changed)
    return advice + "Only if you know why the certificate changed, trust the new one with --trust " +
           fingerprint;
  return advice + "To trust this certificate, run again with --trust " + fingerprint +
         "\nor name the authority that signed it with --ca-file FILE";
}

TMainConnection::~TMainConnection() { control_.StopAllThreads(); }

void TMainConnection::BindEvents(const std::string& host, std::FILE* log, bool verbose) {
  if (verbose) {
    control_.OnSendCommand = [log](engine::TDrelm& w) {
      std::fprintf(log, "> %s\n", w.Report().LastCommand.c_str());
    };
    control_.OnResponse = [log](engine::TDrelm& w) {
      std::fprintf(log, "< %s\n", w.Report().LastResponse.c_str());
    };
  }
  control_.OnLogin = [this](engine::TDrelm&) { EndStep(TStepEnd::Done); };
  control_.OnChangeDir = [this](engine::TDrelm&) { EndStep(TStepEnd::Done); };
  control_.OnDirList = [this](engine::TDrelm& w) {
    // A listing that arrives outside List is ignored. Otherwise the vector is cleared first, so it
    // holds only this listing.
    if (!stepRunning_ || listing_ == nullptr) return;
    listing_->clear();
    for (const engine::TDirListEntry& entry : w.Report().DirList)
      if (entry.Name != "." && entry.Name != "..") listing_->push_back(entry);
    EndStep(TStepEnd::Done);
  };
  // Refusals keep the connection: only the step ends, with the reply as its reason.
  control_.OnNoChangeDir = [this](engine::TDrelm& w) {
    problem_ = w.Report().LastResponse;
    EndStep(TStepEnd::Refused);
  };
  control_.OnNoDirList = [this](engine::TDrelm& w) {
    problem_ = w.Report().LastResponse;
    EndStep(TStepEnd::Refused);
  };
  control_.OnNoLogin = [this, host](engine::TDrelm& w) {
    problem_ = "all log-on attempts failed for " + host +
               (w.Report().ErrorMessage.empty() ? "" : ": " + w.Report().ErrorMessage) +
               CertificateAdvice(w.Report());
    EndStep(TStepEnd::Lost);
  };
  control_.OnAbend = [this](engine::TDrelm& w) {
    problem_ = w.Report().ErrorMessage;
    EndStep(TStepEnd::Lost);
  };
  control_.OnChange = [this](void* sender) {
    const auto* worker = static_cast<const engine::TDrelm*>(sender);
    // Only a job step on the main worker counts. During log-on the worker has no job, so an idle
    // worker then means nothing.
    if (!jobStep_ || !stepRunning_ || worker != control_.MainThread()) return;
    // Idle without a job while the step runs: the job is over, unreported.
    // (A change to idle from before the job was given finds the job still there.)
    if (worker->Progress().State != engine::wsIdle || worker->Job.Kind.load() != engine::jkIdle) return;
    problem_ = worker->Report().ErrorMessage.empty() ? "the step ended without an answer"
                                                     : worker->Report().ErrorMessage;
    EndStep(TStepEnd::Lost);
  };
  // After a failed log-on or an abend the connection ends too; their
  // texts say more than its end.
  control_.OnEndThread = [this](engine::TDrelm& w) {
    if (problem_.empty())
      problem_ = w.Report().ErrorMessage.empty() ? "the connection ended" : w.Report().ErrorMessage;
    EndStep(TStepEnd::Lost);
  };
}

void TMainConnection::EndStep(TStepEnd end) {
  // Lost is recorded even when no step runs, so a connection that ends between steps makes the
  // next step Lost at once. Only the first end of a running step counts; later events find
  // stepRunning_ false.
  if (end == TStepEnd::Lost) lost_ = true;
  if (!stepRunning_) return;
  stepRunning_ = false;
  end_ = end;
}

template <class TStart>
TStepEnd TMainConnection::RunStep(bool jobStep, TStart start) {
  if (interrupted_) return TStepEnd::Interrupted;
  if (lost_) return TStepEnd::Lost;
  problem_.clear();
  jobStep_ = jobStep;
  stepRunning_ = true;
  try {
    // If start throws, the step is marked not running before the exception goes on, so a late
    // event cannot end a step that never began.
    start();
  } catch (...) {
    stepRunning_ = false;
    throw;
  }
  // A connection that has gone would never answer.
  if (!control_.Connected()) EndStep(TStepEnd::Lost);
  // Each readable signal handle is taken and sets interrupted_, which ends the wait without
  // waiting for the worker.
  const platform::TLoopId watch = loop_.WatchReadable(signals_.Handle(), [this] {
    signals_.Take();
    interrupted_ = true;
  });
  while (stepRunning_ && !interrupted_) loop_.RunOnce(-1);
  loop_.Unwatch(watch);
  stepRunning_ = false;
  if (interrupted_) return TStepEnd::Interrupted;
  // Default reasons, so Problem() is never empty after Lost or Refused.
  if (problem_.empty() && end_ == TStepEnd::Lost) problem_ = "the connection ended";
  if (problem_.empty() && end_ == TStepEnd::Refused) problem_ = "refused without a reason";
  return end_;
}

TStepEnd TMainConnection::LogOn() {
  // Not a job step, so the idle-without-job test in OnChange stays off during log-on.
  return RunStep(false, [this] { control_.Connect(); });
}

TStepEnd TMainConnection::ChangeDir(const std::string& path) {
  return RunStep(true, [this, &path] { control_.ChangeDir(path); });
}

TStepEnd TMainConnection::List(std::vector<engine::TDirListEntry>& entries) {
  listing_ = &entries;
  const TStepEnd end = RunStep(true, [this] { control_.ListDir(); });
  // Reset so that a listing after this step cannot write into the caller's vector.
  listing_ = nullptr;
  return end;
}

}  // namespace drelm::cli

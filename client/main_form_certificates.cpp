// A server certificate that a session or a queue worker refused: the
// certificate dialog, the user's trust, and the connection tried again.
#include <algorithm>

#include "client/main_form.h"
#include "engine/server_info.h"
#include "engine/worker.h"

namespace drelm::client {

namespace {

std::string Where(const std::string& host, std::uint16_t port) { return host + ":" + std::to_string(port); }

}  // namespace

void TMainForm::CertificateRefused(engine::TDrelm& worker, bool mainConnection) {
  thread_.Check("TMainForm::CertificateRefused");
  const engine::TWorkerReport& report = worker.Report();
  if (report.CertificateProblem == engine::TCertificateProblem::None || worker.ServerInfo == nullptr) return;
  const engine::TFTPServerInfo& info = *worker.ServerInfo;
  const std::string where = Where(info.Hostname, info.Port);
  if (!mainConnection && std::ranges::find(certificatesDeclined_, where) != certificatesDeclined_.end())
    return;
  // One question per host and port at a time.
  for (const TPendingCertificate& pending : pendingCertificates_)
    if (Where(pending.Question.Host, pending.Question.Port) == where) return;
  TPendingCertificate pending;
  pending.Question.Host = info.Hostname;
  pending.Question.Port = info.Port;
  pending.Question.Problem = report.CertificateProblem;
  pending.Question.Certificate = report.PeerCertificate;
  pending.Question.Reason = report.CertificateVerifyError;
  pending.Question.TrustedFingerprint = info.TlsTrust().Pinned;
  pending.MainConnection = mainConnection;
  pending.Worker = &worker;
  pending.StartRemoteDir = StartRemoteDir;
  pendingCertificates_.push_back(std::move(pending));
  // The worker waits for this event to end: the dialog comes after it.
  if (host_.Loop != nullptr) {
    std::weak_ptr<bool> token = certificateToken_;
    host_.Loop->Post([this, token] {
      if (!token.expired()) AskAboutCertificates();
    });
  }
}

void TMainForm::AskAboutCertificates() {
  thread_.Check("TMainForm::AskAboutCertificates");
  // A dialog already open asks the others when it closes.
  if (askingCertificate_ || destroying_) return;
  askingCertificate_ = true;
  while (!pendingCertificates_.empty() && !destroying_) {
    const TPendingCertificate pending = pendingCertificates_.front();
    pendingCertificates_.erase(pendingCertificates_.begin());
    AnswerCertificate(pending);
  }
  askingCertificate_ = false;
}

void TMainForm::AnswerCertificate(const TPendingCertificate& pending) {
  const TCertificateQuestion& question = pending.Question;
  const std::string where = Where(question.Host, question.Port);
  // The refused main connection is over before anything else happens.
  if (pending.MainConnection && DrelmControl1.MainThread() == pending.Worker) DrelmControl1.Disconnect();
  TCertificateForm dialog;
  dialog.Show(question);
  const TCertificateAnswer answer = TCertificateForm::AnswerOf(ShowDialog(dialog));
  const std::string& fingerprint = question.Certificate.Fingerprint;
  if (answer == TCertificateAnswer::Cancel) {
    if (!pending.MainConnection) certificatesDeclined_.push_back(where);
    AddLogLine("~ The certificate of " + where + " was not trusted.");
    return;
  }
  if (answer == TCertificateAnswer::TrustAlways) {
    std::string error;
    if (!certificateTrust_.TrustAlways(question.Host, question.Port, fingerprint, error)) {
      ShowError("The certificate could not be kept: " + error);
      return;
    }
    AddLogLine("~ The certificate of " + where + " is trusted from now on (" + fingerprint + ").");
  } else {
    certificateTrust_.TrustOnce(question.Host, question.Port, fingerprint);
    AddLogLine("~ The certificate of " + where + " is trusted until the program ends (" + fingerprint + ").");
  }
  std::erase(certificatesDeclined_, where);
  // Every account of that host and port takes it, with workers running or not.
  for (int index = 0; index < DrelmControl1.ServerInfoCount(); ++index) {
    engine::TFTPServerInfo* info = DrelmControl1.ServerInfos(index);
    if (Where(info->Hostname, info->Port) == where) certificateTrust_.Apply(*info);
  }
  if (pending.MainConnection) {
    if (DrelmControl1.Connected()) return;  // the user has opened another session meanwhile
    StartRemoteDir = pending.StartRemoteDir;
    StartSession();
  } else {
    queue_.StartWorkers();
  }
}

}  // namespace drelm::client

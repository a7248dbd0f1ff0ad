// FTP over TLS: TLS on the control connection (from its first byte, or after
// AUTH TLS), the server's certificate checked against the user's trust, and
// protected data connections that resume the control connection's session
// (servers commonly refuse a data connection that does not): each data
// connection offers a session ticket of this worker's connections to the
// server that none has offered yet (transport/tls_session_pool.h).
#include "engine/ftp_strings.h"
#include "engine/server_info.h"
#include "engine/tls_texts.h"
#include "engine/tls_trust.h"
#include "engine/worker.h"
#include "transport/tls_session_pool.h"

namespace drelm::engine {

void TDrelm::StartControlTls() {
  if (!tlsContext_) {
    try {
      tlsContext_ = std::make_unique<transport::TTlsContext>(ServerInfo->TlsCaFile);
    } catch (const std::exception& error) {
      logonHopeless_ = true;
      throw EDrelmException(error.what());
    }
  }
  controlSocket_->StartTls(*tlsContext_, {}, ServerInfo->Hostname);
  const transport::TTlsPeer& peer = controlSocket_->TlsPeer();
  const TCertificateProblem problem = JudgeCertificate(peer, *ServerInfo);
  if (problem != TCertificateProblem::None) {
    report_.PeerCertificate = peer.Certificate;
    report_.CertificateProblem = problem;
    report_.CertificateVerifyError = peer.VerifyError;
    const std::string refusal = CertificateRefusalText(problem, peer, *ServerInfo);
    controlSocket_->Close();
    // Another attempt would meet the same certificate: the user decides first.
    logonHopeless_ = true;
    throw EDrelmException(refusal);
  }
  report_.TlsVersion = peer.Version;
  report_.TlsCipher = peer.Cipher;
  dataTlsReported_ = false;
  ReportInLog(TlsConnectionText(peer.Version, peer.Cipher));
}

bool TDrelm::StartTlsAfterGreeting() {
  if (ServerInfo->Tls != tmExplicitIfOffered && ServerInfo->Tls != tmExplicitRequired) return false;
  SendCommand("AUTH TLS");
  if (ReadReply() == 2) {
    StartControlTls();
    return true;
  }
  if (ServerInfo->Tls == tmExplicitIfOffered) return false;
  logonHopeless_ = true;
  controlSocket_->Close();
  throw EDrelmException(kTlsNotOfferedText);
}

void TDrelm::GiveUpWhenTlsDemanded() {
  if (controlSocket_->TlsActive() || !ReplyDemandsTls(report_.LastResponse)) return;
  logonHopeless_ = true;
  throw EDrelmException(std::string(kTlsDemandedText) + " (" + report_.LastResponse.substr(0, 200) + ")");
}

void TDrelm::ProtectDataChannel() {
  protectData_ = false;
  if (!controlSocket_->TlsActive()) return;
  SendCommand("PBSZ 0");
  ReadReply();
  SendCommand("PROT P");
  if (ReadReply() == 2) {
    protectData_ = true;
    return;
  }
  // Only a session that asked for TLS when it was offered goes on with data
  // in clear text, and says so.
  if (ServerInfo->Tls != tmExplicitIfOffered) {
    logonHopeless_ = true;
    throw EDrelmException(kTlsDataRefusedText);
  }
  ReportInLog(kTlsDataInClearText);
}

void TDrelm::ProtectDataConnection() {
  if (!protectData_ || !dataSocket_->Connected() || dataSocket_->TlsActive()) return;
  dataSocket_->StartTls(*tlsContext_, transport::SessionToResume(*tlsContext_), ServerInfo->Hostname);
  const transport::TTlsPeer& peer = dataSocket_->TlsPeer();
  // A data connection that did not resume the session is only taken from
  // the server whose certificate the control connection accepted.
  if (peer.Certificate.Fingerprint != controlSocket_->TlsPeer().Certificate.Fingerprint) {
    dataSocket_->Close();
    throw EDrelmException(kTlsDataCertificateText);
  }
  if (!dataTlsReported_) {
    dataTlsReported_ = true;
    ReportInLog(TlsDataConnectionText(peer.Resumed));
  }
}

void TDrelm::FinishDataConnection() {
  if (PassiveMode())
    ProtectDataConnection();
  else
    OpenData();
}

}  // namespace drelm::engine

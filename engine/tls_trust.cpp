/*
 * Decides whether a TLS peer's certificate is accepted for an account and words the refusal. The
 * fingerprints are read through TlsTrust, under the account's lock, because they may change while
 * workers run.
 */
#include "engine/tls_trust.h"

#include "engine/server_info.h"
#include "transport/tls_certificate.h"

namespace drelm::engine {

TCertificateProblem JudgeCertificate(const transport::TTlsPeer& peer, const TFTPServerInfo& server) {
  const std::string& presented = peer.Certificate.Fingerprint;
  if (presented.empty()) return TCertificateProblem::Unverified;
  // The order matters: a matching session trust wins even over a pin, a pin decides alone whatever
  // the verification says, and verification counts only when there is neither.
  const TFTPServerInfo::TTlsTrust trust = server.TlsTrust();
  const std::string trusted = transport::NormalizeFingerprint(trust.Trusted);
  if (!trusted.empty() && trusted == presented) return TCertificateProblem::None;
  const std::string pinned = transport::NormalizeFingerprint(trust.Pinned);
  if (!pinned.empty()) return pinned == presented ? TCertificateProblem::None : TCertificateProblem::Changed;
  return peer.Verified ? TCertificateProblem::None : TCertificateProblem::Unverified;
}

std::string CertificateRefusalText(TCertificateProblem problem, const transport::TTlsPeer& peer,
                                   const TFTPServerInfo& server) {
  const std::string where = server.Hostname + ":" + std::to_string(server.Port);
  if (problem == TCertificateProblem::Changed)
    return "WARNING: the certificate of " + where + " has changed since it was trusted (now " +
           peer.Certificate.Fingerprint + ", trusted " +
           transport::NormalizeFingerprint(server.TlsTrust().Pinned) +
           "); someone may be intercepting the connection";
  // Every problem other than Changed gets this text.
  return "the certificate of " + where + " cannot be verified (" + peer.VerifyError + "); fingerprint " +
         peer.Certificate.Fingerprint;
}

}  // namespace drelm::engine

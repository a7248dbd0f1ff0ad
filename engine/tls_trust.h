#pragma once
// Whether a server's certificate is accepted: verified against the
// authorities and the host name, or trusted by the user for this session or
// for good. A pinned (trusted for good) certificate that has been replaced is
// refused even when the new one verifies: the user is told and decides.
// Pure; any thread.
#include <string>

#include "transport/tls_connection.h"

namespace drelm::engine {

class TFTPServerInfo;

enum class TCertificateProblem {
  None,        // accepted
  Unverified,  // neither verified nor trusted by the user
  Changed,     // another certificate than the one trusted for this host and port
};

TCertificateProblem JudgeCertificate(const transport::TTlsPeer& peer, const TFTPServerInfo& server);

// The log-on's error for a refused certificate, with its fingerprint and the
// reason.
std::string CertificateRefusalText(TCertificateProblem problem, const transport::TTlsPeer& peer,
                                   const TFTPServerInfo& server);

}  // namespace drelm::engine

#pragma once
// The logic of the certificate dialog: a server's certificate that cannot be
// verified, or that differs from the one trusted for its host and port,
// shown in the words a user checks it by (subject, issuer, validity, SHA-256
// fingerprint) with the choice of what to do with it.
//
// An unverified certificate: "Trust once" (this run), "Trust always" (the
// trust store) or "Cancel". A changed one: a warning that names both
// fingerprints; "Trust once" is not offered, "Trust always" becomes
// "Replace trusted certificate", and "Cancel" is the default button: a
// server renews its certificate now and then, and only the user who knows
// it did may take the new one, in a dialog that says what changed.
// Main thread only.
#include <cstdint>
#include <string>

#include "engine/tls_trust.h"
#include "forms/form.h"
#include "transport/tls_certificate.h"

namespace drelm::client {

namespace certificate_names {
inline constexpr const char* kForm = "CertificateForm";
inline constexpr const char* kMessageLabel = "MessageLabel";
inline constexpr const char* kSubjectLabel = "SubjectLabel";
inline constexpr const char* kSubjectField = "SubjectEdit";
inline constexpr const char* kIssuerLabel = "IssuerLabel";
inline constexpr const char* kIssuerField = "IssuerEdit";
inline constexpr const char* kValidFromLabel = "ValidFromLabel";
inline constexpr const char* kValidFromField = "ValidFromEdit";
inline constexpr const char* kValidUntilLabel = "ValidUntilLabel";
inline constexpr const char* kValidUntilField = "ValidUntilEdit";
inline constexpr const char* kFingerprintLabel = "FingerprintLabel";
inline constexpr const char* kFingerprintField = "FingerprintEdit";
inline constexpr const char* kTrustedLabel = "TrustedLabel";
inline constexpr const char* kTrustedField = "TrustedEdit";
inline constexpr const char* kTrustOnceButton = "TrustOnceButton";
inline constexpr const char* kTrustAlwaysButton = "TrustAlwaysButton";
inline constexpr const char* kCancelButton = "CancelButton";
}  // namespace certificate_names

// What the user chose.
enum class TCertificateAnswer { Cancel, TrustOnce, TrustAlways };

// One refused certificate, as a worker's report gives it.
struct TCertificateQuestion {
  std::string Host;
  std::uint16_t Port = 0;
  engine::TCertificateProblem Problem = engine::TCertificateProblem::Unverified;
  transport::TTlsCertificate Certificate;
  std::string Reason;              // why it did not verify, in the TLS library's words
  std::string TrustedFingerprint;  // a changed certificate: the one trusted before
};

class TCertificateForm : public forms::TForm {
 public:
  TCertificateForm();

  // Fills the dialog for the question.
  void Show(const TCertificateQuestion& question);
  // The answer of the modal result the dialog closed with.
  static TCertificateAnswer AnswerOf(int modalResult);
};

}  // namespace drelm::client

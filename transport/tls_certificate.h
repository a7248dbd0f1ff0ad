#pragma once
// What a TLS peer's certificate says, in the words a user checks it by:
// subject, issuer, validity and the SHA-256 fingerprint of its DER form.
// Plain values; any thread.
#include <string>
#include <string_view>

namespace drelm::transport {

struct TTlsCertificate {
  std::string Subject;      // RFC 2253 form, e.g. "CN=ftp.example.com,O=Example"
  std::string Issuer;       // the same form
  std::string NotBefore;    // "YYYY-MM-DD HH:MM:SS UTC"
  std::string NotAfter;     // the same form
  std::string Fingerprint;  // "SHA256:" and 32 bytes as upper-case hex pairs joined by ':'
};

// The canonical form of a fingerprint a user typed or a file holds: "SHA256:"
// (any case, optional) and 64 hex digits, with or without ':' between the
// pairs. Empty for anything else.
std::string NormalizeFingerprint(std::string_view text);

// The certificate as lines for a message or a dialog.
std::string DescribeCertificate(const TTlsCertificate& certificate);

}  // namespace drelm::transport

/*
 * Turns a fingerprint as typed into the canonical colon-joined form with a "SHA256:" prefix, and
 * lays a certificate's fields out as indented lines.
 */
#include "transport/tls_certificate.h"

#include <cctype>

namespace drelm::transport {

std::string NormalizeFingerprint(std::string_view text) {
  constexpr std::string_view kPrefix = "SHA256:";
  if (text.size() >= kPrefix.size()) {
    bool prefixed = true;
    // Each character is upper-cased before the comparison, so "sha256:" counts as the prefix too.
    for (std::size_t i = 0; i < kPrefix.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(text[i])) != kPrefix[i]) prefixed = false;
    if (prefixed) text.remove_prefix(kPrefix.size());
  }
  std::string digits;
  for (const char c : text) {
    // Colons are dropped wherever they stand, so only the hex digits count.
    if (c == ':') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    // A 65th digit ends parsing at once instead of after the loop.
    if (digits.size() == 64) return {};
    digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  if (digits.size() != 64) return {};
  std::string result(kPrefix);
  // The 64 digits are rejoined in pairs: "AB12…" becomes "SHA256:AB:12:…", with 32 pairs and 31
  // colons.
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) result.push_back(':');
    result.append(digits, i, 2);
  }
  return result;
}

std::string DescribeCertificate(const TTlsCertificate& certificate) {
  return "  subject:     " + certificate.Subject + "\n  issuer:      " + certificate.Issuer +
         "\n  valid from:  " + certificate.NotBefore + "\n  valid until: " + certificate.NotAfter +
         "\n  fingerprint: " + certificate.Fingerprint + "\n";
}

}  // namespace drelm::transport

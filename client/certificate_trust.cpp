/*
 * Keeps two sources of certificate fingerprints per host and port: a map held in memory for trust
 * given during this run, and the trust store file, which is loaded afresh on every query and every
 * save. TrustOnce and TrustAlways add to one or the other. Apply and ApplyToConnect read both for
 * one host and port and hand them on together: the one from this run as the trusted fingerprint,
 * the stored one as the pinned fingerprint.
 */
#include "client/certificate_trust.h"

#include "client/tls_trust_store.h"
#include "engine/drelm_control.h"
#include "engine/server_info.h"
#include "engine/text_tools.h"
#include "transport/tls_certificate.h"

namespace drelm::client {

namespace {

// Accounts keep host names in lower case; so does the list of this run
// (the store file lower-cases its own).
std::string Key(const std::string& host, std::uint16_t port) {
  // Host "FTP.Example" with port 990 gives the key "ftp.example:990", so hosts that differ only in
  // letter case share one entry.
  return engine::AsciiLowerCopy(host) + ":" + std::to_string(port);
}

}  // namespace

std::string TCertificateTrust::TrustedOnce(const std::string& host, std::uint16_t port) const {
  const auto found = once_.find(Key(host, port));
  return found == once_.end() ? std::string() : found->second;
}

std::string TCertificateTrust::TrustedAlways(const std::string& host, std::uint16_t port) const {
  // Without a store file nothing is kept for good, and the answer is empty rather than an error.
  if (storeFile_.empty()) return {};
  TTlsTrustStore store;
  // A store that fails to load answers like one without an entry, so the account gets no pinned
  // fingerprint.
  if (!store.Load(storeFile_)) return {};
  return store.Find(host, port);
}

void TCertificateTrust::TrustOnce(const std::string& host, std::uint16_t port,
                                  const std::string& fingerprint) {
  const std::string normal = transport::NormalizeFingerprint(fingerprint);
  // A fingerprint that normalises to empty is dropped and leaves any earlier entry for the key in
  // place; a valid one replaces it.
  if (!normal.empty()) once_[Key(host, port)] = normal;
}

bool TCertificateTrust::TrustAlways(const std::string& host, std::uint16_t port,
                                    const std::string& fingerprint, std::string& error) {
  if (storeFile_.empty()) {
    error = "no data folder to keep trusted certificates in";
    return false;
  }
  TTlsTrustStore store;
  // A store that exists but cannot be read is not replaced by one entry.
  if (!store.Load(storeFile_)) {
    error = "cannot read " + storeFile_.string();
    return false;
  }
  // The error names the lower-cased "host:port" key, not the host as given.
  if (!store.Trust(host, port, fingerprint)) {
    error = "this certificate cannot be kept for " + Key(host, port);
    return false;
  }
  // Save fills `error` itself when it fails; its result is the method's.
  return store.Save(storeFile_, &error);
}

void TCertificateTrust::Apply(engine::TFTPServerInfo& info) const {
  // Each call reads the store file again, so a certificate saved by TrustAlways is seen from the
  // next call on.
  info.SetTlsTrust(TrustedOnce(info.Hostname, info.Port), TrustedAlways(info.Hostname, info.Port));
}

void TCertificateTrust::ApplyToConnect(engine::TDrelmControl& control) const {
  const std::string host = control.Hostname;
  control.TlsTrustedFingerprint = TrustedOnce(host, control.Port);
  control.TlsPinnedFingerprint = TrustedAlways(host, control.Port);
  // The account Connect will reuse gets the same pair as the controller, looked up by host, user
  // name and port; when none is known, only the controller is set.
  if (engine::TFTPServerInfo* known = control.FindServerInfo(host, control.Username, control.Port))
    known->SetTlsTrust(control.TlsTrustedFingerprint, control.TlsPinnedFingerprint);
}

}  // namespace drelm::client

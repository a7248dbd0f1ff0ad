#pragma once
// A certificate and private key made for one test run with the openssl
// program (Debian package openssl), into a folder the test owns. Nothing of
// it is kept in the repository.
#include <filesystem>
#include <string>

namespace drelm::testing {

struct TTestCertificate {
  std::filesystem::path CertFile;  // PEM certificate
  std::filesystem::path KeyFile;   // PEM private key, unencrypted
  std::filesystem::path BothFile;  // key and certificate in one PEM file
};

// Whether /usr/bin/openssl is there.
bool OpenSslToolAvailable();

// A self-signed certificate for `commonName`, also naming it (and 127.0.0.1)
// as subject alternative names unless `withAddress` is false, valid for a
// day. `stem` names the files inside `folder`. Throws std::runtime_error when
// the tool fails.
TTestCertificate MakeTestCertificate(const std::filesystem::path& folder, const std::string& stem,
                                     const std::string& commonName, bool withAddress = true);

// The certificate's SHA-256 fingerprint as the openssl program tells it:
// "SHA256:" and 32 upper-case hex pairs joined by ':'. Throws
// std::runtime_error when the tool fails.
std::string TestCertificateFingerprint(const TTestCertificate& certificate);

}  // namespace drelm::testing

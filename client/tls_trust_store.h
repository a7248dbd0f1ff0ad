#pragma once
// Server certificates the user trusted for good, per host and port: a text
// file in the user's data folder, one "host:port SHA256:..." line each,
// written whole and atomically (a temporary file renamed over the old one)
// with mode 0600. A line that does not read as such is dropped. A host whose
// certificate is kept here and presents another one is refused as changed
// (engine/tls_trust.h). Plain values; any thread, one object per thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace drelm::client {

class TTlsTrustStore {
 public:
  // A larger file is not read (it was not written by us).
  static constexpr std::size_t kMostBytes = std::size_t{1} << 20;

  // Reads the file; a missing file is an empty store. False when it exists
  // but cannot be read or is too large: the store is then empty.
  bool Load(const std::filesystem::path& file);
  // Replaces the file by the store's entries; false with the reason in
  // `error` when that fails (the old file is then untouched).
  bool Save(const std::filesystem::path& file, std::string* error = nullptr) const;

  // The fingerprint kept for the host and port; empty for none.
  std::string Find(const std::string& host, std::uint16_t port) const;
  // Keeps the fingerprint (any form NormalizeFingerprint reads) for the host
  // and port, replacing an earlier one; false for a fingerprint or host name
  // that cannot be kept (empty, spaces, control characters).
  bool Trust(const std::string& host, std::uint16_t port, const std::string& fingerprint);
  std::size_t Count() const { return entries_.size(); }

 private:
  std::map<std::string, std::string> entries_;  // "host:port" -> fingerprint
};

// The store's file: "trusted-certificates" in the user's data folder
// (platform::UserDataFolderPath); empty when there is none.
std::filesystem::path TrustStoreFile();

// The fingerprint kept for the host and port in the user's store; empty for
// none or when the store cannot be read.
std::string StoredCertificate(const std::string& host, std::uint16_t port);

}  // namespace drelm::client

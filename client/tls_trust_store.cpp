/*
 * Keeps a map from "host:port" keys to normalized fingerprints, loaded from and saved to one text
 * file. Load reads the whole file and splits each line at its first space. It parses the port
 * after the last ':' of the first part and passes host, port and the rest of the line through
 * Trust, so any line that fails a check is skipped. Trust and Find use the same lower-cased host
 * key. StoredCertificate loads a fresh store from the user's folder for each lookup.
 */
#include "client/tls_trust_store.h"

#include <cctype>
#include <sstream>

#include "platform/user_data_folder.h"
#include "platform/whole_file.h"
#include "transport/tls_certificate.h"

namespace drelm::client {

namespace {

// Owner read and write only; ReplaceWholeFile gets it as the file's mode.
constexpr mode_t kOwnerOnly = 0600;

// A host name or address as it may stand in the file: printable, no spaces,
// no ':' but in an IPv6 address in brackets we never write; lower case.
std::string KeptHost(const std::string& host) {
  // An empty result means refusal: Trust stores nothing for it, and Find then builds a key that no
  // stored entry can have.
  if (host.empty() || host.size() > 255) return {};
  std::string kept;
  for (const char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    // Refusing ':' leaves the port's colon the only one in a key.
    if (byte <= ' ' || byte >= 0x7F || c == ':') return {};
    kept.push_back(static_cast<char>(std::tolower(byte)));
  }
  return kept;
}

std::string Key(const std::string& host, std::uint16_t port) { return host + ":" + std::to_string(port); }

}  // namespace

bool TTlsTrustStore::Load(const std::filesystem::path& file) {
  entries_.clear();
  std::string text;
  const platform::TReadWhole read = platform::ReadWholeFile(file, kMostBytes, text);
  if (read == platform::TReadWhole::Missing) return true;
  if (read != platform::TReadWhole::Read) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string where = line.substr(0, space);
    // The last ':' splits off the port: "ftp.host:21" gives host "ftp.host" and port text "21".
    const std::size_t colon = where.rfind(':');
    if (colon == std::string::npos) continue;
    const std::string portText = where.substr(colon + 1);
    // Five digits at most keeps strtol in range; "99999" passes here and fails the range check
    // below.
    if (portText.empty() || portText.size() > 5 ||
        portText.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const long port = std::strtol(portText.c_str(), nullptr, 10);
    if (port < 1 || port > 65535) continue;
    // A repeated key keeps the later line, since Trust replaces the earlier entry.
    Trust(where.substr(0, colon), static_cast<std::uint16_t>(port), line.substr(space + 1));
  }
  return true;
}

bool TTlsTrustStore::Save(const std::filesystem::path& file, std::string* error) const {
  std::string text;
  for (const auto& [where, fingerprint] : entries_) text += where + " " + fingerprint + "\n";
  return platform::ReplaceWholeFile(file, text, kOwnerOnly, error);
}

std::string TTlsTrustStore::Find(const std::string& host, std::uint16_t port) const {
  // Lower-casing here too lets "FTP.Host" find the entry kept as "ftp.host".
  const auto found = entries_.find(Key(KeptHost(host), port));
  return found == entries_.end() ? std::string() : found->second;
}

bool TTlsTrustStore::Trust(const std::string& host, std::uint16_t port, const std::string& fingerprint) {
  const std::string kept = KeptHost(host);
  const std::string normalized = transport::NormalizeFingerprint(fingerprint);
  if (kept.empty() || normalized.empty() || port == 0) return false;
  entries_[Key(kept, port)] = normalized;
  return true;
}

std::filesystem::path TrustStoreFile() {
  const std::filesystem::path folder = platform::UserDataFolderPath();
  // The empty path is passed on unchanged so that callers can tell there is no folder.
  return folder.empty() ? folder : folder / "trusted-certificates";
}

std::string StoredCertificate(const std::string& host, std::uint16_t port) {
  const std::filesystem::path file = TrustStoreFile();
  if (file.empty()) return {};
  TTlsTrustStore store;
  if (!store.Load(file)) return {};
  return store.Find(host, port);
}

}  // namespace drelm::client

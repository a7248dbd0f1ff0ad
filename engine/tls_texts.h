#pragma once
// The engine's messages about FTP over TLS. Fixed texts; any thread.
#include <string>

namespace drelm::engine {

inline constexpr const char* kTlsNotOfferedText = "the server does not offer FTP over TLS (AUTH TLS refused)";
inline constexpr const char* kTlsDataRefusedText =
    "the server refuses to protect data connections (PROT P refused)";
inline constexpr const char* kTlsDataInClearText =
    "the server refuses to protect data connections: listings and files travel unencrypted";
inline constexpr const char* kTlsDataCertificateText =
    "the data connection presented another certificate than the control connection";
inline constexpr const char* kTlsDemandedText = "the server accepts only FTP over TLS";
inline constexpr const char* kTlsThroughProxyText = "FTP over TLS cannot go through an FTP proxy";

// "TLS connection: TLSv1.3, cipher TLS_AES_256_GCM_SHA384"
std::string TlsConnectionText(const std::string& version, const std::string& cipher);
// Whether a reply refusing a log-on in clear text says that the server
// wants TLS: code 534 (denied by policy), or a 4xx or 5xx reply that names
// TLS, SSL, FTPS or encryption as a word.
bool ReplyDemandsTls(const std::string& reply);
// How the first protected data connection of a control connection went.
std::string TlsDataConnectionText(bool resumed);

}  // namespace drelm::engine

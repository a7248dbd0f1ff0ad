#pragma once
// The messages of the TLS layer. Fixed texts; any thread.
#include <string>

namespace drelm::transport {

inline constexpr const char* kTlsUnavailableText = "TLS is not available";
inline constexpr const char* kTlsNoSystemStoreText = "the system's certificate store cannot be read";
inline constexpr const char* kTlsCaFileText = "cannot read the certificate file";
inline constexpr const char* kTlsHandshakeFailedText = "TLS handshake failed";
inline constexpr const char* kTlsPeerClosedText = "the server closed the connection";
inline constexpr const char* kTlsStreamFailedText = "TLS connection failed";

// The library's queued errors as one line (emptying the queue); "unknown
// error" when none is queued.
std::string TlsLibraryError();

}  // namespace drelm::transport

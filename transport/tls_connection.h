#pragma once
// One TLS client connection over a non-blocking socket descriptor (glue to
// OpenSSL). Every operation is one non-blocking step: it says whether it is
// done or must wait for the socket to become readable or writable, so that
// the socket that owns it keeps doing every wait itself (with its time-out,
// the abort request and the speed limit). The descriptor stays the owner's.
//
// Used by the thread that owns the socket.
#include <cstddef>
#include <string>

#include "transport/tls_certificate.h"
#include "transport/tls_context.h"

struct ssl_st;

namespace drelm::transport {

enum class TTlsStep {
  Done,
  WantRead,   // wait until the socket is readable, then call again
  WantWrite,  // wait until the socket is writable, then call again
  Closed,     // the peer ended the TLS session in order (close_notify)
  Failed,     // see ErrorText()
};

// What the handshake found out about the server.
struct TTlsPeer {
  std::string Version;   // e.g. "TLSv1.3"
  std::string Cipher;    // e.g. "TLS_AES_256_GCM_SHA384"
  bool Resumed = false;  // the handshake resumed the offered session
  // The chain leads to a trusted authority and names the host we asked for.
  bool Verified = false;
  std::string VerifyError;  // why not, in the library's words; empty when verified
  TTlsCertificate Certificate;
};

class TTlsConnection {
 public:
  // `serverName`: the name the user connected to; sent as the server name
  // (not for an address) and checked against the certificate. `reuse`: a
  // session to resume, or empty. Throws std::runtime_error when the library
  // cannot make the connection.
  TTlsConnection(const TTlsContext& context, int handle, const std::string& serverName,
                 const TTlsSession& reuse);
  ~TTlsConnection();
  TTlsConnection(const TTlsConnection&) = delete;
  TTlsConnection& operator=(const TTlsConnection&) = delete;

  TTlsStep Handshake();
  // Decrypted bytes into `buffer`; `count` is set on Done.
  TTlsStep Read(void* buffer, std::size_t size, std::size_t& count);
  // Encrypts and sends part of `data`; `count` is set on Done.
  TTlsStep Write(const void* data, std::size_t size, std::size_t& count);
  // Sends the close_notify alert if the socket takes it now; never waits.
  void SendCloseNotify();
  // Decrypted bytes waiting inside the library (no socket wait needed).
  std::size_t Pending() const;

  // After the handshake.
  TTlsPeer Peer() const;
  // Why the last step failed.
  const std::string& ErrorText() const { return error_; }

 private:
  TTlsStep StepResult(int result);

  ssl_st* ssl_ = nullptr;
  std::string error_;
};

}  // namespace drelm::transport

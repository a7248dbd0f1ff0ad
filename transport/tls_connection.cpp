/*
 * Drives an OpenSSL client session over a socket descriptor the caller owns, through a custom BIO
 * whose callbacks call recv and send without blocking. Handshake, Read and Write each clear the
 * library's error queue and errno, make one library call and map its result through StepResult to
 * a TTlsStep, keeping any failure text in error_. The constructor wires the BIO, the server name
 * and the offered session. Peer then reports the version, cipher, resumption and certificate.
 * TlsLibraryError turns the queued library errors into one line.
 */
#include "transport/tls_connection.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "transport/tls_texts.h"

namespace drelm::transport {

std::string TlsLibraryError() {
  std::string text;
  // Each ERR_get_error removes one code, so the loop empties the queue.
  while (const unsigned long code = ERR_get_error()) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty()) text += "; ";
    // Only the reason: "error:0A000086:SSL routines::certificate verify failed" -> last field.
    std::string whole(line);
    const auto colon = whole.rfind(':');
    text += colon == std::string::npos ? whole : whole.substr(colon + 1);
  }
  // StepResult compares against this exact fallback text, so the two must change together.
  return text.empty() ? "unknown error" : text;
}

namespace {

bool IsAddress(const std::string& host) {
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

std::string NameText(const X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The memory BIO's data has no terminating NUL, so the returned length bounds the copy.
  std::string text(data, size > 0 ? static_cast<std::size_t>(size) : 0);
  BIO_free(bio);
  return text;
}

std::string TimeText(const ASN1_TIME* time) {
  std::tm parts{};
  // A missing or unparsable time shows as "?".
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return "?";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

std::string FingerprintText(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
  std::string text = "SHA256:";
  for (unsigned int i = 0; i < length; ++i) {
    char pair[4];
    // The buffer holds two hex digits, a colon and the NUL. The last byte gets no colon, so a
    // 32-byte SHA-256 digest gives 95 characters after the prefix, matching NormalizeFingerprint's
    // form.
    std::snprintf(pair, sizeof pair, i + 1 < length ? "%02X:" : "%02X", digest[i]);
    text += pair;
  }
  return text;
}

// The socket under the TLS records, moved with send() and recv(): OpenSSL's
// own socket BIO writes with write(), which raises SIGPIPE when the peer has
// gone, and a program may not have that signal ignored.
int SocketOf(BIO* bio) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))); }

bool IsTransient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

int SocketWrite(BIO* bio, const char* data, std::size_t size, std::size_t* written) {
  BIO_clear_retry_flags(bio);
  // MSG_DONTWAIT keeps the call from blocking even on a blocking descriptor.
  const ssize_t sent = ::send(SocketOf(bio), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent < 0) {
    // With the retry flag set the library reports WantWrite. Any other error returns 0 without it,
    // which surfaces as a system-call failure with errno still set.
    if (IsTransient(errno)) BIO_set_retry_write(bio);
    return 0;
  }
  *written = static_cast<std::size_t>(sent);
  return 1;
}

int SocketRead(BIO* bio, char* data, std::size_t size, std::size_t* read) {
  BIO_clear_retry_flags(bio);
  const ssize_t received = ::recv(SocketOf(bio), data, size, MSG_DONTWAIT);
  if (received < 0) {
    if (IsTransient(errno)) BIO_set_retry_read(bio);
    return 0;
  }
  // An orderly close leaves errno at 0, and StepResult turns that into the peer-closed text.
  if (received == 0) errno = 0;  // the peer closed: no system error
  *read = static_cast<std::size_t>(received);
  return received > 0 ? 1 : 0;
}

// Sends are not buffered here, so a flush always succeeds; every other control answers 0.
long SocketControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int SocketCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* SocketMethod() {
  static BIO_METHOD* const method = [] {
    // Built once under the static's initialisation with a fresh type index. If creation fails, the
    // null stays and every constructor call throws.
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "drelm socket");
    if (made) {
      BIO_meth_set_write_ex(made, SocketWrite);
      BIO_meth_set_read_ex(made, SocketRead);
      BIO_meth_set_ctrl(made, SocketControl);
      BIO_meth_set_create(made, SocketCreate);
    }
    return made;
  }();
  return method;
}

}  // namespace

TTlsConnection::TTlsConnection(const TTlsContext& context, int handle, const std::string& serverName,
                               const TTlsSession& reuse) {
  ssl_ = SSL_new(context.Native());
  // Without a method no BIO is made, and the constructor throws below.
  BIO* socket = SocketMethod() ? BIO_new(SocketMethod()) : nullptr;
  if (!ssl_ || !socket) {
    const std::string reason = TlsLibraryError();
    BIO_free(socket);
    SSL_free(ssl_);
    ssl_ = nullptr;
    throw std::runtime_error(std::string(kTlsUnavailableText) + ": " + reason);
  }
  // The descriptor travels as a pointer-sized integer, which SocketOf reads back.
  BIO_set_data(socket, reinterpret_cast<void*>(static_cast<std::intptr_t>(handle)));
  SSL_set_bio(ssl_, socket, socket);  // the connection owns the BIO now
  // Writes may take part of a buffer and move on with a new one, as the
  // socket's send loop does.
  SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!serverName.empty()) {
    // A literal address is checked against the certificate's IP entries; a name goes out as SNI
    // and is checked against its host names.
    if (IsAddress(serverName)) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), serverName.c_str());
    } else {
      SSL_set_tlsext_host_name(ssl_, serverName.c_str());
      SSL_set1_host(ssl_, serverName.c_str());
    }
  }
  if (reuse) SSL_set_session(ssl_, reuse.get());
  // Client role only; the handshake itself starts with the first Handshake call.
  SSL_set_connect_state(ssl_);
}

// Freeing the session also frees its BIO. No destroy callback is set, so the descriptor stays open
// for its owner.
TTlsConnection::~TTlsConnection() { SSL_free(ssl_); }

TTlsStep TTlsConnection::StepResult(int result) {
  const int error = SSL_get_error(ssl_, result);
  switch (error) {
    case SSL_ERROR_WANT_READ:
      return TTlsStep::WantRead;
    case SSL_ERROR_WANT_WRITE:
      return TTlsStep::WantWrite;
    case SSL_ERROR_ZERO_RETURN:
      return TTlsStep::Closed;
    case SSL_ERROR_SYSCALL: {
      // An error with errno 0 reads as the server closing. Otherwise the queued reason is used,
      // and when none is queued the same peer-closed text.
      const int saved = errno;
      const std::string queued = TlsLibraryError();
      if (ERR_peek_error() == 0 && saved == 0)
        error_ = kTlsPeerClosedText;
      else
        error_ = queued != "unknown error" ? queued : std::string(kTlsPeerClosedText);
      return TTlsStep::Failed;
    }
    default: {
      const unsigned long code = ERR_peek_error();
      // An end of stream without close_notify is reported as the server closing, and the queue is
      // cleared since TlsLibraryError is not called.
      if (ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        ERR_clear_error();
        error_ = kTlsPeerClosedText;
      } else {
        error_ = TlsLibraryError();
      }
      return TTlsStep::Failed;
    }
  }
}

TTlsStep TTlsConnection::Handshake() {
  // Stale queue entries or errno would make SSL_get_error and the system-call branch misreport
  // this step.
  ERR_clear_error();
  errno = 0;
  const int result = SSL_do_handshake(ssl_);
  return result == 1 ? TTlsStep::Done : StepResult(result);
}

TTlsStep TTlsConnection::Read(void* buffer, std::size_t size, std::size_t& count) {
  ERR_clear_error();
  errno = 0;
  // A step that is not Done leaves count at 0.
  count = 0;
  const int result = SSL_read_ex(ssl_, buffer, size, &count);
  return result == 1 ? TTlsStep::Done : StepResult(result);
}

TTlsStep TTlsConnection::Write(const void* data, std::size_t size, std::size_t& count) {
  ERR_clear_error();
  errno = 0;
  count = 0;
  const int result = SSL_write_ex(ssl_, data, size, &count);
  return result == 1 ? TTlsStep::Done : StepResult(result);
}

void TTlsConnection::SendCloseNotify() {
  // The records that have arrived are read and dropped first (never
  // waiting; a few blocks at most), so that the library takes the session
  // tickets among them for the next connection.
  char scratch[16384];
  std::size_t count = 0;
  // Draining stops after 64 blocks of 16384 bytes (1 MiB), or at the first read that yields
  // nothing, including one that would wait.
  for (int block = 0; block < 64; ++block) {
    ERR_clear_error();
    if (SSL_read_ex(ssl_, scratch, sizeof scratch, &count) != 1) break;
  }
  ERR_clear_error();
  // The descriptor is non-blocking: the alert goes out if it fits at once.
  SSL_shutdown(ssl_);
  // Cleared again so shutdown errors do not leak into the next step's report.
  ERR_clear_error();
}

std::size_t TTlsConnection::Pending() const {
  // With read-ahead the library may also hold records it has not decrypted
  // yet; they count too (as at least one byte), since no socket wait would
  // announce them.
  const int decrypted = SSL_pending(ssl_);
  if (decrypted > 0) return static_cast<std::size_t>(decrypted);
  return SSL_has_pending(ssl_) == 1 ? 1 : 0;
}

TTlsPeer TTlsConnection::Peer() const {
  TTlsPeer peer;
  peer.Version = SSL_get_version(ssl_);
  if (const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl_)) peer.Cipher = SSL_CIPHER_get_name(cipher);
  peer.Resumed = SSL_session_reused(ssl_) == 1;
  // The get1 call hands over a reference, which is released once the texts have been copied.
  X509* certificate = SSL_get1_peer_certificate(ssl_);
  if (!certificate) {
    peer.VerifyError = "the server sent no certificate";
    return peer;
  }
  peer.Certificate.Subject = NameText(X509_get_subject_name(certificate));
  peer.Certificate.Issuer = NameText(X509_get_issuer_name(certificate));
  peer.Certificate.NotBefore = TimeText(X509_get0_notBefore(certificate));
  peer.Certificate.NotAfter = TimeText(X509_get0_notAfter(certificate));
  peer.Certificate.Fingerprint = FingerprintText(certificate);
  X509_free(certificate);
  // The context does not abort the handshake on a failed check, so the outcome is read here and
  // left to the caller.
  const long verified = SSL_get_verify_result(ssl_);
  peer.Verified = verified == X509_V_OK;
  if (!peer.Verified) peer.VerifyError = X509_verify_cert_error_string(verified);
  return peer;
}

}  // namespace drelm::transport

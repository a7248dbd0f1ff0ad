#pragma once
// The client side's TLS settings shared by the connections of one worker: the
// certificate authorities it verifies servers against (the system's store,
// or a file the user named) and the protocol versions it offers (TLS 1.2 and
// later). The connections made from one context can resume each other's
// sessions, which FTP servers ask of data connections. Built on OpenSSL.
//
// Used by the thread that made it, like the sockets.
#include <memory>
#include <stdexcept>
#include <string>

struct ssl_ctx_st;
struct ssl_session_st;

namespace drelm::transport {

// A session of an earlier connection, offered for resumption; empty for none.
using TTlsSession = std::shared_ptr<ssl_session_st>;

class TTlsContext {
 public:
  // `caFile`: a PEM file of trusted certificates used instead of the
  // system's store; empty for the system's store. Throws std::runtime_error
  // when the file cannot be read or the library cannot make a context.
  explicit TTlsContext(const std::string& caFile = {});
  ~TTlsContext();
  TTlsContext(const TTlsContext&) = delete;
  TTlsContext& operator=(const TTlsContext&) = delete;

  ssl_ctx_st* Native() const { return context_; }

 private:
  ssl_ctx_st* context_ = nullptr;
};

}  // namespace drelm::transport

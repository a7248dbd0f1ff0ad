#include "transport/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <deque>

#include "transport/tls_session_pool.h"
#include "transport/tls_texts.h"

namespace drelm::transport {

namespace {

// Sessions the server handed out and no connection has offered yet, the
// newest last (a few at most), and the newest of all; kept with the context.
struct TSessionPool {
  std::deque<TTlsSession> Unused;
  TTlsSession Latest;
  static constexpr std::size_t kMostUnused = 8;
};

TSessionPool* PoolOf(const SSL_CTX* context) {
  return static_cast<TSessionPool*>(SSL_CTX_get_app_data(context));
}

// Called by the library for every session (ticket) the server sends.
int KeepNewSession(SSL* ssl, SSL_SESSION* session) {
  TSessionPool* pool = PoolOf(SSL_get_SSL_CTX(ssl));
  if (!pool) return 0;
  // Returning 1 hands the reference over to us.
  TTlsSession kept(session, SSL_SESSION_free);
  pool->Latest = kept;
  pool->Unused.push_back(std::move(kept));
  if (pool->Unused.size() > TSessionPool::kMostUnused) pool->Unused.pop_front();
  return 1;
}

}  // namespace

TTlsSession SessionToResume(const TTlsContext& context) {
  TSessionPool* pool = PoolOf(context.Native());
  if (!pool) return {};
  if (pool->Unused.empty()) return pool->Latest;
  TTlsSession session = std::move(pool->Unused.back());
  pool->Unused.pop_back();
  return session;
}

TTlsContext::TTlsContext(const std::string& caFile) {
  context_ = SSL_CTX_new(TLS_client_method());
  if (!context_) throw std::runtime_error(std::string(kTlsUnavailableText) + ": " + TlsLibraryError());
  SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
  // Reads take whatever has arrived (several records) in one system call.
  SSL_CTX_set_read_ahead(context_, 1);
  // Sessions are kept by the connections (for the data connections of one
  // control connection), not in a cache of the context.
  SSL_CTX_set_session_cache_mode(context_, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_set_app_data(context_, new TSessionPool);
  SSL_CTX_sess_set_new_cb(context_, KeepNewSession);
  // The policy (system store, trusted fingerprints) is applied after the
  // handshake, which then shows the certificate even when it fails to verify.
  SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
  const int loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(context_)
                                    : SSL_CTX_load_verify_locations(context_, caFile.c_str(), nullptr);
  if (loaded != 1) {
    const std::string reason = TlsLibraryError();
    delete PoolOf(context_);
    SSL_CTX_free(context_);
    context_ = nullptr;
    throw std::runtime_error(caFile.empty() ? std::string(kTlsNoSystemStoreText)
                                            : std::string(kTlsCaFileText) + " " + caFile + ": " + reason);
  }
}

TTlsContext::~TTlsContext() {
  delete PoolOf(context_);
  SSL_CTX_free(context_);
}

}  // namespace drelm::transport

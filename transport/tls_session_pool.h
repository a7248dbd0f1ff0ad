#pragma once
// Which TLS session a new connection to a server offers for resumption. The
// sessions (TLS 1.3 tickets) that the server sends on any connection of a
// context are kept with the context; a connection offers one that no other
// connection has offered yet (a ticket is meant for one use, and servers
// send new ones on every connection), else the newest. FTP servers commonly
// refuse a data connection that does not resume the control connection's
// session. The thread that uses the context's connections.
#include "transport/tls_context.h"

namespace drelm::transport {

// Empty before the first handshake of the context has brought a session.
TTlsSession SessionToResume(const TTlsContext& context);

}  // namespace drelm::transport

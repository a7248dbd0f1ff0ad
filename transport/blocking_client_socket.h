#pragma once
// An outgoing (or accepted) TCP stream with blocking calls, a time-out on every
// wait for the peer, cancellation and a throughput cap.
//
// A socket is used only by the thread that created it; the one thing another
// thread may do is post that thread's abort request
// (platform::CurrentThreadAbortRequest()->Post()), which makes the call the
// owner is blocked in (or, when none is, its next blocking call) fail at once.
//
// Every failure closes the socket first (resetting the connection, so that
// neither a cancel waits for the linger time nor does the peer take a broken
// transfer for a complete one) and then throws ESocketException with the text
// of its failure kind (socket_texts.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "transport/socket_exception.h"
#include "transport/socket_texts.h"
#include "transport/tls_connection.h"
#include "transport/tls_context.h"

namespace drelm::transport {

class TBlockingClientSocket {
 public:
  // ReadLn receives up to this many bytes at a time.
  static constexpr int kLinePeekSize = 4096;
  // ReadLn fails with kLineTooLongText when a line (without its line end) grows
  // beyond this many bytes, so that a peer cannot exhaust memory.
  static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

  TBlockingClientSocket() = default;
  ~TBlockingClientSocket();
  TBlockingClientSocket(const TBlockingClientSocket&) = delete;
  TBlockingClientSocket& operator=(const TBlockingClientSocket&) = delete;

  // Remote host: a dotted IPv4 address or a name to resolve.
  std::string Host;
  // Remote port.
  std::uint16_t Port = 0;
  // Seconds; bound on every wait for read or write readiness (0 or less: the
  // wait only looks whether the socket is ready now).
  std::int32_t Timeout = 120;
  // Bytes per second; 0 or less means no cap.
  std::int32_t SpeedLimit = 0;

  // Dotted IPv4 address used for the connection (the peer's for an adopted one).
  const std::string& Addr() const { return addr_; }
  // The same address as a value, network byte order.
  std::uint32_t RemoteAddress() const { return remoteAddress_; }
  // Dotted local address of the connection, as the system reports it.
  const std::string& LocalAddr() const { return localAddr_; }
  // The descriptor, -1 when not connected.
  int Handle() const { return handle_; }

  // Resolves Host and connects to Port; returns true or throws. The connect is
  // bounded by the system's own connect time-out, not by Timeout.
  bool Open();
  // Closes the connection if open; never throws. Waits at most 3 s (linger)
  // while the peer has not yet taken what was sent; a TLS connection also
  // waits at most 3 s for the peer's own close (see DrainUntilPeerCloses).
  void Close();
  // Closes the connection if open without waiting: the system sends what is
  // unsent and ends the connection in the background. For a connection that
  // is let go, where nothing waits for the peer to have taken the rest.
  void CloseWithoutWait();
  bool Connected() const { return handle_ >= 0; }

  // Receives up to `size` bytes (leaving them queued when `peek` is set).
  // Bytes ReadLn received beyond its line come first, without a wait.
  // Returns 0 at once for size 0 or when not connected, and 0 when the peer
  // has closed the connection (the socket is then closed).
  int ReceiveBuf(void* buffer, int size, bool peek = false);
  // ReceiveBuf without peeking, the count given back through `count`.
  void Read(void* buffer, int size, int& count);
  // Sends all bytes, speed-limited.
  void SendBuf(const void* buffer, int count);
  // Sends all characters, not speed-limited (commands and requests).
  void SendText(std::string_view text);
  // One line without its line end (LF, or CR LF). What arrived after the LF
  // stays in the socket's own buffer for the next ReadLn, ReceiveBuf or Read
  // (a reply of several lines costs one receive). Returns what was read
  // (possibly "") when the peer closes.
  std::string ReadLn();
  // True when the socket became ready for reading (or writing) within Timeout
  // seconds, at once when received bytes wait in the buffer; false on
  // time-out, error, closed socket or abort request.
  bool WaitReady(bool forRead);

  // Adopts an already connected descriptor (closing any current one) and
  // applies the socket options.
  void AttachHandle(int handle);
  // Turns the open connection into a TLS connection as its client: the
  // handshake runs now, each of its waits bounded by Timeout and ended by the
  // abort request, and from then on every receive and send goes through TLS.
  // The server name checked against the certificate is `serverName`, or
  // Host when it is empty. `reuse` offers
  // the session of another connection (a data connection offers the control
  // connection's). A failed handshake fails like any other call (the socket
  // is reset, ESocketException). Whether the certificate is acceptable is the
  // caller's decision: see TlsPeer().
  void StartTls(const TTlsContext& context, const TTlsSession& reuse = {},
                const std::string& serverName = {});
  bool TlsActive() const { return tls_ != nullptr; }
  // What the handshake found out; empty values without TLS.
  const TTlsPeer& TlsPeer() const { return tlsPeer_; }

  // Takes over the connection of `source` with its buffered bytes, which is
  // left not connected, and copies Addr, the remote address, LocalAddr, Host and SpeedLimit; Port and
  // Timeout stay as they are.
  void Assign(TBlockingClientSocket& source);

 private:
  [[noreturn]] void Fail(TSocketFailure kind);
  // Closes at once with a reset, dropping anything buffered.
  void Reset();
  void Send(const char* data, std::size_t size, bool speedLimited);
  void PauseForSpeedLimit(std::int64_t count, std::int64_t startTick);
  void ReadLocalAddress();
  std::size_t Buffered() const { return ahead_.size() - aheadStart_; }
  // Takes up to `size` buffered bytes (only copies them when peeking).
  int TakeBuffered(void* buffer, int size, bool peek);

  // Repeats a TLS step, waiting on the socket in between as the step asks,
  // until it is done, closed or failed; the socket's time-out and abort
  // request end a wait.
  template <class TStep>
  TTlsStep StepTlsUntilItEnds(TStep step, bool mayWaitFirst);
  // One TLS read or write step with the socket's waits around it; false when
  // the peer closed the TLS session in order.
  template <class TStep>
  bool RunTlsStep(TStep step, bool mayWaitFirst);
  [[noreturn]] void FailTls(const char* what);
  // Ends TLS without a word to the peer (the connection is about to go).
  void DropTls();
  // Reads and drops what comes until the peer closes, for at most
  // kCloseWaitMs (and Timeout) and kMostDrainedBytes; ends on the abort request.
  void DrainUntilPeerCloses();
  static constexpr std::int64_t kCloseWaitMs = 3000;
  static constexpr std::size_t kMostDrainedBytes = std::size_t{1} << 20;

  int handle_ = -1;
  std::unique_ptr<TTlsConnection> tls_;
  TTlsPeer tlsPeer_;
  // Bytes received ahead of what the caller has taken, from aheadStart_ on.
  std::string ahead_;
  std::size_t aheadStart_ = 0;
  std::string addr_;
  std::uint32_t remoteAddress_ = 0;
  std::string localAddr_;
};

}  // namespace drelm::transport

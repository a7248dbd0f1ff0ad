#pragma once
// A listening TCP socket that hands accepted connections to a client socket.
//
// A socket is used only by the thread that created it; the one thing another
// thread may do is post that thread's abort request
// (platform::CurrentThreadAbortRequest()->Post()), which makes a blocked
// Accept fail at once.
//
// Every failure (kinds 4 to 7) closes the listening handle first and then
// throws ESocketException.
#include <cstdint>
#include <string>

#include "transport/blocking_client_socket.h"
#include "transport/socket_exception.h"
#include "transport/socket_texts.h"

namespace drelm::transport {

class TBlockingServerSocket {
 public:
  TBlockingServerSocket() = default;
  ~TBlockingServerSocket();
  TBlockingServerSocket(const TBlockingServerSocket&) = delete;
  TBlockingServerSocket& operator=(const TBlockingServerSocket&) = delete;

  // Port to bind, 0 = any free port; after Listen the port actually bound.
  std::uint16_t Port = 0;
  // Seconds Accept waits for a connection; 0 or less: no bound (the abort
  // request still ends the wait).
  std::int32_t Timeout = 0;
  // Dotted local address to bind; empty binds all local addresses.
  std::string BindAddr;
  // The only peer Accept takes a connection from (IPv4, network byte order);
  // 0 takes any. A connection from elsewhere is closed at once and Accept
  // goes on waiting within the same time-out: whoever reaches a data port
  // first must not be able to take the transfer's place.
  std::uint32_t AcceptOnlyFrom = 0;

  // Binds and listens (backlog 5).
  void Listen();
  // Waits for one connection (from AcceptOnlyFrom when set) and hands it to
  // `client` (closing whatever connection the client had). The listening
  // handle stays open.
  void Accept(TBlockingClientSocket& client);
  // Closes the listening handle if open; never throws.
  void Close();
  bool Listening() const { return handle_ >= 0; }
  int Handle() const { return handle_; }

 private:
  [[noreturn]] void Fail(TSocketFailure kind);

  int handle_ = -1;
};

}  // namespace drelm::transport

#pragma once
// Small helpers on raw socket descriptors shared by the client and the server
// socket. They work on the calling thread's descriptors only and never block.
#include <cstdint>
#include <string>

namespace drelm::transport {

// Dotted form of an IPv4 address given in network byte order.
std::string DottedAddress(std::uint32_t networkOrder);

// Switches O_NONBLOCK on or off; returns false when the descriptor refuses.
bool SetNonBlocking(int handle, bool on);

// Sets close-on-exec, so that programs started by the client never inherit a
// connection.
void SetCloseOnExec(int handle);

// The options of every client handle: non-blocking mode (every wait is a
// poll together with the abort request, and no send or receive may block),
// linger on for 3 seconds, close-on-exec. A handle made with SOCK_NONBLOCK and
// SOCK_CLOEXEC needs only SetCloseLinger. The kernel's own buffer sizes are
// kept: 4096-byte buffers cap a transfer to a few hundred KB/s on real
// network paths.
void ApplyClientOptions(int handle);

// Linger on for 3 seconds: a close waits that long at most for the peer to
// take what is still unsent.
void SetCloseLinger(int handle);

// Linger off: the next close returns at once and the system ends the
// connection in the background (what is unsent still goes out, then FIN).
// For a connection whose peer has ended its side.
void ClearCloseLinger(int handle);

// Closes the descriptor if it is open and marks it invalid (-1). With the
// client options the close may wait up to 3 s for unsent data to be taken.
void CloseHandle(int& handle);

// Makes the next close of the descriptor reset the connection at once (what
// is still unsent is dropped), for callers that own the descriptor through a
// socket object and abandon a broken transfer.
void SetResetOnClose(int handle);

// Closes the descriptor at once, resetting the connection: what is still
// unsent is dropped, so that a failed or cancelled transfer is neither delayed
// by the linger time nor mistaken by the peer for a complete one.
void ResetAndCloseHandle(int& handle);

}  // namespace drelm::transport

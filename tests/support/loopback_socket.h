#pragma once
// Plain POSIX TCP helpers for the test servers and clients, on 127.0.0.1
// only. All descriptors are non-blocking and close-on-exec; every wait is
// bounded by a time-out and, when a stop handle is given (a descriptor that
// turns readable, see stop_signal.h), ends as soon as that fires.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/unique_fd.h"

namespace drelm::testing {

using TMillis = std::chrono::milliseconds;

// Thrown by a wait that the stop handle ended.
struct TStopRequested {};

// Thrown by a wait that ran out of time.
class TNetTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TWaitOutcome { Ready, TimedOut, Stopped };

// Waits until fd is readable (or writable), the stop handle fires (stopFd -1:
// none), or the time-out passes (negative: no bound, for waits that only the
// stop handle ends).
TWaitOutcome WaitForFd(int fd, bool forRead, TMillis timeout, int stopFd);

// Sleeps for the given time unless the stop handle fires first (then throws
// TStopRequested).
void PauseUnlessStopped(TMillis pause, int stopFd);

// A listening socket on 127.0.0.1; port 0 lets the system pick a free one.
TUniqueFd ListenOnLoopback(std::uint16_t port = 0);
// The local port a socket is bound to.
std::uint16_t LocalPort(int fd);
// A port on 127.0.0.1 that was free a moment ago and on which nothing
// listens: connecting to it is refused.
std::uint16_t UnusedLoopbackPort();
// Takes the first complete line (up to a line feed, without it and a carriage
// return before it) out of received bytes; nothing while no line is complete.
std::optional<std::string> TakeLine(std::string& pending);
// Whether a dotted IPv4 address lies in 127.0.0.0/8.
bool IsLoopbackAddress(const std::string& dotted);

// Accepts one connection (a negative time-out waits until stopped).
TUniqueFd AcceptWithin(int listenFd, TMillis timeout, int stopFd);
// Connects to a loopback address; refuses any other address.
TUniqueFd ConnectWithin(const std::string& dotted, std::uint16_t port, TMillis timeout, int stopFd);

// Sends all bytes; the time-out bounds each stall, not the whole transfer.
// Fails when the peer has gone.
void SendAllWithin(int fd, std::string_view bytes, TMillis timeout, int stopFd);
// Receives what has arrived, at most maxBytes, after waiting up to the
// time-out for something to arrive (negative: until stopped). Returns an
// empty string when the peer closed the connection.
std::string ReceiveSomeWithin(int fd, std::size_t maxBytes, TMillis timeout, int stopFd);

// Turns off the small-packet delay, so that separate writes leave as separate
// segments.
void SetNoDelay(int fd);
// Closes with a reset instead of an orderly end.
void CloseWithReset(TUniqueFd& fd);

}  // namespace drelm::testing

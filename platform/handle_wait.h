#pragma once
// Blocking waits that the calling thread's abort request (abort_request.h) can
// cancel. Every blocking wait in the engine goes through these.
#include <cstdint>

namespace drelm::platform {

enum class TWaitResult { Ready, TimedOut, Aborted, Failed };

// Waits until the descriptor is ready for reading (or writing), at most
// timeoutMs milliseconds (negative: no bound). A pending abort request of the
// calling thread ends the wait with Aborted and is consumed. An invalid
// descriptor or an error condition gives Failed.
TWaitResult WaitForHandle(int fd, bool forRead, std::int64_t timeoutMs);

// Sleeps up to the given milliseconds. Returns false early, leaving the
// request pending for the next blocking wait, when the calling thread's abort
// request is posted; true after the full sleep.
bool AbortableSleep(std::int64_t milliseconds);

}  // namespace drelm::platform

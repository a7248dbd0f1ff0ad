#pragma once
// Which failures of a transfer are worth another try on a new connection:
// the server or the path failed for the moment (a dropped or reset
// connection, 421, 425, 426, 450, 451, or vsftpd's "500 OOPS" that it sends
// just before it drops the session, for example when it has no passive port
// left), as opposed to a refusal of the file itself (550 and the like), a
// local failure or a cancel. Pure functions.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace drelm::engine {

// A reply line that tells of a passing failure.
bool IsTransientReply(std::string_view reply);

// A failure met by a transfer or a listing: a socket failure, the control
// connection closed by the server, or a failure that followed a transient
// reply (`lastReply`, the last line the server sent). Anything thrown after
// a positive reply (a local file that cannot be written, a full disk, a
// name refused before sending) is not.
bool IsTransientFailure(const std::exception& error, std::string_view lastReply);

// The pause before the given retry (0 for the first): `firstMs`, doubled for
// each retry after the first, never more than `mostMs`.
std::int64_t TransientRetryPauseMs(int retry, std::int64_t firstMs, std::int64_t mostMs);

// The log line before such a retry: "transient failure (<reason>): trying
// again on a new connection in <ms> ms, retry <n> of <most>".
std::string TransientRetryText(const std::string& reason, std::int64_t pauseMs, int retry, int most);

}  // namespace drelm::engine

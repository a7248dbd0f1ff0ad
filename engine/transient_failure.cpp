#include "engine/transient_failure.h"

#include "engine/ftp_strings.h"
#include "transport/socket_exception.h"

namespace drelm::engine {

bool IsTransientReply(std::string_view reply) {
  if (reply.size() < 3) return false;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = reply[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    code = code * 10 + (c - '0');
  }
  switch (code) {
    case 421:  // service not available, closing the control connection
    case 425:  // cannot open the data connection
    case 426:  // connection closed, transfer aborted
    case 450:  // file unavailable for the moment (busy)
    case 451:  // local error in processing
      return true;
    case 500:
      // vsftpd's internal failure, followed by the end of the session.
      return reply.substr(3, 6) == " OOPS:" || reply.substr(3, 5) == " OOPS";
    default:
      return false;
  }
}

bool IsTransientFailure(const std::exception& error, std::string_view lastReply) {
  if (dynamic_cast<const transport::ESocketException*>(&error) != nullptr) return true;
  if (dynamic_cast<const EDrelmException*>(&error) != nullptr &&
      error.what() == FTPString(fsConnectionClosed))
    return true;
  return IsTransientReply(lastReply);
}

std::int64_t TransientRetryPauseMs(int retry, std::int64_t firstMs, std::int64_t mostMs) {
  if (firstMs <= 0) return 0;
  if (mostMs < firstMs) mostMs = firstMs;
  std::int64_t pause = firstMs;
  for (int i = 0; i < retry && pause < mostMs; ++i) pause *= 2;
  return pause < mostMs ? pause : mostMs;
}

std::string TransientRetryText(const std::string& reason, std::int64_t pauseMs, int retry, int most) {
  return "transient failure (" + reason + "): trying again on a new connection in " +
         std::to_string(pauseMs) + " ms, retry " + std::to_string(retry) + " of " + std::to_string(most);
}

}  // namespace drelm::engine

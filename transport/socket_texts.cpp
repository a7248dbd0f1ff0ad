/*
 * Keeps the socket layer's nine replaceable messages in one function-local static list, built from
 * the English defaults on first use. SocketText and SocketFailureText read every message through
 * that list.
 */
#include "transport/socket_texts.h"

namespace drelm::transport {

std::vector<std::string> DefaultSocketTexts() {
  return {
      "connection reset by peer",
      "no connection",
      "no DNS entry",
      "no more sockets?",
      "operation timed out or aborted",
      "socket not listening",
      "error accepting connection",
      "open: already connected!",
      "host or port are empty",
  };
}

platform::TReplaceableTexts& SocketTexts() {
  static platform::TReplaceableTexts texts(DefaultSocketTexts());
  return texts;
}

std::string SocketText(std::size_t index) { return SocketTexts().Text(index); }

std::string SocketFailureText(TSocketFailure kind) {
  const int k = static_cast<int>(kind);
  // Kinds outside 1 to 7, None among them, give an empty string; a valid kind reads text kind-1,
  // so NoDnsEntry (3) reads text 2.
  if (k < 1 || k > 7) return std::string();
  return SocketText(static_cast<std::size_t>(k - 1));
}

}  // namespace drelm::transport

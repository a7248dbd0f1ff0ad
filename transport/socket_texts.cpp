#include "transport/socket_texts.h"

#include <utility>

#include "platform/replaceable_texts.h"

namespace drelm::transport {

namespace {

platform::TReplaceableTexts& Texts() {
  static platform::TReplaceableTexts texts(DefaultSocketTexts());
  return texts;
}

}  // namespace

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

std::vector<std::string> SocketTexts() { return Texts().All(); }

void SetSocketTexts(std::vector<std::string> texts) { Texts().Replace(std::move(texts)); }

std::string SocketText(std::size_t index) { return Texts().Text(index); }

std::string SocketFailureText(TSocketFailure kind) {
  const int k = static_cast<int>(kind);
  if (k < 1 || k > 7) return std::string();
  return SocketText(static_cast<std::size_t>(k - 1));
}

}  // namespace drelm::transport

#include "transport/socket_texts.h"

#include <mutex>
#include <utility>

namespace drelm::transport {

namespace {

struct TTextList {
  std::mutex mutex;
  std::vector<std::string> texts = DefaultSocketTexts();
};

TTextList& Texts() {
  static TTextList list;
  return list;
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

std::vector<std::string> SocketTexts() {
  auto& list = Texts();
  std::lock_guard lock(list.mutex);
  return list.texts;
}

void SetSocketTexts(std::vector<std::string> texts) {
  auto& list = Texts();
  std::lock_guard lock(list.mutex);
  for (std::size_t i = 0; i < texts.size() && i < kSocketTextCount; ++i) list.texts[i] = std::move(texts[i]);
}

std::string SocketText(std::size_t index) {
  auto& list = Texts();
  std::lock_guard lock(list.mutex);
  return index < list.texts.size() ? list.texts[index] : std::string();
}

std::string SocketFailureText(TSocketFailure kind) {
  const int k = static_cast<int>(kind);
  if (k < 1 || k > 7) return std::string();
  return SocketText(static_cast<std::size_t>(k - 1));
}

}  // namespace drelm::transport

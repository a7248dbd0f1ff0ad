#include "platform/abort_request.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace drelm::platform {

TAbortRequest::TAbortRequest() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

TAbortRequest::~TAbortRequest() { close(fd_); }

void TAbortRequest::Post() {
  posted_.store(true, std::memory_order_release);
  std::uint64_t one = 1;
  // Only fails when the counter would overflow, which still leaves it readable.
  [[maybe_unused]] auto written = write(fd_, &one, sizeof one);
}

bool TAbortRequest::IsPending() const {
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool TAbortRequest::Consume() {
  // Cleared before the read: a post that comes in between leaves the mark
  // set, never a pending request without it.
  posted_.store(false, std::memory_order_release);
  std::uint64_t count = 0;
  return read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

namespace {

std::shared_ptr<TAbortRequest>& ThreadSlot() {
  thread_local std::shared_ptr<TAbortRequest> own;
  return own;
}

}  // namespace

const std::shared_ptr<TAbortRequest>& CurrentThreadAbortRequest() {
  auto& slot = ThreadSlot();
  if (!slot) slot = std::make_shared<TAbortRequest>();
  return slot;
}

void BindThreadAbortRequest(std::shared_ptr<TAbortRequest> request) { ThreadSlot() = std::move(request); }

}  // namespace drelm::platform

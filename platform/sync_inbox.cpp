#include "platform/sync_inbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/handle_wait.h"

namespace drelm::platform {

TSyncInbox::TSyncInbox() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

TSyncInbox::~TSyncInbox() {
  Close();
  close(wakeFd_);
}

bool TSyncInbox::Call(std::function<void()> task) {
  auto pending = std::make_shared<TPending>();
  pending->Task = std::move(task);
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  queue_.push_back(pending);
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
  // No time-out: the task must not run after the caller gave up on it, since it
  // reads the caller's state. Close() is the way to release a waiting caller.
  pending->Finished.wait(lock, [&] { return pending->Done || closed_; });
  return pending->Done;
}

bool TSyncInbox::HandleOne() {
  thread_.Check("TSyncInbox::HandleOne");
  std::shared_ptr<TPending> pending;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    pending = queue_.front();
    queue_.pop_front();
    if (queue_.empty()) {
      std::uint64_t count;
      [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
    }
  }
  // The caller stays blocked while its task runs, whatever the task throws.
  struct TRelease {
    TSyncInbox& inbox;
    TPending& pending;
    ~TRelease() {
      {
        std::lock_guard lock(inbox.mutex_);
        pending.Done = true;
      }
      pending.Finished.notify_one();
    }
  } release{*this, *pending};
  if (pending->Task) pending->Task();
  return true;
}

int TSyncInbox::HandleAll() {
  int count = 0;
  while (HandleOne()) ++count;
  return count;
}

int TSyncInbox::WaitAndHandle(std::int64_t timeoutMs) {
  thread_.Check("TSyncInbox::WaitAndHandle");
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) timeoutMs = 0;
  }
  if (timeoutMs > 0) WaitForHandle(wakeFd_, true, timeoutMs);
  return HandleAll();
}

void TSyncInbox::Close() {
  std::deque<std::shared_ptr<TPending>> released;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    released.swap(queue_);
  }
  // A task that is running now releases its caller when it returns.
  for (const auto& pending : released) pending->Finished.notify_one();
}

bool TSyncInbox::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace drelm::platform

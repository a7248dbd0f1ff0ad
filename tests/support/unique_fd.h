/*
 * Holds at most one descriptor, with -1 meaning none. Reset closes the held descriptor before
 * taking the new one. A move hands the number over and leaves -1 behind, so only one object ever
 * closes it.
 */
#pragma once
// A file descriptor that closes itself. Move-only.
#include <unistd.h>

#include <utility>

namespace drelm::testing {

class TUniqueFd {
 public:
  TUniqueFd() = default;
  explicit TUniqueFd(int fd) : fd_(fd) {}
  ~TUniqueFd() { Reset(); }
  TUniqueFd(TUniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TUniqueFd& operator=(TUniqueFd&& other) noexcept {
    // The self-check stops a self-move from closing the descriptor it would then keep.
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace drelm::testing

#pragma once
// Keeps a second setup program from running while one runs: an exclusive
// lock on a file of the setup data area, held while the object lives.
#include <filesystem>

namespace drelm::setup {

class TInstanceLock {
 public:
  TInstanceLock() = default;
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // True when this object now holds the lock; false at once (no waiting)
  // when another holds it or the file cannot be made.
  bool Acquire(const std::filesystem::path& lock_file);

 private:
  int fd_ = -1;
};

}  // namespace drelm::setup

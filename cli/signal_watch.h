#pragma once
// SIGINT and SIGTERM for drelmftp-cli's event loop: the handler only writes
// a byte to a pipe whose reading end the loop watches, so that the stop runs
// on the main thread like any other event. After the first signal the
// default actions are back: a second Ctrl-C ends the program at once.
// One object at a time; main thread.
#include <csignal>

namespace drelm::cli {

class TSignalWatch {
 public:
  TSignalWatch();
  ~TSignalWatch();
  TSignalWatch(const TSignalWatch&) = delete;
  TSignalWatch& operator=(const TSignalWatch&) = delete;

  // Readable once a signal has come.
  int Handle() const { return readFd_; }
  // Empties the pipe and gives the default actions back. Returns the signal.
  int Take();

 private:
  int readFd_ = -1;
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace drelm::cli

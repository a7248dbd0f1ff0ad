/*
 * Installs SIGINT and SIGTERM handlers that record the signal number and write one byte to a
 * non-blocking pipe, which wakes a loop watching the read end. The destructor restores the
 * previous handlers before closing the pipe. Take drains the pipe and switches both signals to
 * their default actions.
 */
#include "cli/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace drelm::cli {

namespace {

// The pipe's writing end and the last signal, for the handler.
volatile sig_atomic_t gWriteFd = -1;
volatile sig_atomic_t gSignal = 0;

extern "C" void OnStopSignal(int number) {
  // errno is saved and restored because write may change it under the interrupted code.
  const int savedErrno = errno;
  gSignal = number;
  const char byte = 1;
  if (gWriteFd >= 0) {
    const ssize_t written = write(gWriteFd, &byte, 1);
    (void)written;  // a full pipe already tells the loop
  }
  errno = savedErrno;
}

}  // namespace

TSignalWatch::TSignalWatch() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
  readFd_ = fds[0];
  gWriteFd = fds[1];
  gSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

TSignalWatch::~TSignalWatch() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
  const int writeFd = gWriteFd;
  // Cleared before closing, so a signal arriving late does not write to a closed or reused
  // descriptor.
  gWriteFd = -1;
  if (writeFd >= 0) close(writeFd);
  close(readFd_);
}

int TSignalWatch::Take() {
  char bytes[16];
  while (read(readFd_, bytes, sizeof bytes) > 0) {
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGINT, &fallback, nullptr);
  sigaction(SIGTERM, &fallback, nullptr);
  return gSignal;
}

}  // namespace drelm::cli

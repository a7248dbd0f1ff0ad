/*
 * Helpers for raw descriptors. They set the non-blocking and close-on-exec flags, and pick one of
 * three SO_LINGER modes that decide what a later close does: wait up to 3 s, return at once while
 * the system finishes in the background, or reset.
 */
#include "transport/socket_handle.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace drelm::transport {

std::string DottedAddress(std::uint32_t networkOrder) {
  in_addr address{};
  address.s_addr = networkOrder;
  char text[INET_ADDRSTRLEN] = {};
  // An address that cannot be converted yields an empty string.
  if (!inet_ntop(AF_INET, &address, text, sizeof text)) return std::string();
  return text;
}

bool SetNonBlocking(int handle, bool on) {
  const int flags = fcntl(handle, F_GETFL);
  if (flags < 0) return false;
  const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  // When the flag already has the wanted state, no F_SETFL call is made and the result is true.
  return wanted == flags || fcntl(handle, F_SETFL, wanted) == 0;
}

void SetCloseOnExec(int handle) {
  const int flags = fcntl(handle, F_GETFD);
  // A failing F_GETFD leaves the descriptor as it is.
  if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(handle, F_SETFD, flags | FD_CLOEXEC);
}

void ApplyClientOptions(int handle) {
  if (handle < 0) return;
  SetNonBlocking(handle, true);
  SetCloseLinger(handle);
  SetCloseOnExec(handle);
  // SO_RCVBUF/SO_SNDBUF deliberately left at the kernel's sizes (see socket_handle.h).
}

void SetCloseLinger(int handle) {
  if (handle < 0) return;
  linger lingerOption{};
  lingerOption.l_onoff = 1;
  lingerOption.l_linger = 3;
  setsockopt(handle, SOL_SOCKET, SO_LINGER, &lingerOption, sizeof lingerOption);
}

void ClearCloseLinger(int handle) {
  if (handle < 0) return;
  linger off{};
  // The zeroed struct has l_onoff 0, which turns linger off.
  setsockopt(handle, SOL_SOCKET, SO_LINGER, &off, sizeof off);
}

void CloseHandle(int& handle) {
  if (handle >= 0) close(handle);
  // The handle is set to -1 in every case, so a second call closes nothing.
  handle = -1;
}

void SetResetOnClose(int handle) {
  if (handle < 0) return;
  linger reset{};
  reset.l_onoff = 1;
  // l_onoff 1 with a linger time of 0 makes close send a reset and drop unsent data.
  reset.l_linger = 0;
  setsockopt(handle, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

void ResetAndCloseHandle(int& handle) {
  SetResetOnClose(handle);
  CloseHandle(handle);
}

}  // namespace drelm::transport

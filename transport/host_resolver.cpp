/*
 * Resolves a host to one IPv4 address. Dotted text is parsed directly. A name is looked up with
 * getaddrinfo in a detached helper thread, which shares a TLookup with the asking thread through a
 * shared_ptr. The asking thread waits on the lookup's eventfd, where its abort request also ends
 * the wait. When the eventfd or the thread cannot be had, the lookup runs inline and cannot be
 * aborted. Duplicate addresses are dropped, and one address is chosen at random.
 */
#include "transport/host_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "platform/handle_wait.h"

namespace drelm::transport {

namespace {

// Returns the distinct IPv4 addresses in network byte order, or an empty list when the lookup
// fails.
std::vector<std::uint32_t> LookUpAddresses(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::vector<std::uint32_t> addresses;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return addresses;
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    const std::uint32_t address = in->sin_addr.s_addr;
    // Keeping each address once keeps the random choice from favouring an address that is listed
    // several times.
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
      addresses.push_back(address);
  }
  freeaddrinfo(list);
  return addresses;
}

// One lookup running in a helper thread. The asking thread waits on `done`
// together with its abort request; when it gives up, the helper finishes on
// its own and the last owner frees this.
struct TLookup {
  int done = -1;
  std::mutex mutex;
  std::vector<std::uint32_t> addresses;

  // When eventfd fails, done stays negative and ResolveHostIPv4 looks the name up inline.
  TLookup() : done(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~TLookup() {
    if (done >= 0) close(done);
  }
};

}  // namespace

std::uint32_t ChooseAddress(const std::vector<std::uint32_t>& addresses) {
  if (addresses.empty()) return 0;
  // One generator per thread, so no lock is needed around it.
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, addresses.size() - 1);
  return addresses[pick(generator)];
}

TResolveResult ResolveHostIPv4(const std::string& host) {
  TResolveResult result;
  in_addr dotted{};
  if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
    result.status = TResolveStatus::Found;
    result.address = dotted.s_addr;
    return result;
  }
  // An empty host is NotFound without a lookup.
  if (host.empty()) return result;

  std::vector<std::uint32_t> addresses;
  auto lookup = std::make_shared<TLookup>();
  bool inHelper = lookup->done >= 0;
  if (inHelper) {
    try {
      // The lambda holds its own shared_ptr, so the TLookup outlives an aborted wait until the
      // helper has written into it.
      std::thread([lookup, host] {
        auto found = LookUpAddresses(host);
        {
          std::lock_guard lock(lookup->mutex);
          lookup->addresses = std::move(found);
        }
        const std::uint64_t one = 1;
        // Adding 1 to the eventfd makes it readable, which ends the asking thread's wait.
        [[maybe_unused]] auto written = write(lookup->done, &one, sizeof one);
      }).detach();
    } catch (const std::system_error&) {
      inHelper = false;  // no thread to spare: look up right here, uncancellable
    }
  }
  if (inHelper) {
    // No time bound: only the helper's signal or the abort request ends the wait.
    switch (platform::WaitForHandle(lookup->done, true, -1)) {
      case platform::TWaitResult::Ready:
        break;
      case platform::TWaitResult::Aborted:
        result.status = TResolveStatus::Aborted;
        return result;
      default:
        return result;
    }
    // The lock pairs with the helper's, so the addresses are read only after they were stored.
    std::lock_guard lock(lookup->mutex);
    addresses = lookup->addresses;
  } else {
    addresses = LookUpAddresses(host);
  }
  if (addresses.empty()) return result;
  result.status = TResolveStatus::Found;
  result.address = ChooseAddress(addresses);
  return result;
}

}  // namespace drelm::transport

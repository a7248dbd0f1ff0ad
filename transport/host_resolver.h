#pragma once
// Turns a host into one IPv4 address. Runs on the calling thread, which the
// lookup blocks; that thread's abort request (platform/abort_request.h) ends
// the wait at once.
#include <cstdint>
#include <string>
#include <vector>

namespace drelm::transport {

enum class TResolveStatus { Found, NotFound, Aborted };

struct TResolveResult {
  TResolveStatus status = TResolveStatus::NotFound;
  std::uint32_t address = 0;  // IPv4, network byte order; valid when Found
};

// A dotted IPv4 address is taken as it is. Any other text is looked up as a
// name (IPv4 only) and one of its addresses is chosen at random, so that
// connections to a host with several addresses spread over them. The lookup is
// bounded by the system resolver's own time-outs, not by one of ours.
TResolveResult ResolveHostIPv4(const std::string& host);

// A uniformly random element of a non-empty list (0 for an empty one). The
// generator is per thread, seeded from std::random_device.
std::uint32_t ChooseAddress(const std::vector<std::uint32_t>& addresses);

}  // namespace drelm::transport

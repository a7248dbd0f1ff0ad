/*
 * Tests ResolveHostIPv4 and ChooseAddress. Dotted addresses come back unchanged, names go through
 * the system resolver, and unknown or empty hosts give NotFound. A posted abort request turns a
 * name lookup into Aborted and consumes the request, while a dotted address leaves the request
 * pending. ChooseAddress must give 0 for no addresses and, over many calls, return every address
 * of a host.
 */
#include "transport/host_resolver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <set>

#include "loopback.h"
#include "platform/abort_request.h"

using namespace drelm::transport;
using drelm::transport::testing::TSocketTest;

namespace {

std::uint32_t Dotted(const char* text) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, text, &a), 1);
  // The address stays in network byte order, as inet_pton stores it, which is how the resolver's
  // result is compared.
  return a.s_addr;
}

bool SystemKnowsLocalhost() {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  // Tests that need a real name lookup skip, rather than fail, on systems where even localhost
  // does not resolve.
  if (getaddrinfo("localhost", nullptr, &hints, &list) != 0) return false;
  freeaddrinfo(list);
  return true;
}

using HostResolverTest = TSocketTest;

TEST_F(HostResolverTest, DottedAddressIsTakenAsItIs) {
  auto r = ResolveHostIPv4("10.1.2.3");
  EXPECT_EQ(r.status, TResolveStatus::Found);
  EXPECT_EQ(r.address, Dotted("10.1.2.3"));
}

TEST_F(HostResolverTest, NameIsLookedUp) {
  if (!SystemKnowsLocalhost()) GTEST_SKIP() << "this system does not resolve localhost";
  auto r = ResolveHostIPv4("localhost");
  ASSERT_EQ(r.status, TResolveStatus::Found);
  EXPECT_EQ(ntohl(r.address) >> 24, 127u);
}

TEST_F(HostResolverTest, UnknownNameAndEmptyHostAreNotFound) {
  EXPECT_EQ(ResolveHostIPv4("no-such-host.invalid").status, TResolveStatus::NotFound);
  EXPECT_EQ(ResolveHostIPv4("").status, TResolveStatus::NotFound);
}

TEST_F(HostResolverTest, PendingAbortRequestEndsALookup) {
  auto request = drelm::platform::CurrentThreadAbortRequest();
  request->Post();
  // The pending request ends the lookup as Aborted and is consumed by it.
  EXPECT_EQ(ResolveHostIPv4("localhost").status, TResolveStatus::Aborted);
  EXPECT_FALSE(request->IsPending());

  // A dotted address needs no lookup and leaves the request for the next wait.
  request->Post();
  EXPECT_EQ(ResolveHostIPv4("127.0.0.1").status, TResolveStatus::Found);
  EXPECT_TRUE(request->IsPending());
}

TEST(ChooseAddress, PicksEveryAddressOfAHost) {
  // An empty list gives 0, and a single address is returned as it is.
  EXPECT_EQ(ChooseAddress({}), 0u);
  EXPECT_EQ(ChooseAddress({42}), 42u);
  const std::vector<std::uint32_t> addresses = {1, 2, 3};
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 300; ++i) {
    const auto chosen = ChooseAddress(addresses);
    EXPECT_TRUE(chosen >= 1 && chosen <= 3);
    seen.insert(chosen);
  }
  EXPECT_EQ(seen.size(), 3u);  // chance of missing one: 3 * (2/3)^300
}

}  // namespace

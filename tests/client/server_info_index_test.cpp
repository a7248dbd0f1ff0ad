// The queue file reader's hashed account index answers every lookup as the
// controller's own linear lookup does, also after accounts come and go.
#include "client/server_info_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/drelm_control.h"
#include "engine/server_info.h"

using namespace drelm;
using client::TServerInfoIndex;
using engine::TFTPServerInfo;

namespace {

struct TAccount {
  const char* Address;
  const char* Hostname;
  const char* User;
  std::uint16_t Port;
};

// Accounts that share hosts, users and ports in every way a lookup has to
// tell apart: one host as an address and as a host name, an address that is
// also the host name, unreached accounts (no address), other ports, other
// users, and two identical accounts (the first one wins).
const TAccount kAccounts[] = {
    {"127.0.0.5", "files.example.org", "anna", 21},
    {"", "files.example.org", "anna", 21},
    {"", "127.0.0.5", "anna", 21},
    {"127.0.0.5", "127.0.0.5", "bert", 21},
    {"", "files.example.org", "anna", 2121},
    {"", "", "anna", 21},
    {"127.0.0.6", "mirror.example.org", "anna", 21},
    {"127.0.0.6", "mirror.example.org", "anna", 21},
};

const char* const kHosts[] = {"127.0.0.5",          "127.0.0.6", "files.example.org",
                              "mirror.example.org", "",          "other"};
const char* const kUsers[] = {"anna", "bert", "Anna"};
const std::uint16_t kPorts[] = {21, 2121};

TFTPServerInfo* Add(engine::TDrelmControl& control, const TAccount& account) {
  auto info = std::make_unique<TFTPServerInfo>();
  info->Address = account.Address;
  info->Hostname = account.Hostname;
  info->Username = account.User;
  info->Port = account.Port;
  return control.AddServerInfo(std::move(info));
}

void ExpectSameAnswers(const engine::TDrelmControl& control, const TServerInfoIndex& index) {
  for (const char* host : kHosts)
    for (const char* user : kUsers)
      for (std::uint16_t port : kPorts)
        EXPECT_EQ(index.Find(host, user, port), control.FindServerInfo(host, user, port))
            << "host \"" << host << "\", user " << user << ", port " << port;
}

TEST(ServerInfoIndex, AnswersAsTheControllersLookupAsAccountsComeAndGo) {
  engine::TDrelmControl control;
  // Half the accounts known before the index is made, half added to it.
  const std::size_t known = std::size(kAccounts) / 2;
  std::vector<TFTPServerInfo*> infos;
  for (std::size_t i = 0; i < known; ++i) infos.push_back(Add(control, kAccounts[i]));
  TServerInfoIndex index(control);
  ExpectSameAnswers(control, index);
  for (std::size_t i = known; i < std::size(kAccounts); ++i) {
    infos.push_back(Add(control, kAccounts[i]));
    index.Add(infos.back());
  }
  ExpectSameAnswers(control, index);

  // Released one by one, from the front, the middle and the back.
  for (std::size_t at : {0u, 3u, 5u, 0u, 1u}) {
    SCOPED_TRACE("releasing the account at " + std::to_string(at));
    ASSERT_LT(at, infos.size());
    index.Remove(infos[at]);
    control.ReleaseServerInfo(infos[at]);
    infos.erase(infos.begin() + static_cast<std::ptrdiff_t>(at));
    ExpectSameAnswers(control, index);
  }
}

}  // namespace

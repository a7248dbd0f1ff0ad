/*
 * Indexes server accounts in a hash map keyed by host, user and port. The map is built from the
 * controller's list at construction and kept current through Add and Remove. Each account is filed
 * under its address and, when it differs, under its host name. Each vector keeps list order, so
 * Find returns the first match just as the controller's own lookup would.
 */
#include "client/server_info_index.h"

#include <algorithm>
#include <functional>

#include "engine/drelm_control.h"
#include "engine/server_info.h"

namespace drelm::client {

std::size_t TServerInfoIndex::THash::operator()(const TKey& key) const {
  const std::size_t host = std::hash<std::string>()(key.Host);
  const std::size_t user = std::hash<std::string>()(key.User);
  // Mixes both string hashes with the port. Equal keys always hash alike, and a collision only
  // costs speed because lookups compare whole keys.
  return host ^ (user * 31 + 0x9E3779B97F4A7C15ull) ^ (static_cast<std::size_t>(key.Port) << 7);
}

TServerInfoIndex::TServerInfoIndex(const engine::TDrelmControl& control) {
  // Each account fills at most two keys, so twice the count avoids rehashing while the map fills.
  accounts_.reserve(static_cast<std::size_t>(control.ServerInfoCount()) * 2);
  for (int index = 0; index < control.ServerInfoCount(); ++index) Add(control.ServerInfos(index));
}

engine::TFTPServerInfo* TServerInfoIndex::Find(const std::string& host, const std::string& user,
                                               std::uint16_t port) const {
  const auto found = accounts_.find(TKey{host, user, port});
  // An empty vector counts as no match.
  return found == accounts_.end() || found->second.empty() ? nullptr : found->second.front();
}

void TServerInfoIndex::Add(engine::TFTPServerInfo* info) {
  // Filed under its address and its host name; once when they are the same.
  accounts_[TKey{info->Address, info->Username, info->Port}].push_back(info);
  if (info->Hostname != info->Address)
    accounts_[TKey{info->Hostname, info->Username, info->Port}].push_back(info);
}

void TServerInfoIndex::Remove(const engine::TFTPServerInfo* info) {
  // Both names are visited. When they are equal, the second visit finds the entry gone or no
  // longer holding the account.
  for (const std::string* host : {&info->Address, &info->Hostname}) {
    const auto found = accounts_.find(TKey{*host, info->Username, info->Port});
    if (found == accounts_.end()) continue;
    // std::erase drops every occurrence of the pointer, not only the first.
    std::erase(found->second, info);
    if (found->second.empty()) accounts_.erase(found);
  }
}

}  // namespace drelm::client

#pragma once
// A hashed index of the controller's server accounts for the queue file
// reader, which looks up one account per server record: the controller's
// own lookup walks its whole list each time, which makes a file of many
// accounts cost the square of their number.
//
// It answers as TDrelmControl::FindServerInfo does: the first account, in
// the controller's list order, whose Address or Hostname is the host, with
// this user and port. The reader tells it about the accounts it adds and
// releases. Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace drelm::engine {
class TDrelmControl;
class TFTPServerInfo;
}  // namespace drelm::engine

namespace drelm::client {

class TServerInfoIndex {
 public:
  // Indexes the controller's accounts as they are now.
  explicit TServerInfoIndex(const engine::TDrelmControl& control);

  engine::TFTPServerInfo* Find(const std::string& host, const std::string& user, std::uint16_t port) const;
  // An account added at the end of the controller's list.
  void Add(engine::TFTPServerInfo* info);
  // An account taken out of the controller's list.
  void Remove(const engine::TFTPServerInfo* info);

 private:
  struct TKey {
    std::string Host;
    std::string User;
    std::uint16_t Port;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    std::size_t operator()(const TKey& key) const;
  };
  // The accounts under each key, in list order.
  std::unordered_map<TKey, std::vector<engine::TFTPServerInfo*>, THash> accounts_;
};

}  // namespace drelm::client

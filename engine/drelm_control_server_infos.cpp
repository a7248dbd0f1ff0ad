// The controller's list of server accounts.
#include <algorithm>

#include "engine/drelm_control.h"
#include "engine/server_info.h"

namespace drelm::engine {

TFTPServerInfo* TDrelmControl::ServerInfo() const { return main_ ? main_->ServerInfo : nullptr; }

TFTPServerInfo* TDrelmControl::ServerInfos(int index) const {
  return serverInfos_.at(static_cast<std::size_t>(index)).get();
}

TFTPServerInfo* TDrelmControl::AddServerInfo(std::unique_ptr<TFTPServerInfo> info) {
  thread_.Check("TDrelmControl::AddServerInfo");
  if (!info) return nullptr;
  serverInfos_.push_back(std::move(info));
  return serverInfos_.back().get();
}

TFTPServerInfo* TDrelmControl::FindServerInfo(const std::string& host, const std::string& user,
                                              std::uint16_t port) const {
  thread_.Check("TDrelmControl::FindServerInfo");
  for (const auto& info : serverInfos_)
    if ((info->Address == host || info->Hostname == host) && info->Port == port && info->Username == user)
      return info.get();
  return nullptr;
}

void TDrelmControl::ReleaseServerInfo(TFTPServerInfo* info) {
  thread_.Check("TDrelmControl::ReleaseServerInfo");
  // Only accounts of the list are looked at: a pointer to one already
  // released is never followed.
  const auto found = std::find_if(serverInfos_.begin(), serverInfos_.end(),
                                  [&](const auto& listed) { return listed.get() == info; });
  if (found == serverInfos_.end()) return;
  if (info->JobRefs != 0 || info->ThreadRefs != 0) return;
  std::unique_ptr<TFTPServerInfo> released = std::move(*found);
  serverInfos_.erase(found);
  // A removed worker whose thread still runs may read it until its end.
  if (UsedByRunningWorker(info)) retiredInfos_.push_back(std::move(released));
}

}  // namespace drelm::engine

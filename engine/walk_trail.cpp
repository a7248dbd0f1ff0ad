#include "engine/walk_trail.h"

namespace drelm::engine {

int TWalkTrail::Enter(const std::string& path, int parent) {
  folders_.push_back({path, parent, DepthOf(parent) + 1});
  return static_cast<int>(folders_.size()) - 1;
}

bool TWalkTrail::LeadsBack(const std::string& path, int parent) const {
  for (int index = parent; index != kNone; index = folders_[index].Parent)
    if (folders_[index].Path == path) return true;
  return false;
}

}  // namespace drelm::engine

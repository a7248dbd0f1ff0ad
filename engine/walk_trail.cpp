/*
 * Records entered folders and refuses one already on its own path.
 */
#include "engine/walk_trail.h"

namespace drelm::engine {

int TWalkTrail::EnterUnlessLoop(const std::string& path, int parent) {
  // Follows parent links up to the start, comparing paths exactly.
  for (int index = parent; index != kNone; index = folders_[index].Parent)
    if (folders_[index].Path == path) return kNone;
  folders_.push_back({path, parent, DepthOf(parent) + 1});
  return static_cast<int>(folders_.size()) - 1;
}

}  // namespace drelm::engine

#pragma once
// The folders a remote walk has entered, each with the folder it was found
// in, so that a walk can tell how deep it is and whether a folder leads back
// to one on its own path (a server's link loop, or a server that answers
// every CWD with the same folder). Worker thread, one walk at a time.
#include <string>
#include <vector>

namespace drelm::engine {

class TWalkTrail {
 public:
  static constexpr int kNone = -1;  // the parent of the walk's start

  // Records that `path` (the server's own name for it, as PWD gave it) was
  // entered from folder `parent` and returns its index; kNone, recording
  // nothing, when `path` is `parent` or one of the folders above it.
  int EnterUnlessLoop(const std::string& path, int parent);
  // Levels below the walk's start: 0 for the start itself.
  int DepthOf(int index) const { return index == kNone ? -1 : folders_[index].Depth; }

 private:
  struct TFolder {
    std::string Path;
    int Parent;
    int Depth;
  };
  std::vector<TFolder> folders_;
};

}  // namespace drelm::engine

#pragma once
// TLocalDeleter: deletes local files and folders (folders with everything
// in them) for the local pane, in a child process so that a large tree
// never holds the window up. With the recycle bin on, the items go to the
// desktop's trash instead ("gio trash", the freedesktop trash of GLib's
// command-line tool: $XDG_DATA_HOME/Trash, or the trash folder of the
// item's own mount); otherwise "rm -rf" removes them. Symbolic links are
// removed, never followed. The event loop tells of the child's end. Main
// thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/event_loop.h"

namespace drelm::client {

class TLocalDeleter {
 public:
  // Without a loop every request is awaited at once.
  explicit TLocalDeleter(platform::TEventLoop* loop) : loop_(loop) {}
  ~TLocalDeleter();
  TLocalDeleter(const TLocalDeleter&) = delete;
  TLocalDeleter& operator=(const TLocalDeleter&) = delete;

  // A request ended; `ok` false when the program failed or could not start.
  std::function<void(const std::vector<std::string>& paths, bool trash, bool ok)> OnDone;

  // Starts one request for the absolute paths; nothing for an empty list.
  void Delete(const std::vector<std::string>& paths, bool trash);
  int Pending() const { return static_cast<int>(requests_.size()); }

 private:
  struct TRequest {
    std::vector<std::string> Paths;
    bool Trash = false;
    platform::TWatchedChild Child;
    platform::TLoopId Watch = 0;
  };
  void Finish(TRequest* request);

  platform::TEventLoop* loop_;
  std::vector<std::unique_ptr<TRequest>> requests_;
};

}  // namespace drelm::client

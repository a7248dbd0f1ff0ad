/*
 * Runs each deletion as its own child process, such as "rm -rf -- paths" or "gio trash -- paths".
 * The request is kept in requests_ until the event loop reports the child's descriptor readable.
 * Finish then reaps the child, drops the request and reports through OnDone. Without a loop,
 * Finish runs at once inside Delete.
 */
#include "client/local_deleter.h"

#include <algorithm>

#include "platform/handle_wait.h"

namespace drelm::client {

namespace {

// How long closing the window waits for a deletion still running.
constexpr std::int64_t kClosingWaitMs = 10000;

}  // namespace

TLocalDeleter::~TLocalDeleter() {
  // At destruction OnDone is never called. The destructor waits up to kClosingWaitMs for each
  // child, and a child still running after that is not reaped.
  for (auto& request : requests_) {
    if (loop_) loop_->Unwatch(request->Watch);
    if (request->Child.Descriptor >= 0 &&
        platform::WaitForHandle(request->Child.Descriptor, true, kClosingWaitMs) !=
            platform::TWaitResult::Ready)
      continue;  // left running on its own
    platform::Reap(request->Child);
  }
}

void TLocalDeleter::Delete(const std::vector<std::string>& paths, bool trash) {
  if (paths.empty()) return;
  std::vector<std::string> argv =
      trash ? std::vector<std::string>{"gio", "trash", "--"} : std::vector<std::string>{"rm", "-rf", "--"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  auto request = std::make_unique<TRequest>();
  request->Paths = paths;
  request->Trash = trash;
  const std::optional<platform::TWatchedChild> child = platform::StartWatched(argv);
  if (!child) {
    // A child that cannot start is reported at once as failed, and nothing is kept.
    if (OnDone) OnDone(paths, trash, false);
    return;
  }
  request->Child = *child;
  TRequest* raw = request.get();
  requests_.push_back(std::move(request));
  if (loop_ && raw->Child.Descriptor >= 0)
    raw->Watch = loop_->WatchReadable(raw->Child.Descriptor, [this, raw] { Finish(raw); });
  else
    Finish(raw);
}

void TLocalDeleter::Finish(TRequest* request) {
  // The watch is removed before reaping so the callback cannot run a second time for the same
  // child.
  if (loop_ && request->Watch != 0) loop_->Unwatch(request->Watch);
  request->Watch = 0;
  const bool ok = platform::Reap(request->Child);
  const auto found = std::find_if(requests_.begin(), requests_.end(),
                                  [request](const auto& held) { return held.get() == request; });
  // A request that is no longer held has already been finished.
  if (found == requests_.end()) return;
  // The request is moved out before it is erased so its paths survive the call to OnDone. Pending
  // no longer counts it when OnDone runs, and OnDone may start new deletions.
  std::unique_ptr<TRequest> done = std::move(*found);
  requests_.erase(found);
  if (OnDone) OnDone(done->Paths, done->Trash, ok);
}

}  // namespace drelm::client

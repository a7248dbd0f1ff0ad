#pragma once
// The transfer queue as the main window's start and close see it: load the
// default queue file, save the queue to a file, and drop every queued job.
// The queue model with its dispatch implements it; until it is wired in,
// TServerOnlyQueueStore stands in for an always-empty queue. Main thread only.
#include <cstdint>
#include <string>

namespace drelm::engine {
class TDrelmControl;
}

namespace drelm::client {

class TQueueStore {
 public:
  virtual ~TQueueStore() = default;
  // Appends the jobs of the file to the queue; returns how many. A missing
  // file gives 0. Throws on a damaged file (the jobs before the damage stay).
  virtual int LoadQueueFile(const std::string& fileName) = 0;
  // Writes the queue file (always, also for an empty queue). Throws
  // bookmarks::EStreamError when the file cannot be written.
  virtual void SaveQueueFile(const std::string& fileName) = 0;
  // Destroys the job of every row and empties the queue.
  virtual void Clear() = 0;
  virtual int Count() const = 0;
};

// The queue file of an empty queue: the header and, for each server account
// of the controller, its "SV" record followed by "RM". Loading reads nothing
// and returns 0.
class TServerOnlyQueueStore : public TQueueStore {
 public:
  explicit TServerOnlyQueueStore(engine::TDrelmControl& control) : control_(control) {}
  int LoadQueueFile(const std::string& fileName) override;
  void SaveQueueFile(const std::string& fileName) override;
  void Clear() override {}
  int Count() const override { return 0; }

 private:
  engine::TDrelmControl& control_;
};

// The fixed start of every queue file: 19 characters and the byte 26.
inline constexpr char kQueueFileMagic[] = "DrelmFTP Queue File\x1A";
inline constexpr std::uint16_t kQueueFileVersion = 4101;

}  // namespace drelm::client

#pragma once
// One unit of work for a worker thread. A job belongs to whoever created it
// (a queue row, a failure row, a worker); it refers to its server account
// without owning it and keeps that account's JobRefs count right: +1 while it
// refers to it, -1 when it lets go or is destroyed.
//
// A job is not copied by value (that would break the count); use Assign, or
// Clone for a fresh copy. Jobs and the counts they change belong to the main
// thread. Kind is atomic: Assign stores it last, with release order, so a
// thread that loads Kind with acquire order finds the other fields in place.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/date_time.h"
#include "engine/job_kinds.h"

namespace drelm::engine {

class TFTPServerInfo;
struct TURLData;

class TFTPJob {
 public:
  TFTPJob() = default;
  ~TFTPJob();
  TFTPJob(const TFTPJob&) = delete;
  TFTPJob& operator=(const TFTPJob&) = delete;

  TFTPServerInfo* ServerInfo() const { return serverInfo_; }
  // Moves the counted reference; nothing happens when `info` is the current one.
  void SetServerInfo(TFTPServerInfo* info);

  std::int32_t Attempt = 1;
  std::int32_t MaxAttempts = 1;
  std::atomic<std::uint8_t> Kind{jkIdle};  // a TJobKind value
  std::uint8_t Flags = 0;                  // TJobFlag bits
  std::string LocalDir;
  std::string RemoteDir;
  std::string FileName;   // file; for some kinds a directory or command text
  std::int64_t Size = 0;  // bytes; 0 = unknown
  TDateTime Date = 0;
  std::int32_t ViewPhase = 0;  // view-file notifications: 1 accepted, 0 a line, 2 end

  // Copies everything but ViewPhase and shares the source's server account.
  void Assign(const TFTPJob& source);
  // A new job made with Assign (ViewPhase 0).
  std::unique_ptr<TFTPJob> Clone() const;
  // Takes FileName, RemoteDir and Flags from the URL, and LocalDir when the
  // URL's is not empty. Returns the new Flags.
  std::uint8_t AssignURL(const TURLData& url);

 private:
  TFTPServerInfo* serverInfo_ = nullptr;
};

// Whether a name that goes to the server (FileName, RemoteDir) holds CR, LF
// or NUL. LocalDir stays on this machine and may hold any byte a path can.
bool JobHoldsCommandBreak(const TFTPJob& job);

}  // namespace drelm::engine

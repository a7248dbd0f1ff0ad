/*
 * Keeps each job's counted link to its server account correct and copies jobs. SetServerInfo moves
 * one JobRefs count from the old account to the new one. The destructor, Assign and Clone all go
 * through it, so every job that refers to an account is counted exactly once. AssignURL and
 * JobHoldsCommandBreak fill in or check the name fields.
 */
#include "engine/ftp_job.h"

#include "engine/command_text.h"
#include "engine/server_info.h"
#include "engine/url_data.h"

namespace drelm::engine {

// Setting nullptr gives back this job's count. Without it, the account would keep a reference from
// a job that no longer exists.
TFTPJob::~TFTPJob() { SetServerInfo(nullptr); }

void TFTPJob::SetServerInfo(TFTPServerInfo* info) {
  // Returning early on the same pointer keeps the count steady. For example, Assign from a job
  // that shares the account leaves JobRefs unchanged instead of taking one off and adding it back.
  if (info == serverInfo_) return;
  if (serverInfo_ != nullptr) serverInfo_->JobRefs.fetch_sub(1, std::memory_order_relaxed);
  if (info != nullptr) info->JobRefs.fetch_add(1, std::memory_order_relaxed);
  serverInfo_ = info;
}

void TFTPJob::Assign(const TFTPJob& source) {
  if (&source == this) return;
  // The source's Kind is read first, with acquire order. If another thread filled the source
  // through Assign, the fields read below are then the ones it stored.
  const std::uint8_t kind = source.Kind.load(std::memory_order_acquire);
  MaxAttempts = source.MaxAttempts;
  Attempt = source.Attempt;
  Flags = source.Flags;
  LocalDir = source.LocalDir;
  RemoteDir = source.RemoteDir;
  FileName = source.FileName;
  Size = source.Size;
  Date = source.Date;
  // This goes through SetServerInfo instead of copying the pointer, so the old account loses one
  // count and the source's account gains one.
  SetServerInfo(source.serverInfo_);
  Kind.store(kind, std::memory_order_release);
}

std::unique_ptr<TFTPJob> TFTPJob::Clone() const {
  auto copy = std::make_unique<TFTPJob>();
  copy->Assign(*this);
  return copy;
}

std::uint8_t TFTPJob::AssignURL(const TURLData& url) {
  FileName = url.FileName;
  RemoteDir = url.RemoteDir;
  if (!url.LocalDir.empty()) LocalDir = url.LocalDir;
  Flags = url.Flags;
  return Flags;
}

bool JobHoldsCommandBreak(const TFTPJob& job) {
  return HoldsCommandBreak(job.FileName) || HoldsCommandBreak(job.RemoteDir);
}

}  // namespace drelm::engine

#pragma once
// Properties of the queue file reader that hold for any file contents: it
// fails only with its own two errors, every job it queues has a known
// account and a kind the queue holds, the count it returns is what it
// queued, the accounts count exactly the queued jobs, no name or log-on
// field it let in holds CR, LF or NUL, its numbers lie in the program's
// ranges, what it reports is one line each, and what it read is saved and
// read back unchanged. Shared by the libFuzzer target and the bounded
// random-input test.
#include <bit>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bookmarks/enh_file_stream.h"
#include "client/queue_file.h"
#include "client/transfer_limits.h"
#include "client/transfer_queue.h"
#include "engine/command_text.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "settings/connection_limits.h"

namespace drelm::fuzz {

namespace detail {

inline bool WriteWhole(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

inline std::string Describe(const engine::TFTPJob& job) {
  const engine::TFTPServerInfo& s = *job.ServerInfo();
  return s.Address + "|" + s.Hostname + "|" + s.Username + "|" + s.Password + "|" + std::to_string(s.Port) +
         "|" + std::to_string(s.Mode) + "|" + s.ProxyServer + "|" + std::to_string(s.UseProxy) + "|" +
         std::to_string(s.RetryDelay) + "|" + std::to_string(s.Timeout) + "|" +
         std::to_string(s.Idletimeout) + "|" + std::to_string(s.ConRetries) + "#" + job.LocalDir + "|" +
         job.RemoteDir + "|" + job.FileName + "|" + std::to_string(job.Size) + "|" +
         std::to_string(job.Attempt) + "|" + std::to_string(job.MaxAttempts) + "|" +
         std::to_string(job.ViewPhase) + "|" + std::to_string(job.Flags) + "|" +
         std::to_string(job.Kind.load()) + "|" + std::to_string(std::bit_cast<std::uint64_t>(job.Date));
}

inline bool InRange(std::int64_t value, const settings::TNumberRange& range) {
  return value >= range.Min && value <= range.Max;
}

// The name of the first broken rule of what a queued job and its account
// hold, or null.
inline const char* BrokenEntryRule(const engine::TFTPJob& job) {
  const engine::TFTPServerInfo& s = *job.ServerInfo();
  for (const std::string* text : {&s.Address, &s.Hostname, &s.Username, &s.Password, &s.ProxyServer,
                                  &job.LocalDir, &job.RemoteDir, &job.FileName})
    if (engine::HoldsCommandBreak(*text)) return "a line break or NUL let in";
  if (!InRange(s.ConRetries, settings::kConRetriesRange) || !InRange(s.Timeout, settings::kConTimeoutRange) ||
      !InRange(s.RetryDelay, settings::kRetryDelayRange) ||
      !InRange(s.Idletimeout, settings::kIdleTimeoutRange))
    return "an account's number outside the connect dialog's range";
  if (job.MaxAttempts < client::kMinAttempts || job.MaxAttempts > client::kMaxAttempts || job.Attempt < 1 ||
      job.Attempt > job.MaxAttempts)
    return "a job's attempts outside the queue's range";
  return nullptr;
}

}  // namespace detail

// `scratch` is a folder the check may write two files into. Returns the name
// of a broken property, or null.
inline const char* CheckQueueFile(std::string_view bytes, const std::string& scratch) {
  const std::string input = scratch + "/input.lfq";
  const std::string again = scratch + "/again.lfq";
  if (!detail::WriteWhole(input, bytes)) return nullptr;  // nothing to check without the file

  engine::TDrelmControl control;
  client::TTransferQueue queue(control);
  int count = 0;
  bool complete = false;
  bool reportBroken = false;
  const auto report = [&reportBroken](const std::string& line) {
    reportBroken = reportBroken || line.empty() || engine::HoldsCommandBreak(line);
  };
  try {
    count = client::LoadQueueFile(input, control, queue, engine::pmUSER, report);
    complete = true;
  } catch (const client::EQueueFileError&) {
    if (queue.Count() != 0) return "jobs queued from a file that is not a queue file";
  } catch (const bookmarks::EStreamError&) {
  } catch (...) {
    return "an error other than the reader's own";
  }
  if (complete && count != queue.Count()) return "the count returned is not what was queued";
  if (reportBroken) return "a report that is not one line of text";

  std::int64_t refs = 0;
  for (int i = 0; i < control.ServerInfoCount(); ++i) refs += control.ServerInfos(i)->JobRefs;
  if (refs != queue.Count()) return "the accounts do not count exactly the queued jobs";
  for (int i = 0; i < queue.Count(); ++i) {
    const engine::TFTPJob& job = queue.Job(i);
    bool known = false;
    for (int s = 0; s < control.ServerInfoCount(); ++s)
      known = known || control.ServerInfos(s) == job.ServerInfo();
    if (!known) return "a job without a known account";
    const std::uint8_t kind = job.Kind;
    if (kind != engine::jkDownload && kind != engine::jkUpload && kind != engine::jkExplore &&
        kind != engine::jkLocExplore && kind != engine::jkRecDelete)
      return "a job of a kind the queue never holds";
    if (job.Size < 0) return "a negative size";
    if (const char* broken = detail::BrokenEntryRule(job)) return broken;
  }

  // What was read survives a save and a second reading. Jobs of accounts
  // that compare equal in the lookup may merge: compare job by job.
  try {
    client::SaveQueueFile(again, control, queue);
  } catch (...) {
    return "saving what was read failed";
  }
  engine::TDrelmControl control2;
  client::TTransferQueue queue2(control2);
  try {
    if (client::LoadQueueFile(again, control2, queue2, engine::pmNone) != queue.Count())
      return "a saved queue reads back with another number of jobs";
  } catch (...) {
    return "a saved queue does not read back";
  }
  std::multiset<std::string> first, second;
  for (int i = 0; i < queue.Count(); ++i) first.insert(detail::Describe(queue.Job(i)));
  for (int i = 0; i < queue2.Count(); ++i) second.insert(detail::Describe(queue2.Job(i)));
  if (first != second) return "a saved queue reads back changed";
  return nullptr;
}

}  // namespace drelm::fuzz

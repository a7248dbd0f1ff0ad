#pragma once
// Pieces the transfer tests share: jobs, file contents, data connection
// modes and a stand-in for a full disk.
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "tests/engine/worker_harness.h"

namespace drelm::testing {

// Passive mode is in force only with UseProxy and pmPASV.
inline void UseDataMode(TWorkerHarness& h, bool passive) {
  h.Info.UseProxy = passive;
  h.Info.Mode = passive ? engine::pmPASV : engine::pmNone;
}

inline engine::TFTPJob& MakeTransferJob(engine::TFTPJob& job, std::uint8_t kind,
                                        const std::filesystem::path& localDir, const std::string& remoteDir,
                                        const std::string& name, std::int64_t size, std::uint8_t flags = 0,
                                        engine::TDateTime date = 0) {
  job.Kind = kind;
  job.LocalDir = localDir.string() + "/";
  job.RemoteDir = remoteDir;
  job.FileName = name;
  job.Size = size;
  job.Flags = flags;
  job.Date = date;
  return job;
}

// Bytes that differ from block to block and from seed to seed, so that a
// misplaced or repeated block shows.
// Made eight bytes at a time (xorshift), quick enough for 50 MiB in a
// sanitizer build.
inline std::string PatternBytes(std::size_t size, std::uint32_t seed = 1) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at < size; at += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::memcpy(bytes.data() + at, &state, size - at < 8 ? size - at : 8);
  }
  return bytes;
}

// Lowers the process's file size limit so that writes beyond it fail as on a
// full disk (EFBIG, with SIGXFSZ ignored); restores both afterwards.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace drelm::testing

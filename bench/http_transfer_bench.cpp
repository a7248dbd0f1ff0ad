// Fetches one file over HTTP with a worker per round, the way a queued HTTP
// job runs (probe, then fetch), and prints the wall time per retrieval and
// the program's peak memory:
//   http_transfer_bench HOST PORT REMOTE_PATH LOCAL_DIR [ROUNDS] [block=BYTES]
// REMOTE_PATH is the path on the server ("/files/big.bin"); the file lands in
// LOCAL_DIR under its last name. Every round fetches the whole file.
// bench/http_vs_curl.sh runs it beside curl against the same nginx.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/transfer_report.h"
#include "engine/notify_codes.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "engine/worker_owner.h"
#include "platform/clock.h"

using namespace drelm;
using namespace drelm::engine;

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s HOST PORT REMOTE_PATH LOCAL_DIR [ROUNDS] [block=BYTES]\n", argv[0]);
    return 2;
  }
  TFTPServerInfo info;
  info.Hostname = argv[1];
  info.Port = static_cast<std::uint16_t>(std::atoi(argv[2]));
  info.Timeout = 60;
  const std::string path = argv[3];
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    std::fprintf(stderr, "REMOTE_PATH must start with /\n");
    return 2;
  }
  const std::string localDir = argv[4];
  int rounds = 3;
  std::int32_t block = TWorkerSettings::kDefaultLargeBlockSize;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("block=", 0) == 0)
      block = std::atoi(arg.c_str() + 6);
    else
      rounds = std::atoi(arg.c_str());
  }

  std::vector<std::int64_t> times;
  std::int64_t bytes = 0;
  bool failed = false;
  TInboxOwner owner([&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncDownloadDone) bytes = worker.Progress().BytesReceived.load();
    if (code == ncDownloadFailed) {
      std::fprintf(stderr, "failed: %s\n", worker.Report().ErrorMessage.c_str());
      failed = true;
    }
  });
  for (int round = 0; round < rounds && !failed; ++round) {
    TFTPJob job;
    job.Kind = jkDownload;
    job.Flags = jfHTTP | jfNoResume;  // every round moves the whole file
    job.RemoteDir = path.substr(0, slash + 1);
    job.FileName = path.substr(slash + 1);
    job.LocalDir = localDir;
    const std::int64_t started = platform::TickCount();
    TDrelm worker(&info, &owner);
    worker.EditSettings().LargeBlockSize = block;
    worker.AssignJob(job);
    worker.Start();
    while (!worker.WaitForEnd(5)) owner.Inbox().HandleAll();
    owner.Inbox().HandleAll();
    times.push_back(platform::TickCount() - started);
  }
  if (failed) return 1;
  if (block < TDrelm::kDownloadBlockSize) block = TDrelm::kDownloadBlockSize;
  bench::PrintTransferReport("http download", bytes, block, times);
  return 0;
}

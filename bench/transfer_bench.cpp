// Downloads or uploads one file with a worker, the way a queue worker does,
// and prints the wall time per transfer (log-on not included) and the
// program's peak memory:
//   transfer_bench HOST PORT USER PASSWORD get|put REMOTE_DIR LOCAL_DIR NAME
//                  [ROUNDS] [active] [block=BYTES]
// "get" fetches REMOTE_DIR/NAME into LOCAL_DIR, "put" sends LOCAL_DIR/NAME to
// REMOTE_DIR. "block=" sets the block size used without a speed limit (786
// gives the block size of a limited upload). bench/transfer_vs_curl.sh runs it
// beside curl against the same server.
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
#include "platform/local_file.h"

using namespace drelm;
using namespace drelm::engine;

int main(int argc, char** argv) {
  if (argc < 9) {
    std::fprintf(stderr,
                 "usage: %s HOST PORT USER PASSWORD get|put REMOTE_DIR LOCAL_DIR NAME [ROUNDS] [active] "
                 "[block=BYTES]\n",
                 argv[0]);
    return 2;
  }
  TFTPServerInfo info;
  info.Hostname = argv[1];
  info.Port = static_cast<std::uint16_t>(std::atoi(argv[2]));
  info.Username = argv[3];
  info.Password = argv[4];
  info.Timeout = 60;
  info.ConRetries = 1;
  info.UseProxy = true;
  info.Mode = pmPASV;
  const bool download = std::string(argv[5]) == "get";
  std::string remoteDir = argv[6];
  if (remoteDir.empty() || remoteDir.back() != '/') remoteDir += '/';
  const std::string localDir = argv[7];
  const std::string name = argv[8];
  int rounds = 3;
  std::int32_t block = TWorkerSettings::kDefaultLargeBlockSize;
  for (int i = 9; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "active")
      info.Mode = pmNone;
    else if (arg.rfind("block=", 0) == 0)
      block = std::atoi(arg.c_str() + 6);
    else
      rounds = std::atoi(arg.c_str());
  }

  std::vector<std::int64_t> times;
  bool failed = false;
  std::int64_t started = 0;
  std::int64_t bytes = 0;
  TInboxOwner owner([&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncDownloadDone || code == ncUploadDone) {
      times.push_back(platform::TickCount() - started);
      bytes = download ? worker.Progress().BytesReceived.load() : worker.Progress().BytesSent.load();
    }
    if (code == ncDownloadFailed || code == ncUploadFailed || code == ncLogonGivenUp || code == ncAbend) {
      std::fprintf(stderr, "failed: %d %s %s\n", code, worker.Report().ErrorMessage.c_str(),
                   worker.Report().LastResponse.c_str());
      failed = true;
    }
    if (code == ncNeedJob && !failed && static_cast<int>(times.size()) < rounds) {
      TFTPJob job;
      job.Kind = download ? jkDownload : jkUpload;
      job.RemoteDir = remoteDir;
      job.LocalDir = localDir;
      job.FileName = name;
      job.Flags = jfNoResume | jfBinary;  // every round moves the whole file
      job.Size = download ? 0 : platform::LocalFileSize(localDir + "/" + name);
      started = platform::TickCount();
      worker.AssignJob(job);
    }
  });
  TDrelm worker(&info, &owner);
  worker.EditSettings().LargeBlockSize = block;
  worker.Start();
  while (!failed && static_cast<int>(times.size()) < rounds && !worker.Ended())
    owner.Inbox().WaitAndHandle(100);
  worker.Cancel();
  while (!worker.WaitForEnd(10)) owner.Inbox().HandleAll();
  if (failed || static_cast<int>(times.size()) < rounds) return 1;
  // Blocks below the speed-limited size are not used (TDrelm::TransferBlockSize).
  const std::int32_t limited = download ? TDrelm::kDownloadBlockSize : TDrelm::kUploadBlockSize;
  if (block < limited) block = limited;
  bench::PrintTransferReport(download ? "download" : "upload", bytes, block, times);
  return 0;
}

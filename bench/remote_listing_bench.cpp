// Lists one remote folder with a worker, the way the remote pane does, and
// prints the time per listing: remote_listing_bench HOST PORT USER PASSWORD FOLDER [ROUNDS]
// bench/remote_listing_vs_curl.sh runs it beside curl against the same server.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/notify_codes.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "engine/worker_owner.h"
#include "platform/clock.h"

using namespace drelm;
using namespace drelm::engine;

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD FOLDER [ROUNDS]\n", argv[0]);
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
  const std::string folder = argv[5];
  const int rounds = argc > 6 ? std::atoi(argv[6]) : 5;

  int listed = 0;
  bool failed = false;
  std::size_t entries = 0;
  std::int64_t started = 0;
  std::int64_t total = 0;
  bool changed = false;
  TInboxOwner owner([&](int code, TDrelm& worker, TFTPJob*) {
    if (code == ncDirListed) {
      total += platform::TickCount() - started;
      entries = worker.Report().DirList.size() - 1;
      ++listed;
    }
    if (code == ncDirListFailed || code == ncDirChangeRefused || code == ncLogonGivenUp || code == ncAbend) {
      std::fprintf(stderr, "failed: %d %s %s\n", code, worker.Report().ErrorMessage.c_str(),
                   worker.Report().LastResponse.c_str());
      failed = true;
    }
    if (code == ncDirChanged) changed = true;
    if (code == ncNeedJob && !failed && listed < rounds) {
      TFTPJob job;
      job.Kind = changed ? jkList : jkChangeDir;
      job.FileName = folder;
      if (changed) started = platform::TickCount();
      worker.AssignJob(job);
    }
  });
  TDrelm worker(&info, &owner);
  worker.Start();
  while (!failed && listed < rounds && !worker.Ended()) owner.Inbox().WaitAndHandle(100);
  worker.Cancel();
  while (!worker.WaitForEnd(10)) owner.Inbox().HandleAll();
  if (failed || listed < rounds) return 1;
  std::printf("%zu entries, %.1f ms per listing over %d rounds\n", entries,
              static_cast<double>(total) / listed, listed);
  return 0;
}

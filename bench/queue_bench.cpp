// The transfer queue at 100,000 jobs: saving and loading the queue file (and
// loading one of 10,000 distinct servers), and
// how long the dispatch takes to answer a worker that asks for work (the
// first job of its server at the head of the queue, or behind every other
// job), and one StartWorkers pass that finds no room for any server.
//   queue_bench [--benchmark_filter=...]
// No thread is started: each account's one log-on counts as taken, and a
// worker object that never runs asks for the jobs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/queue_file.h"
#include "client/transfer_queue.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"

using namespace drelm;

namespace {

constexpr int kJobs = 100000;

engine::TFTPServerInfo* BlockedAccount(engine::TDrelmControl& control, const std::string& host) {
  auto info = std::make_unique<engine::TFTPServerInfo>();
  info->Hostname = host;
  info->Address = host;
  info->Username = "anonymous";
  info->Password = "guest@example.com";
  info->Port = 21;
  info->MaxLogin = 1;
  info->ThreadRefs = 1;  // its one log-on is taken: no pass starts a thread
  return control.AddServerInfo(std::move(info));
}

std::unique_ptr<engine::TFTPJob> Job(engine::TFTPServerInfo* info, int number) {
  auto job = std::make_unique<engine::TFTPJob>();
  job->SetServerInfo(info);
  job->Kind = engine::jkDownload;
  job->LocalDir = "/home/user/downloads/";
  job->RemoteDir = "/pub/mirror/folder" + std::to_string(number % 100) + "/";
  job->FileName = "file" + std::to_string(number) + ".bin";
  job->Size = 4096 + number;
  job->MaxAttempts = 3;
  job->Flags = engine::jfBinary;
  job->Date = 45000.0 + number / 1000.0;
  return job;
}

struct TBigQueue {
  engine::TDrelmControl Control;
  client::TTransferQueue Queue{Control};
  engine::TFTPServerInfo* Main = BlockedAccount(Control, "main.example");
  engine::TFTPServerInfo* Other = BlockedAccount(Control, "other.example");

  // `jobs` jobs of the main account, `tail` of the other one after them.
  TBigQueue(int jobs, int tail) {
    for (int i = 0; i < jobs; ++i) Queue.AppendQueueRow(Job(Main, i));
    for (int i = 0; i < tail; ++i) Queue.AppendQueueRow(Job(Other, jobs + i));
    Queue.SetProcessing(true);
  }
  ~TBigQueue() {
    Queue.ClearQueue();
    Main->ThreadRefs = 0;
    Other->ThreadRefs = 0;
  }
};

std::string ScratchFile(const char* name) {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + name + "-" +
         std::to_string(::getpid()) + ".lfq";
}

void BM_SaveQueueFile(benchmark::State& state) {
  TBigQueue big(kJobs, 0);
  const std::string file = ScratchFile("queue-bench-save");
  for (auto _ : state) client::SaveQueueFile(file, big.Control, big.Queue);
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_SaveQueueFile)->Unit(benchmark::kMillisecond);

void BM_LoadQueueFile(benchmark::State& state) {
  const std::string file = ScratchFile("queue-bench-load");
  {
    TBigQueue big(kJobs, 0);
    client::SaveQueueFile(file, big.Control, big.Queue);
  }
  for (auto _ : state) {
    engine::TDrelmControl control;
    client::TTransferQueue queue(control);
    const int loaded = client::LoadQueueFile(file, control, queue, engine::pmNone);
    if (loaded != kJobs) state.SkipWithError("not every job was loaded");
    state.PauseTiming();
    queue.ClearQueue();
    state.ResumeTiming();
  }
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_LoadQueueFile)->Unit(benchmark::kMillisecond);

// Loading while processing is on, with the file's server at its log-on
// limit (the account is known, with MaxLogin 1 and its one worker running):
// every appended job runs a StartWorkers pass that finds no room.
void BM_LoadQueueFileWhileProcessing(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const std::string file = ScratchFile("queue-bench-busy");
  {
    TBigQueue big(jobs, 0);
    client::SaveQueueFile(file, big.Control, big.Queue);
  }
  for (auto _ : state) {
    engine::TDrelmControl control;
    client::TTransferQueue queue(control);
    engine::TFTPServerInfo* known = BlockedAccount(control, "main.example");
    queue.SetProcessing(true);
    if (client::LoadQueueFile(file, control, queue, engine::pmNone) != jobs)
      state.SkipWithError("not every job was loaded");
    state.PauseTiming();
    queue.ClearQueue();
    known->ThreadRefs = 0;
    state.ResumeTiming();
  }
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_LoadQueueFileWhileProcessing)->Arg(10000)->Arg(kJobs)->Unit(benchmark::kMillisecond);

// A file of `servers` distinct server records with one job each: every
// record is looked up among the accounts read before it, so a lookup that
// walks them all makes the load grow with the square of their number.
void BM_LoadQueueFileOfDistinctServers(benchmark::State& state) {
  const int servers = static_cast<int>(state.range(0));
  const std::string file = ScratchFile("queue-bench-servers");
  {
    engine::TDrelmControl control;
    client::TTransferQueue queue(control);
    for (int i = 0; i < servers; ++i) {
      auto info = std::make_unique<engine::TFTPServerInfo>();
      info->Hostname = "host" + std::to_string(i) + ".example";
      info->Username = "anonymous";
      info->Port = 21;
      info->Timeout = 60;
      info->ConRetries = 3;
      info->Idletimeout = 30;
      queue.AppendQueueRow(Job(control.AddServerInfo(std::move(info)), i));
    }
    client::SaveQueueFile(file, control, queue);
    queue.ClearQueue();
  }
  for (auto _ : state) {
    engine::TDrelmControl control;
    client::TTransferQueue queue(control);
    if (client::LoadQueueFile(file, control, queue, engine::pmNone) != servers)
      state.SkipWithError("not every job was loaded");
    state.PauseTiming();
    queue.ClearQueue();
    state.ResumeTiming();
  }
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * servers);
}
BENCHMARK(BM_LoadQueueFileOfDistinctServers)->Arg(10000)->Unit(benchmark::kMillisecond);

// The worker's server has nothing queued; 100,000 jobs of another server
// wait (an idle worker asks about once a second).
void BM_NeedJobOfAServerWithoutJobs(benchmark::State& state) {
  TBigQueue big(kJobs, 0);
  engine::TDrelm worker(big.Other, &big.Control);
  for (auto _ : state) big.Queue.DrelmControl1NeedJob(worker);
}
BENCHMARK(BM_NeedJobOfAServerWithoutJobs)->Unit(benchmark::kMicrosecond);

// A worker asks for work and gets the job at the head of the queue; the job
// is queued again at the end (not timed) so that the queue keeps its length.
void BM_NeedJobAtTheHead(benchmark::State& state) {
  TBigQueue big(kJobs, 0);
  engine::TDrelm worker(big.Main, &big.Control);
  int number = kJobs;
  for (auto _ : state) {
    big.Queue.DrelmControl1NeedJob(worker);
    state.PauseTiming();
    worker.Job.Kind = engine::jkIdle;  // the job is done
    big.Queue.AppendQueueRow(Job(big.Main, number++));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NeedJobAtTheHead)->Unit(benchmark::kMicrosecond);

// The worker's server has its one job behind 100,000 jobs of another server.
void BM_NeedJobBehindTheWholeQueue(benchmark::State& state) {
  TBigQueue big(kJobs, 1);
  engine::TDrelm worker(big.Other, &big.Control);
  int number = kJobs + 1;
  for (auto _ : state) {
    big.Queue.DrelmControl1NeedJob(worker);
    state.PauseTiming();
    worker.Job.Kind = engine::jkIdle;
    big.Queue.AppendQueueRow(Job(big.Other, number++));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NeedJobBehindTheWholeQueue)->Unit(benchmark::kMicrosecond);

// A pass over the whole queue that finds every server at its log-on limit
// (a thread's end runs one).
void BM_StartWorkersWithoutRoom(benchmark::State& state) {
  TBigQueue big(kJobs, 0);
  for (auto _ : state) big.Queue.StartWorkers();
}
BENCHMARK(BM_StartWorkersWithoutRoom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

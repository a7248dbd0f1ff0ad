#pragma once
// Runs one worker against a server and plays its owner: the test's thread
// handles the worker's notifications (recording each with a snapshot of the
// worker) until a condition holds, with a time-out.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/notify_codes.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "engine/worker_owner.h"
#include "platform/clock.h"

namespace drelm::testing {

struct TNote {
  int Code = 0;
  std::uint8_t State = 0;
  std::uint8_t JobKind = 0;
  std::int64_t JobSize = 0;
  std::string LastCommand;
  std::string LastResponse;
  std::string ErrorMessage;
  std::string CurrentDir;  // as it was while the worker waited on this note
  std::int64_t BytesReceived = 0;
  std::int64_t BytesSent = 0;
  float Speed = 0;
  std::int32_t TimeLeft = 0;
  bool Resumed = false;
  bool DataConnected = false;
  std::int64_t Tick = 0;
};

// Short intervals so that idle time-outs, keep-alives and retry delays take
// milliseconds: one "second" is 20 ms.
inline engine::TWorkerTimings FastTimings() {
  engine::TWorkerTimings t;
  t.IdlePollMs = 10;
  t.SecondMs = 20;
  return t;
}

class TWorkerHarness {
 public:
  TWorkerHarness(const std::string& host, std::uint16_t port) {
    Info.Hostname = host;
    Info.Port = port;
    Info.Username = "anonymous";
    Info.Password = "guest@example.com";
    Info.Timeout = 5;
    Info.ConRetries = 1;
  }
  ~TWorkerHarness() {
    if (!worker_) return;
    worker_->Cancel();
    RunUntil([&] { return worker_->Ended(); }, 10000);
    // A worker still running here would block its destructor: release it.
    if (!worker_->Ended()) owner_.Inbox().Close();
  }

  engine::TFTPServerInfo Info;
  engine::TWorkerTimings Timings = FastTimings();
  // Runs on the test's thread for every notification, after it was recorded.
  std::function<void(int code, engine::TDrelm& worker, engine::TFTPJob* job)> React;
  std::vector<TNote> Notes;

  // Jobs handed to the worker, one at each request for work, in order.
  void GiveOnNeedJob(std::uint8_t kind, const std::string& fileName = "", const std::string& remoteDir = "") {
    auto job = std::make_unique<engine::TFTPJob>();
    job->Kind = kind;
    job->FileName = fileName;
    job->RemoteDir = remoteDir;
    pending_.push_back(std::move(job));
  }
  // A job of the test's own making (a copy is given).
  void GiveOnNeedJob(const engine::TFTPJob& job) { pending_.push_back(job.Clone()); }
  bool AllJobsGiven() const { return pending_.empty(); }

  // Copies of the jobs announced with 1137 (the worker frees its own after
  // the notification).
  std::vector<std::unique_ptr<engine::TFTPJob>> NewJobs;

  // Runs on the new worker before its thread starts (owner settings).
  std::function<void(engine::TDrelm& worker)> BeforeStart;

  engine::TDrelm& Start() {
    worker_ = std::make_unique<engine::TDrelm>(&Info, &owner_, Timings);
    if (BeforeStart) BeforeStart(*worker_);
    worker_->Start();
    return *worker_;
  }
  engine::TDrelm& Worker() { return *worker_; }

  // Handles notifications until the condition holds; false at the time-out.
  bool RunUntil(const std::function<bool()>& condition, std::int64_t timeoutMs = 5000) {
    const std::int64_t deadline = platform::TickCount() + timeoutMs;
    while (!condition()) {
      const std::int64_t left = deadline - platform::TickCount();
      if (left <= 0) return false;
      owner_.Inbox().WaitAndHandle(left < 20 ? left : 20);
    }
    return true;
  }
  bool RunUntilCode(int code, std::int64_t timeoutMs = 5000, std::size_t from = 0) {
    return RunUntil([&] { return IndexOf(code, from) >= 0; }, timeoutMs);
  }
  bool RunUntilEnded(std::int64_t timeoutMs = 5000) {
    return RunUntil([&] { return worker_->Ended(); }, timeoutMs);
  }

  // Index of the first note with this code at or after `from`, or -1.
  int IndexOf(int code, std::size_t from = 0) const {
    for (std::size_t i = from; i < Notes.size(); ++i)
      if (Notes[i].Code == code) return static_cast<int>(i);
    return -1;
  }
  int Count(int code) const {
    int n = 0;
    for (const auto& note : Notes) n += note.Code == code;
    return n;
  }
  // Codes without the state changes, which come between almost everything.
  std::vector<int> CodesWithoutStates() const {
    std::vector<int> codes;
    for (const auto& note : Notes)
      if (note.Code != engine::ncStateChanged) codes.push_back(note.Code);
    return codes;
  }
  std::vector<std::string> Responses() const {
    std::vector<std::string> lines;
    for (const auto& note : Notes)
      if (note.Code == engine::ncResponse) lines.push_back(note.LastResponse);
    return lines;
  }
  std::vector<std::string> SentCommands() const {
    std::vector<std::string> lines;
    for (const auto& note : Notes)
      if (note.Code == engine::ncCommandSent) lines.push_back(note.LastCommand);
    return lines;
  }
  std::vector<std::uint8_t> States() const {
    std::vector<std::uint8_t> states;
    for (const auto& note : Notes)
      if (note.Code == engine::ncStateChanged) states.push_back(note.State);
    return states;
  }

 private:
  void Record(int code, engine::TDrelm& worker, engine::TFTPJob* job) {
    TNote note;
    note.Code = code;
    note.State = worker.Progress().State;
    note.JobKind = job ? job->Kind.load() : 0;
    note.JobSize = job ? job->Size : 0;
    note.LastCommand = worker.Report().LastCommand;
    note.LastResponse = worker.Report().LastResponse;
    note.ErrorMessage = worker.Report().ErrorMessage;
    note.CurrentDir = worker.Report().CurrentDir;
    note.BytesReceived = worker.Progress().BytesReceived;
    note.BytesSent = worker.Progress().BytesSent;
    note.Speed = worker.Progress().Speed;
    note.TimeLeft = worker.Progress().TimeLeft;
    note.Resumed = worker.Progress().Resumed;
    const auto connections = worker.Connections();
    note.DataConnected = connections && connections->DataConnected;
    note.Tick = platform::TickCount();
    Notes.push_back(std::move(note));
    if (code == engine::ncNewJob && job != nullptr) NewJobs.push_back(job->Clone());
    if (code == engine::ncNeedJob && !pending_.empty()) {
      worker.AssignJob(*pending_.front());
      pending_.pop_front();
    }
    if (React) React(code, worker, job);
  }

  engine::TInboxOwner owner_{
      [this](int code, engine::TDrelm& worker, engine::TFTPJob* job) { Record(code, worker, job); }};
  std::deque<std::unique_ptr<engine::TFTPJob>> pending_;
  std::unique_ptr<engine::TDrelm> worker_;
};

}  // namespace drelm::testing

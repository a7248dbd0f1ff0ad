#pragma once
// A controller attached to a headless event loop, with every event recorded
// (name, worker, job, and what the worker showed at that moment). The test's
// thread is the main thread: it runs the loop until a condition holds.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/headless_event_loop.h"
#include "tests/engine/worker_harness.h"

namespace drelm::testing {

struct TEventNote {
  std::string Name;
  engine::TDrelm* Worker = nullptr;
  engine::TFTPJob* Job = nullptr;  // for job events; valid only while the handler ran
  bool WasMain = false;            // the worker was the main connection then
  std::uint8_t State = 0;
  std::string LastCommand;
  std::string LastResponse;
};

class TControlHarness {
 public:
  using TReaction = std::function<void(const TEventNote& note, engine::TDrelm& worker, engine::TFTPJob* job)>;

  TControlHarness() {
    Control.WorkerTimings = FastTimings();
    Control.Pauses = {0, 0, 0, 5000};
    Control.Timeout = 5;
    Control.ConRetries = 1;
    Control.RetryDelay = 1;  // one "second" is 20 ms with the fast timings
    Control.Username = "anonymous";
    Control.Password = "guest@example.com";
    RecordEvents();
  }

  platform::THeadlessEventLoop Loop;  // outlives the controller

 private:
  std::unique_ptr<engine::TDrelmControl> control_ = std::make_unique<engine::TDrelmControl>(Loop);

 public:
  engine::TDrelmControl& Control = *control_;
  std::vector<TEventNote> Events;
  // Runs on the main thread for every event, after it was recorded.
  TReaction React;

  // An account of the controller's list for a server on 127.0.0.1.
  engine::TFTPServerInfo* AddAccount(std::uint16_t port, const std::string& user = "anonymous",
                                     std::int32_t idleTimeout = 0) {
    auto info = std::make_unique<engine::TFTPServerInfo>();
    info->Hostname = "127.0.0.1";
    info->Port = port;
    info->Username = user;
    info->Password = "guest@example.com";
    info->Timeout = 5;
    info->ConRetries = 1;
    info->RetryDelay = 1;
    info->Idletimeout = idleTimeout;
    return Control.AddServerInfo(std::move(info));
  }

  // Destroys the controller now; Control must not be used afterwards.
  void DestroyControl() { control_.reset(); }

  bool RunUntil(const std::function<bool()>& condition, std::int64_t timeoutMs = 5000) {
    return Loop.RunUntil(condition, timeoutMs);
  }
  bool RunUntilEvent(const std::string& name, const engine::TDrelm* worker = nullptr, std::size_t from = 0,
                     std::int64_t timeoutMs = 5000) {
    return RunUntil([&] { return IndexOf(name, worker, from) >= 0; }, timeoutMs);
  }

  // Index of the first event with this name (of this worker, when given) at
  // or after `from`, or -1.
  int IndexOf(const std::string& name, const engine::TDrelm* worker = nullptr, std::size_t from = 0) const {
    for (std::size_t i = from; i < Events.size(); ++i)
      if (Events[i].Name == name && (worker == nullptr || Events[i].Worker == worker))
        return static_cast<int>(i);
    return -1;
  }
  int Count(const std::string& name, const engine::TDrelm* worker = nullptr) const {
    int n = 0;
    for (const auto& event : Events) n += event.Name == name && (worker == nullptr || event.Worker == worker);
    return n;
  }
  // The names of one worker's events, without the frequent ones (OnChange,
  // OnResponse, OnSendCommand, OnNeedJob).
  std::vector<std::string> MilestonesOf(const engine::TDrelm* worker) const {
    std::vector<std::string> names;
    for (const auto& event : Events) {
      if (event.Worker != worker) continue;
      if (event.Name == "OnChange" || event.Name == "OnResponse" || event.Name == "OnSendCommand" ||
          event.Name == "OnNeedJob")
        continue;
      names.push_back(event.Name);
    }
    return names;
  }

 private:
  void Note(const std::string& name, engine::TDrelm& worker, engine::TFTPJob* job) {
    TEventNote note;
    note.Name = name;
    note.Worker = &worker;
    note.Job = job;
    note.WasMain = Control.MainThread() == &worker;
    note.State = worker.Progress().State;
    note.LastCommand = worker.Report().LastCommand;
    note.LastResponse = worker.Report().LastResponse;
    Events.push_back(note);
    if (React) React(note, worker, job);
  }

  void RecordEvents() {
    using C = engine::TDrelmControlEvents;
    const std::pair<const char*, engine::TDrelmEvent C::*> plain[] = {
        {"OnRecDelete", &C::OnRecDelete},
        {"OnRecDeleteFailed", &C::OnRecDeleteFailed},
        {"OnEndExplore", &C::OnEndExplore},
        {"OnEndLocExplore", &C::OnEndLocExplore},
        {"OnNoDirList", &C::OnNoDirList},
        {"OnConnect", &C::OnConnect},
        {"OnConnecting", &C::OnConnecting},
        {"OnLogin", &C::OnLogin},
        {"OnNoLogin", &C::OnNoLogin},
        {"OnKeepAlive", &C::OnKeepAlive},
        {"OnAbend", &C::OnAbend},
        {"OnDirList", &C::OnDirList},
        {"OnResponse", &C::OnResponse},
        {"OnChangeDir", &C::OnChangeDir},
        {"OnNoChangeDir", &C::OnNoChangeDir},
        {"OnSendCommand", &C::OnSendCommand},
        {"OnDisconnect", &C::OnDisconnect},
        {"OnRestMismatch", &C::OnRestMismatch},
        {"OnJobNoLogin", &C::OnJobNoLogin},
        {"OnNeedJob", &C::OnNeedJob},
        {"OnAuthFail", &C::OnAuthFail},
        {"OnSpaceWarn", &C::OnSpaceWarn},
        {"OnEndUpload", &C::OnEndUpload},
        {"OnEndDownload", &C::OnEndDownload},
        {"OnEndThread", &C::OnEndThread},
        {"OnExploreFail", &C::OnExploreFail},
        {"OnCustomComplete", &C::OnCustomComplete},
        {"OnNoMkDir", &C::OnNoMkDir},
        {"OnDownloadSkip", &C::OnDownloadSkip},
        {"OnFoundFile", &C::OnFoundFile},
        {"OnSocketError", &C::OnSocketError},
        {"OnDiskFull", &C::OnDiskFull},
        {"OnLoginAttempt", &C::OnLoginAttempt},
        {"OnViewFile", &C::OnViewFile},
    };
    for (const auto& [name, member] : plain) {
      const std::string text = name;
      Control.*member = [this, text](engine::TDrelm& worker) { Note(text, worker, nullptr); };
    }
    const std::pair<const char*, engine::TDrelmJobEvent C::*> withJob[] = {
        {"OnFailUpload", &C::OnFailUpload},
        {"OnFailDownload", &C::OnFailDownload},
        {"OnNewJob", &C::OnNewJob}};
    for (const auto& [name, member] : withJob) {
      const std::string text = name;
      Control.*
          member = [this, text](engine::TDrelm& worker, engine::TFTPJob& job) { Note(text, worker, &job); };
    }
    Control.OnChange = [this](void* sender) {
      Note("OnChange", *static_cast<engine::TDrelm*>(sender), nullptr);
    };
  }
};

// Threads of this process, from /proc.
inline int ProcessThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

}  // namespace drelm::testing

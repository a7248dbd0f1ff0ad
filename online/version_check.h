#pragma once
// TNewVerCheck: one check for a newer release, run by a worker thread. When
// the usage counters are given and the report is due, they are posted to
// the statistics script first (OnReportSent follows); then "verinfo.dat" is
// fetched and read into a TVersionInfo (OnVersion), or the failure's text
// goes to OnFailure. Each request has a connection of its own. Events run
// on the main thread; none comes after Stop() or once the check is
// destroyed, which stops it and waits for its (prompt) end.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/service_address.h"
#include "online/service_worker.h"
#include "online/version_info.h"
#include "platform/event_loop.h"

namespace drelm::online {

struct TVersionCheckConfig {
  std::string ServerHost;
  std::uint16_t ServerPort = 80;
  // The user-directory segment at the start of both paths, "/~name".
  std::string UserDir;
  // The engine's HTTP proxy setting, "host:port"; empty for none.
  std::string HTTPProxy;
  // The counters to report; nothing when usage is not counted.
  std::optional<TUsageCounters> Usage;
  // The date and time now, in days since 30 December 1899.
  double NowDays = 0;
};

class TNewVerCheck {
 public:
  TNewVerCheck(platform::TEventLoop& loop, TVersionCheckConfig config);
  ~TNewVerCheck() = default;
  TNewVerCheck(const TNewVerCheck&) = delete;
  TNewVerCheck& operator=(const TNewVerCheck&) = delete;

  std::function<void(const TVersionInfo&)> OnVersion;
  std::function<void(const std::string& message)> OnFailure;
  std::function<void()> OnReportSent;
  // After the worker has ended (success, failure or stop).
  std::function<void()> OnEnded;

  void Start();
  void Stop();
  bool Running() const { return worker_ && !ended_; }

 private:
  platform::TEventLoop& loop_;
  TVersionCheckConfig config_;
  std::unique_ptr<TServiceWorker> worker_;
  bool ended_ = false;
};

}  // namespace drelm::online

#pragma once
// Runs the services' components to their end on a headless event loop and
// keeps every event they raised, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/ftp_search.h"
#include "online/version_check.h"
#include "platform/headless_event_loop.h"

namespace drelm::testing {

// The events of one search.
struct TSearchRecord {
  std::vector<std::string> Events;  // "connecting", "connected", "hit", "error", "end"
  std::vector<online::TFTPSearchResult> Hits;
  std::string Error;
  bool Ended = false;
};

inline void RecordSearch(online::TFTPSearch& search, TSearchRecord& record) {
  search.OnConnecting = [&record] { record.Events.push_back("connecting"); };
  search.OnConnected = [&record] { record.Events.push_back("connected"); };
  search.OnFindFile = [&record](const online::TFTPSearchResult& hit) {
    record.Events.push_back("hit");
    record.Hits.push_back(hit);
  };
  search.OnError = [&record](const std::string& message) {
    record.Events.push_back("error");
    record.Error = message;
  };
  search.OnEndSearch = [&record] {
    record.Events.push_back("end");
    record.Ended = true;
  };
}

// The events of one version check.
struct TCheckRecord {
  std::vector<std::string> Events;  // "report", "version", "failure", "end"
  online::TVersionInfo Info;
  std::string Failure;
  bool Ended = false;
};

inline void RecordCheck(online::TNewVerCheck& check, TCheckRecord& record) {
  check.OnReportSent = [&record] { record.Events.push_back("report"); };
  check.OnVersion = [&record](const online::TVersionInfo& info) {
    record.Events.push_back("version");
    record.Info = info;
  };
  check.OnFailure = [&record](const std::string& message) {
    record.Events.push_back("failure");
    record.Failure = message;
  };
  check.OnEnded = [&record] {
    record.Events.push_back("end");
    record.Ended = true;
  };
}

}  // namespace drelm::testing

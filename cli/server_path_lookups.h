#pragma once
// Path look-ups (path_lookup.h) over main connections of their own: one per
// server account (host, port, user and password), opened at its first
// look-up and kept for the next ones, ended with the object. Main thread.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "cli/cli_options.h"
#include "cli/main_connection.h"
#include "cli/path_lookup.h"

namespace drelm::cli {

class TSignalWatch;

class TServerPathLookups final : public TPathLookups {
 public:
  // With --verbose the sessions are logged to `log`.
  TServerPathLookups(const TCliOptions& options, TSignalWatch& signals, std::FILE* log);
  ~TServerPathLookups() override;

  TPathLookup LookUp(const engine::TURLData& url) override;
  TStepEnd LogOnFolder(const engine::TURLData& url, std::string& folder, std::string& problem) override;

 private:
  struct TServer {
    std::unique_ptr<TMainConnection> Connection;
    TStepEnd LogOn = TStepEnd::Done;
    std::string LogOnFolder;  // what PWD said after the log-on
  };
  // The URL's server, logged on (or having failed to).
  TServer& ServerOf(const engine::TURLData& url);

  const TCliOptions& options_;
  TSignalWatch& signals_;
  std::FILE* log_;
  std::map<std::string, TServer> servers_;
};

}  // namespace drelm::cli

/*
 * Implements TPathLookups with one logged-on TMainConnection per host, port, user and password,
 * kept in a map. ServerOf opens a connection and logs on at the first request for an account. It
 * remembers the log-on's outcome and the folder reached after it. LookUp and LogOnFolder both go
 * through ServerOf, so a failed log-on is reported again from the stored result without a second
 * attempt.
 */
#include "cli/server_path_lookups.h"

namespace drelm::cli {

TServerPathLookups::TServerPathLookups(const TCliOptions& options, TSignalWatch& signals, std::FILE* log)
    : options_(options), signals_(signals), log_(log) {}

TServerPathLookups::~TServerPathLookups() = default;

TServerPathLookups::TServer& TServerPathLookups::ServerOf(const engine::TURLData& url) {
  // Fields cannot hold a line feed (command_breaks.h): it separates them.
  const std::string key =
      url.Host + "\n" + std::to_string(url.Port) + "\n" + url.Username + "\n" + url.Password;
  const auto known = servers_.find(key);
  if (known != servers_.end()) return known->second;
  auto connection = std::make_unique<TMainConnection>(url, options_, signals_, log_);
  const TStepEnd logOn = connection->LogOn();  // may throw: then nothing is kept
  TServer& server = servers_[key];
  server.Connection = std::move(connection);
  server.LogOn = logOn;
  // Read right after log-on, before any lookup has changed folders, so it is the folder the server
  // logged on into.
  if (logOn == TStepEnd::Done) server.LogOnFolder = server.Connection->CurrentDir();
  return server;
}

TPathLookup TServerPathLookups::LookUp(const engine::TURLData& url) {
  TServer& server = ServerOf(url);
  if (server.LogOn != TStepEnd::Done) {
    TPathLookup failed;
    failed.End = server.LogOn;
    failed.Problem = server.Connection->Problem();
    return failed;
  }
  return LookUpPath(*server.Connection, url.RemoteDir, url.FileName);
}

TStepEnd TServerPathLookups::LogOnFolder(const engine::TURLData& url, std::string& folder,
                                         std::string& problem) {
  TServer& server = ServerOf(url);
  folder = server.LogOnFolder;
  if (server.LogOn != TStepEnd::Done) {
    problem = server.Connection->Problem();
    return server.LogOn;
  }
  // A log-on that succeeded but gave no folder is reported as Refused, with its own problem text.
  if (folder.empty()) {
    problem = "the server did not say which folder it logs on into (PWD)";
    return TStepEnd::Refused;
  }
  return TStepEnd::Done;
}

}  // namespace drelm::cli

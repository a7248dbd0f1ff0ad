#pragma once
// The jobs of drelmftp-cli's get, put and rm commands: each URL is parsed,
// its server account found or made on the controller, and one queued job
// made per URL or local path. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/proxy_mode.h"
#include "engine/url_data.h"

namespace drelm::engine {
class TDrelmControl;
class TFTPJob;
class TFTPServerInfo;
}  // namespace drelm::engine

namespace drelm::cli {

class TPathLookups;

struct TPlannedJobs {
  std::vector<std::unique_ptr<engine::TFTPJob>> Jobs;
  std::string Error;  // a usage error: nothing is to run
  // URLs found unusable on their servers ("host:/path: why"): the run lists
  // them with its failures.
  std::vector<std::string> Failures;
  bool Interrupted = false;  // a stop signal came while servers were asked
};

// The connection settings of the options on an account or on a controller
// (both have these fields): log-on attempts and their delay, the time-out,
// FTP over TLS, and the proxy or else passive mode unless --active.
template <class TTarget>
void ApplyConnectionOptions(TTarget& target, const TCliOptions& options) {
  target.ConRetries = static_cast<std::uint16_t>(options.LogonAttempts);
  target.RetryDelay = options.RetryDelay;
  target.Timeout = options.Timeout;
  target.Tls = options.Tls;
  target.TlsCaFile = options.CaFile;
  target.TlsTrustedFingerprint = options.Trust;
  if (!options.Proxy.empty()) {
    target.UseProxy = true;
    target.Mode = options.ProxyMode;
    target.ProxyServer = options.Proxy;
  } else if (!options.Active) {
    target.UseProxy = true;
    target.Mode = engine::pmPASV;
  }
}

// The account for the URL's host, user and port, made with the options'
// settings when the controller does not know it yet.
engine::TFTPServerInfo* AccountFor(const engine::TURLData& url, const TCliOptions& options,
                                   engine::TDrelmControl& control);

// Parses the URL; the error names it with its password masked. A URL that
// holds CR, LF or NUL (command_breaks.h) is refused.
bool ParseCommandURL(const std::string& text, engine::TURLData& url, std::string& error);

// The remote folder a URL names, without a trailing "/" ("" for the top).
std::string FolderPathOf(const engine::TURLData& url);

// get: a download per URL; with -r a tree walk per folder URL. A URL that
// ends with "/" names a folder ("ftp://host/" the top, whose content lands
// directly in the output folder; any other folder lands in a folder of its
// name there); "ftp://host" names the folder the server logs on into, also
// saved directly into the output folder. Any other URL is looked up on its
// server: a file is downloaded as without -r. The output folder is made
// here when a download is planned; a tree walk makes it itself.
TPlannedJobs PlanGet(const TCliOptions& options, engine::TDrelmControl& control, TPathLookups& lookups);
TPlannedJobs PlanPut(const TCliOptions& options, engine::TDrelmControl& control);
TPlannedJobs PlanRemove(const TCliOptions& options, engine::TDrelmControl& control);

}  // namespace drelm::cli

#include "cli/list_command.h"

#include "cli/signal_watch.h"
#include "cli/transfer_run.h"
#include "cli/url_jobs.h"
#include "engine/date_time.h"
#include "engine/drelm_control.h"
#include "engine/worker.h"
#include "platform/headless_event_loop.h"

namespace drelm::cli {

namespace {

const char* KindWord(std::uint8_t kind) {
  switch (kind) {
    case engine::dkDirectory:
      return "dir";
    case engine::dkLink:
      return "link";
    default:
      return "file";
  }
}

// How a listing run ended.
enum class TListing { Running, Done, Failed };

}  // namespace

std::string ListingLine(const engine::TDirListEntry& entry) {
  const engine::TCivilDate date = engine::DecodeDate(entry.Date);
  const engine::TTimeOfDay time = engine::DecodeTime(entry.Date);
  char when[40];
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d", date.Year, date.Month, date.Day,
                time.Hour, time.Minute, time.Second);
  return std::string(KindWord(entry.Kind)) + "\t" + std::to_string(entry.Size) + "\t" + when + "\t" +
         entry.Name;
}

int RunList(const TCliOptions& options, std::FILE* out, std::FILE* err, TSignalWatch& signals) {
  engine::TURLData url;
  std::string error;
  if (!ParseCommandURL(options.Arguments.front(), url, error) || (url.Flags & engine::jfHTTP)) {
    PrintUsageError(err, error.empty() ? "ls needs an ftp:// URL" : error);
    return kExitUsage;
  }
  // "ftp://host" lists the folder the server logs on into, "ftp://host/" the top.
  std::string folder = url.RemoteDir + url.FileName;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  platform::THeadlessEventLoop loop;
  engine::TDrelmControl control(loop);
  control.Hostname = url.Host;
  control.Username = url.Username;
  control.Password = url.Password;
  control.Port = url.Port;
  ApplyConnectionOptions(control, options);

  TListing state = TListing::Running;
  std::string failure;
  const auto fail = [&](const std::string& text) {
    if (state != TListing::Running) return;
    state = TListing::Failed;
    failure = text;
    loop.Quit();
  };
  const auto verbose = [&](const std::string& line) {
    if (options.Verbose) std::fprintf(err, "%s\n", line.c_str());
  };
  control.OnSendCommand = [&](engine::TDrelm& w) { verbose("> " + w.LastCommand); };
  control.OnResponse = [&](engine::TDrelm& w) { verbose("< " + w.LastResponse); };
  control.OnLogin = [&](engine::TDrelm&) {
    if (folder.empty())
      control.ListDir();
    else
      control.ChangeDir(folder);
  };
  control.OnChangeDir = [&](engine::TDrelm&) { control.ListDir(); };
  control.OnDirList = [&](engine::TDrelm& w) {
    if (state != TListing::Running) return;
    for (const engine::TDirListEntry& entry : w.DirList)
      if (entry.Name != "." && entry.Name != "..") std::fprintf(out, "%s\n", ListingLine(entry).c_str());
    std::fflush(out);
    state = TListing::Done;
    loop.Quit();
  };
  control.OnNoChangeDir = [&](engine::TDrelm& w) {
    fail("cannot change to " + folder + ": " + w.LastResponse);
  };
  control.OnNoDirList = [&](engine::TDrelm& w) { fail("cannot list " + folder + ": " + w.LastResponse); };
  control.OnNoLogin = [&](engine::TDrelm& w) {
    fail("all log-on attempts failed for " + url.Host +
         (w.ErrorMessage.empty() ? "" : ": " + w.ErrorMessage));
  };
  control.OnAbend = [&](engine::TDrelm& w) { fail(w.ErrorMessage); };
  control.OnEndThread = [&](engine::TDrelm& w) {
    fail(w.ErrorMessage.empty() ? "the connection ended" : w.ErrorMessage);
  };

  try {
    control.Connect();
  } catch (const std::exception& problem) {
    PrintUsageError(err, problem.what());
    return kExitUsage;
  }
  bool interrupted = false;
  const platform::TLoopId watch = loop.WatchReadable(signals.Handle(), [&] {
    signals.Take();
    interrupted = true;
    loop.Quit();
  });
  loop.Run();
  loop.Unwatch(watch);
  control.StopAllThreads();
  if (interrupted) return kExitInterrupted;
  if (state == TListing::Done) return kExitSuccess;
  std::fprintf(err, "drelmftp-cli: %s\n", failure.c_str());
  return kExitFailures;
}

}  // namespace drelm::cli

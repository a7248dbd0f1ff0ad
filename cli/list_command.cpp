/*
 * Runs the ls command: the URL is checked, a TMainConnection logs on, and then one file's own
 * entry or a folder's entries are printed to `out` as ListingLine text. Each step's TStepEnd
 * decides the exit status. A bad URL or a missing log-on is a usage error, and a stop signal gives
 * the interrupted status. Any other failure is printed on `err` with its reason made visible.
 */
#include "cli/list_command.h"

#include <vector>

#include "cli/command_breaks.h"
#include "cli/main_connection.h"
#include "cli/path_lookup.h"
#include "cli/transfer_run.h"
#include "cli/url_jobs.h"
#include "engine/date_time.h"

namespace drelm::cli {

namespace {

const char* KindWord(std::uint8_t kind) {
  switch (kind) {
    case engine::dkDirectory:
      return "dir";
    case engine::dkLink:
      return "link";
    // Any kind other than directory or link is shown as "file".
    default:
      return "file";
  }
}

}  // namespace

std::string ListingLine(const engine::TDirListEntry& entry) {
  const engine::TCivilDate date = engine::DecodeDate(entry.Date);
  const engine::TTimeOfDay time = engine::DecodeTime(entry.Date);
  char when[40];
  // Fields are zero-padded and no time zone follows the seconds.
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d", date.Year, date.Month, date.Day,
                time.Hour, time.Minute, time.Second);
  return std::string(KindWord(entry.Kind)) + "\t" + std::to_string(entry.Size) + "\t" + when + "\t" +
         entry.Name;
}

namespace {

// Prints the entries, one a line.
void PrintEntries(const std::vector<engine::TDirListEntry>& entries, std::FILE* out) {
  for (const engine::TDirListEntry& entry : entries) std::fprintf(out, "%s\n", ListingLine(entry).c_str());
  // Flushed so the whole listing is written out before the function returns.
  std::fflush(out);
}

int Failed(std::FILE* err, const std::string& problem) {
  // The reason may hold a server's reply with control bytes, so it goes through VisibleText.
  std::fprintf(err, "drelmftp-cli: %s\n", VisibleText(problem).c_str());
  return kExitFailures;
}

}  // namespace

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

  TMainConnection connection(url, options, signals, err);
  TStepEnd step = TStepEnd::Done;
  try {
    // LogOn throws when there is no user name or password; that is a usage error, not a failure.
    step = connection.LogOn();
  } catch (const std::exception& problem) {
    PrintUsageError(err, problem.what());
    return kExitUsage;
  }
  if (step == TStepEnd::Done && !url.FileName.empty()) {
    // A name without "/" after it may be a file: then its own entry is listed.
    const TPathLookup found = LookUpPath(connection, url.RemoteDir, url.FileName);
    if (found.End == TStepEnd::Interrupted) return kExitInterrupted;
    if (found.End != TStepEnd::Done) return Failed(err, found.Problem);
    if (found.Kind == TPathKind::File) {
      PrintEntries({found.Entry}, out);
      return kExitSuccess;
    }
    // Neither file nor folder: reported as a failed change of folder.
    if (found.Kind != TPathKind::Folder)
      return Failed(err, "cannot change to " + folder + ": " + found.Problem);
  } else if (step == TStepEnd::Done && !folder.empty()) {
    step = connection.ChangeDir(folder);
    if (step == TStepEnd::Refused)
      return Failed(err, "cannot change to " + folder + ": " + connection.Problem());
  }
  std::vector<engine::TDirListEntry> entries;
  // Lost or Interrupted from an earlier step skips the listing and falls to the checks below.
  if (step == TStepEnd::Done) {
    step = connection.List(entries);
    if (step == TStepEnd::Refused) return Failed(err, "cannot list " + folder + ": " + connection.Problem());
  }
  if (step == TStepEnd::Interrupted) return kExitInterrupted;
  // Any end other than Done that is left here is reported with the connection's own reason.
  if (step != TStepEnd::Done) return Failed(err, connection.Problem());
  PrintEntries(entries, out);
  return kExitSuccess;
}

}  // namespace drelm::cli

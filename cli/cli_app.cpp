/*
 * Turns command-line arguments into an exit code. RunCommandLine parses them and answers Help and
 * Version directly. Otherwise it ignores SIGPIPE, creates one TSignalWatch and hands it either to
 * the list command or to RunTransfers. RunTransfers fills a TTransferRun's queue, from a queue
 * file for Run or from planned jobs for Get, Put and Remove. It notes the problems found on the
 * way and returns what the run returns; usage errors are printed by PrintUsageError and give
 * kExitUsage.
 */
#include "cli/cli_app.h"

#include <unistd.h>

#include <csignal>

#include "bookmarks/enh_file_stream.h"
#include "cli/cli_options.h"
#include "cli/count_text.h"
#include "cli/list_command.h"
#include "cli/server_path_lookups.h"
#include "cli/signal_watch.h"
#include "cli/transfer_run.h"
#include "cli/url_jobs.h"
#include "client/queue_file.h"

namespace drelm::cli {

namespace {

int Usage(std::FILE* err, const std::string& problem) {
  PrintUsageError(err, problem);
  return kExitUsage;
}

int RunTransfers(const TCliOptions& options, std::FILE* err, TSignalWatch& signals) {
  // The run is told whether stderr is a terminal.
  TTransferRun run(options, err, isatty(fileno(err)) != 0);
  if (options.Command == TCommand::Run) {
    const std::string& file = options.Arguments.front();
    // An unreadable file is a usage error and is checked before the loader runs.
    if (access(file.c_str(), R_OK) != 0) return Usage(err, "cannot read the queue file '" + file + "'");
    // modeOf4100 is pmNone whenever no proxy was given, whatever ProxyMode says.
    const engine::TProxyMode modeOf4100 = options.Proxy.empty() ? engine::pmNone : options.ProxyMode;
    try {
      // A record the loader leaves out (a name with a line break, say) is
      // said on stderr and counts as a problem of the run.
      client::LoadQueueFile(file, run.Control(), run.Queue(), modeOf4100, [&](const std::string& line) {
        std::fprintf(err, "drelmftp-cli: %s: %s\n", file.c_str(), line.c_str());
        run.NoteProblem(file + ": " + line);
      });
    } catch (const client::EQueueFileError& error) {
      // A queue file the loader rejects ends with a usage error before anything runs, unlike a
      // damaged file below.
      return Usage(err, file + ": " + error.what());
    } catch (const bookmarks::EStreamError& error) {
      // The jobs read before the damage run; the rest is lost.
      std::fprintf(err, "drelmftp-cli: %s is damaged (%s); running the %s read before the damage\n",
                   file.c_str(), error.what(), CountText(run.Queue().Count(), "job", "jobs").c_str());
      run.NoteProblem(file + ": damaged queue file (" + error.what() + ")");
    }
  } else {
    // Exactly one of the plan calls below fills this, chosen by the command.
    TPlannedJobs plan;
    if (options.Command == TCommand::Get) {
      // Its connections end before the run starts its own.
      TServerPathLookups lookups(options, signals, err);
      plan = PlanGet(options, run.Control(), lookups);
    }
    if (options.Command == TCommand::Put) plan = PlanPut(options, run.Control());
    if (options.Command == TCommand::Remove) plan = PlanRemove(options, run.Control());
    // A planning error stops everything with a usage exit, while the failures of single files only
    // become problems of the run.
    if (!plan.Error.empty()) return Usage(err, plan.Error);
    if (plan.Interrupted) {
      std::fprintf(err, "drelmftp-cli: interrupted before any transfer began\n");
      return kExitInterrupted;
    }
    for (const std::string& failure : plan.Failures) run.NoteProblem(failure);
    for (auto& job : plan.Jobs) run.Queue().AppendQueueRow(std::move(job));
  }
  return run.Run(signals);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
  const TParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.Error.empty()) return Usage(err, parsed.Error);
  const TCliOptions& options = parsed.Options;
  switch (options.Command) {
    case TCommand::Help:
      std::fputs(UsageText().c_str(), out);
      return kExitSuccess;
    case TCommand::Version:
      std::fprintf(out, "drelmftp-cli %s\n", DRELM_VERSION);
      return kExitSuccess;
    default:
      break;
  }
  // Sockets report a closed peer as an error, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Created only for commands that connect, after Help and Version have already returned.
  TSignalWatch signals;
  if (options.Command == TCommand::List) return RunList(options, out, err, signals);
  return RunTransfers(options, err, signals);
}

}  // namespace drelm::cli

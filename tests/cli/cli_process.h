#pragma once
// Runs the built drelmftp-cli in a folder of the test's choosing, with its
// standard output and error kept apart, and stops it by its PID.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {

struct TCliResult {
  int Status = -1;  // exit code; 128 + the signal when one ended it
  std::string Out;
  std::string Err;
  std::string All() const { return Out + Err; }
};

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One started drelmftp-cli; the shell that starts it replaces itself by the
// program, so the PID is the program's.
class TCliProcess {
 public:
  TCliProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder)
      : folder_(folder) {
    std::string script = "cd " + ShellQuoted(folder.string()) + " && exec " + ShellQuoted(DRELMFTP_CLI);
    for (const std::string& argument : arguments) script += " " + ShellQuoted(argument);
    script += " >" + ShellQuoted(OutFile().string()) + " 2>" + ShellQuoted(ErrFile().string());
    process_ = TChildProcess({"/bin/sh", "-c", script}, folder / "cli-start.log");
  }

  pid_t Pid() const { return process_.Pid(); }
  void Signal(int number) { ::kill(process_.Pid(), number); }

  // Waits for the end; a program still running at the time-out is stopped
  // and reported with status -1.
  TCliResult Wait(TMillis timeout = TMillis(60000)) {
    TCliResult result;
    if (const std::optional<int> status = process_.WaitExit(timeout)) {
      result.Status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    } else {
      process_.Stop();
    }
    result.Out = ReadIfThere(OutFile());
    result.Err = ReadIfThere(ErrFile());
    return result;
  }

 private:
  std::filesystem::path OutFile() const { return folder_ / "cli-stdout.txt"; }
  std::filesystem::path ErrFile() const { return folder_ / "cli-stderr.txt"; }
  static std::string ReadIfThere(const std::filesystem::path& file) {
    return std::filesystem::exists(file) ? ReadFile(file) : std::string();
  }

  std::filesystem::path folder_;
  TChildProcess process_;
};

inline TCliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                         TMillis timeout = TMillis(60000)) {
  TCliProcess process(arguments, folder);
  return process.Wait(timeout);
}

}  // namespace drelm::testing

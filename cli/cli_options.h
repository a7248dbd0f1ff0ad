#pragma once
// drelmftp-cli's command line: the command, its arguments and the common
// options, checked before anything runs. A command line that does not make
// sense is a usage error (exit status 2).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "client/transfer_flags.h"
#include "client/transfer_limits.h"
#include "engine/proxy_mode.h"
#include "engine/tls_mode.h"

namespace drelm::cli {

enum class TCommand { Help, Version, Get, Put, List, Remove, Run };

struct TCliOptions {
  TCommand Command = TCommand::Help;
  std::vector<std::string> Arguments;       // URLs, paths, the queue file
  std::string OutputDir = ".";              // get -o
  bool Recursive = false;                   // -r
  int Threads = client::kDefaultThreads;    // kMinThreads..kMaxThreads
  int Attempts = client::kDefaultAttempts;  // kMinAttempts..kMaxAttempts
  bool Active = false;                      // active data connections (default passive)
  bool NoResume = false;
  // Binary unless asked otherwise: a script expects its files byte for byte.
  client::TTransferType Type = client::TTransferType::Binary;
  std::int32_t Limit = 0;     // bytes per second per worker; 0 = none
  std::int32_t Timeout = 60;  // seconds
  std::string Proxy;          // HOST:PORT[:USER:PASSWORD]
  engine::TProxyMode ProxyMode = engine::pmUSER;
  std::string HttpProxy;  // HOST:PORT
  // FTP over TLS: AUTH TLS when the server offers it, unless --tls (required)
  // or --no-tls (plain); an ftps:// URL has TLS from the first byte.
  engine::TTlsMode Tls = engine::tmExplicitIfOffered;
  std::string CaFile;  // --ca-file: authorities instead of the system's store
  std::string Trust;   // --trust: a certificate trusted for this run (normalized)
  std::string SaveQueue = "interrupted.lfq";
  bool Verbose = false;
  bool Quiet = false;
  int LogonAttempts = 3;  // per worker, before its server's jobs fail
  int RetryDelay = 5;     // seconds between log-on attempts
};

struct TParsedCommandLine {
  TCliOptions Options;
  std::string Error;  // empty when the command line is usable
};

// `arguments` without the program name.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The help text.
std::string UsageText();

// The line that follows a usage error, pointing to the help text.
inline constexpr const char* kHelpHint = "Try 'drelmftp-cli --help' for more information.";

// A usage error as it is shown: the problem, then the hint. The help text
// itself would bury the problem.
void PrintUsageError(std::FILE* err, const std::string& problem);

}  // namespace drelm::cli

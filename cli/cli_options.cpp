/*
 * Turns drelmftp-cli's argument list into a TParsedCommandLine in one left-to-right pass. TParser
 * walks the arguments with one shared index. Parse sorts each argument into an option, the command
 * word or a further argument. Option reads any value through Value and Number, and CheckArguments
 * tests counts and combinations once the list is used up. Every check goes through Fail, which
 * keeps only the first problem, so the error shown is the earliest one found; help and version end
 * the pass at once with Error left empty.
 */
#include "cli/cli_options.h"

#include <charconv>
#include <map>

#include "cli/command_breaks.h"
#include "engine/command_text.h"
#include "transport/tls_certificate.h"

namespace drelm::cli {

namespace {

// A whole decimal number within the bounds, or nothing.
bool ReadNumber(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // from_chars takes an optional minus sign and digits only, with no blank or plus sign. The stop
  // pointer must reach the end, so "12x" fails, and a number too large for long long comes back as
  // an error rather than clipped.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The bounds are inclusive: with 1 to 65535, "65535" passes and "0" fails.
  return error == std::errc() && stop == end && value >= low && value <= high;
}

// "HOST:PORT" with a port of 1 to 65535; with `more`, ":USER:PASSWORD" may follow.
bool IsHostAndPort(const std::string& text, bool more) {
  const std::size_t colon = text.find(':');
  // The host is everything before the first colon, so it cannot be empty and cannot hold a colon
  // of its own.
  if (colon == 0 || colon == std::string::npos) return false;
  std::string port = text.substr(colon + 1);
  const std::size_t next = port.find(':');
  // With `more`, "proxy:2121:bob:pw" gives the port text "2121:bob:pw". Its rest "bob:pw" holds a
  // colon, so the port is cut to "2121" and checked; "proxy:2121:bob" fails.
  if (next != std::string::npos) {
    if (!more) return false;
    const std::string rest = port.substr(next + 1);
    if (rest.find(':') == std::string::npos) return false;  // USER without PASSWORD
    port.resize(next);
  }
  long long value = 0;
  return ReadNumber(port, 1, 65535, value);
}

// State of one parse. `next` indexes the argument to read next and is shared by Parse and Value,
// so an option that takes the following argument as its value moves the pass past it. typeGiven
// and tlsGiven remember an earlier --ascii/--binary or --tls/--no-tls, so a contrary one is
// refused while a repeat of the same one is accepted.
struct TParser {
  const std::vector<std::string>& args;
  std::size_t next = 0;
  TParsedCommandLine result;
  bool helpOrVersion = false;  // ends the parse: nothing else matters then
  bool typeGiven = false;
  bool tlsGiven = false;

  // Returns false so callers can write `return Fail(...)`. A later failure never replaces the
  // first message, which matters because CheckArguments may call it more than once.
  bool Fail(const std::string& message) {
    if (result.Error.empty()) result.Error = message;
    return false;
  }

  // The value of an option: after "=" in the same argument, or the next argument.
  bool Value(const std::string& name, const std::string* inlineValue, std::string& value) {
    if (inlineValue != nullptr) {
      value = *inlineValue;
      return true;
    }
    // A separate value is taken whatever it looks like: "-o --verbose" makes "--verbose" the
    // folder.
    if (next >= args.size()) return Fail("option " + name + " needs a value");
    value = args[next++];
    return true;
  }

  bool Number(const std::string& name, const std::string* inlineValue, long long low, long long high,
              long long& out) {
    std::string text;
    if (!Value(name, inlineValue, text)) return false;
    if (!ReadNumber(text, low, high, out))
      return Fail("option " + name + " takes a number from " + std::to_string(low) + " to " +
                  std::to_string(high) + ", not '" + text + "'");
    return true;
  }

  bool Option(const std::string& argument) {
    std::string name = argument;
    std::string inlineText;
    const std::string* inlineValue = nullptr;
    // Only a long option is split, at its first "=". "--threads=8" gives name "--threads" and
    // value "8", and "--output=" gives an empty value. "-o=x" stays whole and ends as an unknown
    // option.
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      name = argument.substr(0, equals);
      inlineText = argument.substr(equals + 1);
      inlineValue = &inlineText;
    }
    TCliOptions& o = result.Options;
    long long number = 0;
    std::string text;
    // For options without a value: "--active=yes" is refused rather than read as true.
    const auto flag = [&](bool& target) {
      if (inlineValue != nullptr) return Fail("option " + name + " takes no value");
      target = true;
      return true;
    };
    // Help or version wins over everything after it; an inline value such as "--help=x" is not
    // even checked.
    if (name == "-h" || name == "--help" || name == "-V" || name == "--version") {
      o.Command = name == "-h" || name == "--help" ? TCommand::Help : TCommand::Version;
      helpOrVersion = true;
      return true;
    }
    if (name == "-r" || name == "--recursive") return flag(o.Recursive);
    if (name == "--active") return flag(o.Active);
    if (name == "--no-resume") return flag(o.NoResume);
    if (name == "--verbose" || name == "-v") return flag(o.Verbose);
    if (name == "--quiet" || name == "-q") return flag(o.Quiet);
    if (name == "--ascii" || name == "--binary") {
      const auto type = name == "--ascii" ? client::TTransferType::ASCII : client::TTransferType::Binary;
      // Repeating the same type is allowed; only the other one conflicts. flag then both refuses
      // an inline value and marks the type as given.
      if (typeGiven && o.Type != type) return Fail("--ascii and --binary exclude each other");
      if (!flag(typeGiven)) return false;
      o.Type = type;
      return true;
    }
    if (name == "-o" || name == "--output") {
      if (!Value(name, inlineValue, o.OutputDir)) return false;
      return !o.OutputDir.empty() || Fail("option " + name + " needs a folder");
    }
    if (name == "--threads") {
      if (!Number(name, inlineValue, client::kMinThreads, client::kMaxThreads, number)) return false;
      o.Threads = static_cast<int>(number);
      return true;
    }
    if (name == "--attempts") {
      if (!Number(name, inlineValue, client::kMinAttempts, client::kMaxAttempts, number)) return false;
      o.Attempts = static_cast<int>(number);
      return true;
    }
    if (name == "--limit") {
      // The upper bound INT32_MAX keeps the cast to std::int32_t exact; 0 means no limit.
      if (!Number(name, inlineValue, 0, INT32_MAX, number)) return false;
      o.Limit = static_cast<std::int32_t>(number);
      return true;
    }
    if (name == "--timeout") {
      if (!Number(name, inlineValue, 1, 86400, number)) return false;
      o.Timeout = static_cast<std::int32_t>(number);
      return true;
    }
    if (name == "--logon-attempts") {
      if (!Number(name, inlineValue, 1, 65535, number)) return false;
      o.LogonAttempts = static_cast<int>(number);
      return true;
    }
    if (name == "--retry-delay") {
      if (!Number(name, inlineValue, 0, 86400, number)) return false;
      o.RetryDelay = static_cast<int>(number);
      return true;
    }
    if (name == "--proxy") {
      if (!Value(name, inlineValue, o.Proxy)) return false;
      // The proxy's user and password go into commands to the proxy.
      if (engine::HoldsCommandBreak(o.Proxy)) return Fail("option --proxy cannot hold CR, LF or NUL");
      return IsHostAndPort(o.Proxy, true) || Fail("option --proxy takes HOST:PORT[:USER:PASSWORD]");
    }
    if (name == "--proxy-mode") {
      if (!Value(name, inlineValue, text)) return false;
      if (text == "user") {
        o.ProxyMode = engine::pmUSER;
      } else if (text == "userlogin") {
        o.ProxyMode = engine::pmUSERLogin;
      } else {
        return Fail("option --proxy-mode takes user or userlogin, not '" + text + "'");
      }
      return true;
    }
    if (name == "--http-proxy") {
      if (!Value(name, inlineValue, o.HttpProxy)) return false;
      if (engine::HoldsCommandBreak(o.HttpProxy))
        return Fail("option --http-proxy cannot hold CR, LF or NUL");
      // No user or password here: any second colon fails.
      return IsHostAndPort(o.HttpProxy, false) || Fail("option --http-proxy takes HOST:PORT");
    }
    if (name == "--tls" || name == "--no-tls") {
      const engine::TTlsMode mode = name == "--tls" ? engine::tmExplicitRequired : engine::tmPlain;
      if (tlsGiven && o.Tls != mode) return Fail("--tls and --no-tls exclude each other");
      tlsGiven = true;
      // `ignored` only makes flag refuse an inline value; the mode itself is stored in o.Tls.
      bool ignored = false;
      if (!flag(ignored)) return false;
      o.Tls = mode;
      return true;
    }
    if (name == "--ca-file") {
      if (!Value(name, inlineValue, o.CaFile)) return false;
      return !o.CaFile.empty() || Fail("option --ca-file needs a file name");
    }
    if (name == "--trust") {
      if (!Value(name, inlineValue, text)) return false;
      // An empty result from NormalizeFingerprint counts as a text that is no fingerprint and is
      // the failure test below.
      o.Trust = transport::NormalizeFingerprint(text);
      return !o.Trust.empty() ||
             Fail("option --trust takes a certificate's SHA-256 fingerprint, SHA256: and 64 hex digits");
    }
    if (name == "--save-queue") {
      if (!Value(name, inlineValue, o.SaveQueue)) return false;
      return !o.SaveQueue.empty() || Fail("option --save-queue needs a file name");
    }
    // Any other text starting with "-" lands here, including bundled flags such as "-rv" and
    // single-dash forms with "=".
    return Fail("unknown option '" + argument + "'");
  }

  bool Command(const std::string& word) {
    // Help and version are not command words; they come only from -h/--help and -V/--version.
    static const std::map<std::string, TCommand> kCommands = {{"get", TCommand::Get},
                                                              {"put", TCommand::Put},
                                                              {"ls", TCommand::List},
                                                              {"rm", TCommand::Remove},
                                                              {"run", TCommand::Run}};
    const auto found = kCommands.find(word);
    if (found == kCommands.end()) return Fail("unknown command '" + word + "'");
    result.Options.Command = found->second;
    return true;
  }

  void Parse() {
    bool haveCommand = false;
    bool optionsEnded = false;
    // Options and further arguments may come before or after the command word, so "--threads 2 get
    // URL" and "get URL --threads 2" parse alike.
    while (next < args.size()) {
      const std::string argument = args[next++];
      // After "--", every argument is the command word or a further argument, so a path such as
      // "-x" can be passed. A lone "-" is never an option.
      if (!optionsEnded && argument == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
        // A failed option stops the pass at once. Help or version stops it too, so "--help" with
        // no command is not an error.
        if (!Option(argument) || helpOrVersion) return;
      } else if (!haveCommand) {
        if (!Command(argument)) return;
        haveCommand = true;
      } else {
        result.Options.Arguments.push_back(argument);
      }
    }
    // Counts are checked only after all arguments are read, since options may follow the command's
    // arguments.
    if (!haveCommand) {
      Fail("no command given");
      return;
    }
    CheckArguments();
  }

  void CheckArguments() {
    const TCliOptions& o = result.Options;
    const std::size_t n = o.Arguments.size();
    switch (o.Command) {
      case TCommand::Get:
        if (n == 0) Fail("get needs at least one URL");
        break;
      case TCommand::Put:
        if (n < 2) Fail("put needs at least one local path and a remote folder URL");
        break;
      case TCommand::List:
        if (n != 1) Fail("ls needs one URL");
        break;
      case TCommand::Remove:
        // "rm -r URL" passes; "rm URL" without -r fails even with exactly one URL.
        if (n != 1)
          Fail("rm needs one URL");
        else if (!o.Recursive)
          Fail("rm deletes folder trees only: use rm -r URL");
        break;
      case TCommand::Run:
        if (n != 1) Fail("run needs one queue file");
        break;
      default:
        break;
    }
    // -r is refused for ls and run; for get, put and rm it passes.
    if (o.Recursive && (o.Command == TCommand::List || o.Command == TCommand::Run))
      Fail("-r is for get, put and rm");
    if (o.Verbose && o.Quiet) Fail("--verbose and --quiet exclude each other");
  }
};

}  // namespace

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // The remaining TParser fields keep their default member initializers.
  TParser parser{arguments, 0, {}};
  parser.Parse();
  // A Help or Version command comes back with an empty Error, as a usable command line.
  return parser.result;
}

void PrintUsageError(std::FILE* err, const std::string& problem) {
  // Two lines on `err`: the problem after the program name, then kHelpHint.
  std::fprintf(err, "drelmftp-cli: %s\n%s\n", problem.c_str(), kHelpHint);
}

// The ranges and defaults in this text are literal; changing kMinThreads or the other limits
// leaves it as it is.
std::string UsageText() {
  return "Usage:\n"
         "  drelmftp-cli get URL... [-o DIR] [-r]   download files (ftp:// or http://) into DIR (default "
         ".);\n"
         "                                          with -r, a remote folder is saved as DIR/<folder name>,\n"
         "                                          a file as without -r; ftp://host/ (the top) and\n"
         "                                          ftp://host (the log-on folder) save their content in "
         "DIR\n"
         "  drelmftp-cli put PATH... URL            upload files or (with -r) folder trees into the remote\n"
         "                                          folder URL (ftp://host/ is the top)\n"
         "  drelmftp-cli ls URL                     list a remote folder, or a file's own entry: kind, "
         "size,\n"
         "                                          date, name (tab-separated)\n"
         "  drelmftp-cli rm -r URL                  delete a remote folder tree\n"
         "  drelmftp-cli run FILE.lfq               run a saved queue file\n"
         "\n"
         "Options:\n"
         "  --threads N             workers at once, 1 to 16 (default 5)\n"
         "  --attempts N            tries of each transfer, 1 to 50 (default 3)\n"
         "  --active                active data connections (default passive)\n"
         "  --no-resume             always transfer whole files\n"
         "  --ascii | --binary      transfer type (default binary: files arrive byte for byte)\n"
         "  --limit BYTES           speed limit of each worker in bytes per second\n"
         "  --timeout SECONDS       network time-out (default 60)\n"
         "  --proxy HOST:PORT[:USER:PASSWORD]   log on through an FTP proxy (data connections are then "
         "active)\n"
         "  --proxy-mode user|userlogin         how to log on to the proxy (default user)\n"
         "  --http-proxy HOST:PORT  fetch http:// URLs through this proxy\n"
         "  --tls                   require FTP over TLS (default: TLS when the server offers it;\n"
         "                          ftps://host URLs use implicit TLS, port 990)\n"
         "  --no-tls                plain FTP, nothing encrypted (insecure)\n"
         "  --ca-file FILE          verify servers against the authorities in FILE (PEM)\n"
         "  --trust SHA256:FINGERPRINT   trust this server certificate for this run\n"
         "  --logon-attempts N      log-on attempts of a worker before its server's jobs fail (default 3)\n"
         "  --retry-delay SECONDS   pause between log-on attempts (default 5)\n"
         "  --save-queue FILE.lfq   where an interrupted run saves its unfinished jobs (default "
         "interrupted.lfq)\n"
         "  --verbose               show the session log\n"
         "  --quiet                 no progress and no summary\n"
         "  -h, --help              show this help\n"
         "  -V, --version           show the version\n"
         "\n"
         "Exit status: 0 all jobs succeeded, 1 some job failed, 2 usage error, 130 interrupted\n"
         "(Ctrl-C or SIGTERM save the unfinished jobs for 'drelmftp-cli run').\n";
}

}  // namespace drelm::cli

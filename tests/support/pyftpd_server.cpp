#include "tests/support/pyftpd_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <regex>
#include <stdexcept>

namespace drelm::testing {

namespace {

// Passive ports come from a block of this range picked at random per
// server, below the system's ephemeral ports, so that test programs running
// side by side rarely share one (pyftpdlib skips a port in use anyway).
// A range keeps pyftpdlib fast once thousands of closed data connections
// wait in TIME_WAIT.
constexpr int kPassiveFirst = 20000;
// Sixty blocks of 200 ports from 20000: block 0 is 20000-20199 and block 59 is 31800-31999.
constexpr int kPassiveBlock = 200;
constexpr int kPassiveBlocks = 60;  // up to 31999

std::pair<int, int> PickPassiveBlock() {
  std::random_device random;
  // The draw modulo 60 gives a block from 0 to 59, so the result always lies within 20000-31999.
  const int block = static_cast<int>(random() % kPassiveBlocks);
  const int first = kPassiveFirst + block * kPassiveBlock;
  return {first, first + kPassiveBlock - 1};
}

// The port pyftpdlib reports in its start-up line.
std::optional<std::uint16_t> ReportedPort(const std::string& log) {
  // Matches both the plain and the TLS start-up line; the first digit group is the port.
  static const std::regex started(R"(starting FTP(?:\+SSL)? server on 127\.0\.0\.1:(\d+))");
  std::smatch match;
  if (!std::regex_search(log, match, started)) return std::nullopt;
  // A port outside 1-65535 counts as not reported, so the caller keeps polling.
  const int port = std::stoi(match[1].str());
  if (port <= 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// Reads the first reply line of the server; true for a 220 greeting.
std::string ReadGreeting(std::uint16_t port, TMillis timeout) {
  // The time-out bounds the connect, and the same span again bounds the reading loop below.
  TUniqueFd control = ConnectWithin("127.0.0.1", port, timeout, -1);
  std::string received;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  while (received.find('\n') == std::string::npos) {
    // The time left is clamped at zero, so a late loop asks for a zero wait and does not pass a
    // negative one.
    const auto left = std::max(TMillis(0), std::chrono::duration_cast<TMillis>(deadline - Clock::now()));
    const std::string chunk = ReceiveSomeWithin(control.Get(), 4096, left, -1);
    // An empty chunk means the server closed the connection; whatever arrived so far is returned.
    if (chunk.empty()) break;
    received += chunk;
  }
  // Cuts at the first '\n' only, so a CRLF reply keeps its '\r'; a text with no '\n' is returned
  // whole.
  return received.substr(0, received.find('\n'));
}

// pyftpdlib's command line has no TLS: this script sets up its TLS handler
// (explicit, or implicit by securing the connection before the greeting) and
// logs its start-up line as the command line does.
constexpr const char* kTlsServerScript = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer
root, user, password, first, last, cert, mode, required, faults = sys.argv[1:10]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
seen = {'RETR': 0, 'AUTH': 0}
class Handler(TLS_FTPHandler):
    def ftp_RETR(self, file):
        seen['RETR'] += 1
        if 'drop-first-retr' in faults and seen['RETR'] == 1:
            self.respond('421 Service not available, closing control connection.')
            self.close_when_done()
            return
        return super().ftp_RETR(file)
    def ftp_AUTH(self, line):
        seen['AUTH'] += 1
        if 'refuse-later-auth' in faults and seen['AUTH'] > 1:
            self.respond('502 AUTH not available now.')
            return
        return super().ftp_AUTH(line)
Handler.certfile = cert
Handler.authorizer = authorizer
Handler.passive_ports = range(int(first), int(last) + 1)
Handler.tls_control_required = required == '1'
Handler.tls_data_required = required == '1'
if mode == 'implicit':
    class Implicit(Handler):
        def handle(self):
            self.secure_connection(self.ssl_context)
            super().handle()
    Handler = Implicit
config_logging(level=logging.INFO)
FTPServer(('127.0.0.1', 0), Handler).serve_forever()
)";

}  // namespace

bool TPyFtpdServer::TlsAvailable() {
  // The probe runs at most once per process; later calls return the cached result. It first
  // requires the plain pyftpdlib check, then imports OpenSSL and the handlers module.
  static const bool available = [] {
    if (!IsAvailable()) return false;
    try {
      TChildProcess probe({kPython, "-c", "import OpenSSL, pyftpdlib.handlers"}, "/dev/null");
      const std::optional<int> status = probe.WaitExit(TMillis(10000));
      // A probe that has not exited within 10 s yields no status and counts as unavailable, as
      // does one killed by a signal or ending nonzero.
      return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    } catch (const std::exception&) {
      return false;
    }
  }();
  return available;
}

bool TPyFtpdServer::IsAvailable() {
  static const bool available = [] {
    // Checks that the interpreter is executable before spawning it, so a missing python3 gives
    // false without starting a process.
    if (::access(kPython, X_OK) != 0) return false;
    try {
      TChildProcess probe({kPython, "-c", "import pyftpdlib"}, "/dev/null");
      const std::optional<int> status = probe.WaitExit(TMillis(10000));
      return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    } catch (const std::exception&) {
      return false;
    }
  }();
  return available;
}

std::string TPyFtpdServer::UnavailableReason() {
  return std::string("pyftpdlib is not available to ") + kPython +
         " (install the Debian package python3-pyftpdlib, see scripts/deps)";
}

// Creates Root() at once, so a test can fill the shared folder before Start().
TPyFtpdServer::TPyFtpdServer(TPyFtpdOptions options) : options_(std::move(options)) { MakeFolder(Root()); }

TPyFtpdServer::~TPyFtpdServer() { Stop(); }

std::string TPyFtpdServer::Log() const {
  try {
    // Before the first start, or just after Start() removes it, the file is missing; the exception
    // is turned into an empty log.
    return ReadFile(folder_.Path() / "pyftpd.log");
  } catch (const std::exception&) {
    return {};
  }
}

std::string TPyFtpdServer::StartFailure(const std::string& what) {
  // The log is read before Stop() so it goes out with the failure text; Stop() then ensures a
  // failed start leaves no process behind.
  const std::string log = Log();
  Stop();
  return "pyftpdlib did not start: " + what + "\n--- server log ---\n" + log;
}

std::string TPyFtpdServer::Start() {
  // A running process is left alone rather than started a second time.
  if (Pid() > 0) return "pyftpdlib is already running";
  if (!IsAvailable()) return UnavailableReason();
  // Port() reads 0 until this start has reported its own port.
  port_ = 0;
  // A new log for each start, so that an earlier start-up line is not read.
  std::filesystem::remove(folder_.Path() / "pyftpd.log");
  passivePorts_ = PickPassiveBlock();

  const std::string range = std::to_string(passivePorts_.first) + "-" + std::to_string(passivePorts_.second);
  // "-p 0" lets the system choose the port; "-r" gives the passive block, for example
  // "20400-20599".
  std::vector<std::string> argv = {kPython, "-m", "pyftpdlib",     "-i", "127.0.0.1", "-p",
                                   "0",     "-d", Root().string(), "-r", range};
  // The user arguments are added only for a named user; with an empty user the server accepts
  // anonymous log-ons only.
  if (!options_.user.empty()) argv.insert(argv.end(), {"-u", options_.user, "-P", options_.password});
  if (options_.writable) argv.push_back("-w");
  if (!options_.tlsCertificate.empty()) {
    // The TLS branch replaces the whole argv. The script takes its nine arguments by position, in
    // this order. The faults argument is the two flags joined, for example "drop-first-retr
    // refuse-later-auth", or "" when neither flag is set.
    argv = {kPython,
            "-c",
            kTlsServerScript,
            Root().string(),
            options_.user,
            options_.password,
            std::to_string(passivePorts_.first),
            std::to_string(passivePorts_.second),
            options_.tlsCertificate,
            options_.tlsImplicit ? "implicit" : "explicit",
            options_.tlsRequired ? "1" : "0",
            std::string(options_.tlsDropFirstRetr ? "drop-first-retr " : "") +
                (options_.tlsRefuseLaterAuth ? "refuse-later-auth" : "")};
  }
  try {
    process_ = TChildProcess(argv, folder_.Path() / "pyftpd.log");
  } catch (const std::exception& error) {
    return StartFailure(error.what());
  }

  // The system picks the port; the server names it in its log.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + options_.startTimeout;
  for (;;) {
    // The log is checked before the exit status, so a start-up line written just before the
    // process died still counts.
    if (const std::optional<std::uint16_t> port = ReportedPort(Log())) {
      port_ = *port;
      break;
    }
    // A zero wait only asks whether the process has already ended.
    if (const std::optional<int> status = process_.WaitExit(TMillis(0))) {
      return StartFailure("the process ended with " + DescribeWaitStatus(*status));
    }
    if (Clock::now() >= deadline) {
      return StartFailure("no start-up line within " + std::to_string(options_.startTimeout.count()) + " ms");
    }
    // Polls every 10 ms until the deadline.
    PauseUnlessStopped(TMillis(10), -1);
  }

  // An implicit TLS server greets only after a handshake.
  if (options_.tlsImplicit) return {};
  try {
    // The greeting gets whatever remains of startTimeout, but at least 100 ms even when the
    // start-up line came just before the deadline.
    const auto left = std::max(TMillis(100), std::chrono::duration_cast<TMillis>(deadline - Clock::now()));
    const std::string greeting = ReadGreeting(port_, left);
    // starts_with tolerates the '\r' and any text after the code.
    if (!greeting.starts_with("220")) {
      return StartFailure("greeting " + greeting + " instead of 220");
    }
  } catch (const std::exception& error) {
    return StartFailure(std::string("no greeting: ") + error.what());
  }
  return {};
}

void TPyFtpdServer::Stop() { process_.Stop(); }

void TPyFtpdTest::SetUp() {
  // GTEST_SKIP returns from SetUp, so no server is built for a skipped test.
  if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
  server_.emplace(ServerOptions());
  const std::string failure = server_->Start();
  // A fatal assertion in SetUp stops the test body from running against a server that did not
  // start.
  ASSERT_TRUE(failure.empty()) << failure;
}

void TPyFtpdTest::TearDown() {
  // Stops the process explicitly before reset destroys the object and its temporary folder.
  if (server_) server_->Stop();
  server_.reset();
}

}  // namespace drelm::testing

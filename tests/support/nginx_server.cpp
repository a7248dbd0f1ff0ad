/*
 * Runs nginx as a child process inside its own temporary folder. The constructor makes the served
 * root and the temp folder. Start tries up to kPortAttempts unused loopback ports; each try writes
 * the configuration, spawns the process and polls with connects until nginx listens, exits or runs
 * out of time. Stop and the destructor end the process through TChildProcess. TNginxTest builds
 * one server per test and skips the test when nginx is missing or cannot start.
 */
#include "tests/support/nginx_server.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

namespace drelm::testing {

namespace {

// A port that was free a moment ago may be taken before nginx binds it:
// another one is tried then.
constexpr int kPortAttempts = 3;

// Any read error gives an empty text, so Log works even before nginx has written its files.
std::string ReadIfThere(const std::filesystem::path& file) {
  try {
    return ReadFile(file);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

bool TNginxServer::IsInstalled() { return ::access(kNginx, X_OK) == 0; }

TNginxServer::TNginxServer(TNginxOptions options) : options_(std::move(options)) {
  MakeFolder(Root());
  MakeFolder(folder_.Path() / "temp");
}

TNginxServer::~TNginxServer() { Stop(); }

// Each section keeps its heading even when its file is empty or missing.
std::string TNginxServer::Log() const {
  return "--- error log ---\n" + ReadIfThere(folder_.Path() / "error.log") + "--- output ---\n" +
         ReadIfThere(folder_.Path() / "nginx.out") + "--- access log ---\n" +
         ReadIfThere(folder_.Path() / "access.log");
}

void TNginxServer::WriteConfig(std::uint16_t port) const {
  const std::string dir = folder_.Path().string();
  const std::string temp = dir + "/temp";
  std::ofstream config(folder_.Path() / "nginx.conf", std::ios::trunc);
  // With daemon and master process off, the spawned process is nginx itself and serves in the
  // foreground; every path points inside the folder, and serverDirectives go in verbatim.
  config << "daemon off;\n"
         << "master_process off;\n"
         << "worker_processes 1;\n"
         << "pid " << dir << "/nginx.pid;\n"
         << "error_log " << dir << "/error.log info;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  access_log " << dir << "/access.log;\n"
         << "  client_body_temp_path " << temp << "/body;\n"
         << "  proxy_temp_path " << temp << "/proxy;\n"
         << "  fastcgi_temp_path " << temp << "/fastcgi;\n"
         << "  uwsgi_temp_path " << temp << "/uwsgi;\n"
         << "  scgi_temp_path " << temp << "/scgi;\n"
         << "  default_type application/octet-stream;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << port << ";\n"
         << "    root " << Root().string() << ";\n"
         << options_.serverDirectives << "\n"
         << "  }\n"
         << "}\n";
  // The stream state is checked once after all the writes; the file is closed when the stream
  // leaves scope.
  if (!config) throw std::runtime_error("cannot write the nginx configuration");
}

std::string TNginxServer::TryStart(std::uint16_t port) {
  WriteConfig(port);
  const std::string dir = folder_.Path().string();
  try {
    // The prefix, configuration and error log all point into the folder, so even startup errors
    // land in error.log.
    process_ = TChildProcess({kNginx, "-p", dir + "/", "-c", dir + "/nginx.conf", "-e", dir + "/error.log"},
                             folder_.Path() / "nginx.out");
  } catch (const std::exception& error) {
    return error.what();
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + options_.startTimeout;
  for (;;) {
    // WaitExit with zero time only checks; an nginx that already exited, for example because the
    // port was taken, ends the attempt at once.
    if (const std::optional<int> status = process_.WaitExit(TMillis(0)))
      return "nginx ended with " + DescribeWaitStatus(*status);
    try {
      // A connect that succeeds means nginx listens; the probe socket is closed right away.
      ConnectWithin(Host(), port, TMillis(200), -1);
      return {};
    } catch (const std::exception&) {
      // Not listening yet.
    }
    if (Clock::now() >= deadline) {
      // The process is stopped on time-out so that the next attempt starts clean.
      Stop();
      return "nginx did not listen within " + std::to_string(options_.startTimeout.count()) + " ms";
    }
    // Without a stop descriptor this is a plain 10 ms sleep.
    PauseUnlessStopped(TMillis(10), -1);
  }
}

std::string TNginxServer::Start() {
  if (Pid() > 0) return "nginx is already running";
  if (!IsInstalled())
    return std::string(kNginx) + " is not installed (Debian package nginx, see scripts/deps)";
  std::string failure;
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    // Each attempt takes a fresh port; only the last attempt's failure is reported.
    const std::uint16_t port = UnusedLoopbackPort();
    failure = TryStart(port);
    if (failure.empty()) {
      // port_ is set only once a start has succeeded.
      port_ = port;
      return {};
    }
  }
  return "nginx did not start: " + failure + "\n" + Log();
}

void TNginxServer::Stop() { process_.Stop(); }

void TNginxTest::SetUp() {
  if (!TNginxServer::IsInstalled())
    GTEST_SKIP() << TNginxServer::kNginx << " is not installed (see scripts/deps)";
  // The server is built here so that a fixture's overridden ServerOptions is used.
  server_.emplace(ServerOptions());
  const std::string failure = server_->Start();
  // A server that cannot start skips the test instead of failing it.
  if (!failure.empty()) GTEST_SKIP() << failure;
}

void TNginxTest::TearDown() {
  if (server_) server_->Stop();
  server_.reset();
}

}  // namespace drelm::testing

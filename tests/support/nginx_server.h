#pragma once
// A real HTTP server for the tests: nginx (Debian package nginx) started as
// a separate process on 127.0.0.1 and a free port, with a temporary prefix
// folder of its own holding its configuration, the served files, its log,
// pid and temporary files, so that it needs no root rights and touches
// nothing outside. One process (no master and workers), stopped by its PID
// (SIGTERM, then SIGKILL) in Stop() and in the destructor. Start it from the
// thread that outlives it (the test's thread): it is killed when that
// thread ends.
//
//   class MyTest : public TNginxTest {};
//   TEST_F(MyTest, Fetches) {
//     WriteFile(Server().Root() / "files/a.bin", "...");
//     ... fetch http://127.0.0.1:Server().Port()/files/a.bin ...
//   }
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {

struct TNginxOptions {
  // Directives placed inside the server block, after "listen" and "root".
  // "$server_port" names the server's own port.
  std::string serverDirectives;
  // How long the server may take to start listening.
  TMillis startTimeout{10000};
};

class TNginxServer {
 public:
  static constexpr const char* kNginx = "/usr/sbin/nginx";

  // Whether the program is installed.
  static bool IsInstalled();

  explicit TNginxServer(TNginxOptions options = {});
  ~TNginxServer();
  TNginxServer(const TNginxServer&) = delete;
  TNginxServer& operator=(const TNginxServer&) = delete;

  // Starts the server and waits (bounded) until it accepts connections.
  // Returns an empty text, or what went wrong followed by the server's log.
  std::string Start();
  // Ends the process and waits for it. Safe to call again.
  void Stop();

  std::string Host() const { return "127.0.0.1"; }
  std::uint16_t Port() const { return port_; }
  pid_t Pid() const { return process_.Pid(); }
  // The folder the server shares as "/". Made with the object, removed with it.
  std::filesystem::path Root() const { return folder_.Path() / "root"; }
  // The error log and the access log.
  std::string Log() const;

 private:
  std::string TryStart(std::uint16_t port);
  void WriteConfig(std::uint16_t port) const;

  TNginxOptions options_;
  TTempFolder folder_{"drelm-nginx"};
  TChildProcess process_;
  std::uint16_t port_ = 0;
};

// A fixture that runs one nginx per test and skips the test when nginx is
// not installed or cannot start. Override ServerOptions() for directives.
class TNginxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual TNginxOptions ServerOptions() const { return {}; }
  TNginxServer& Server() { return *server_; }

 private:
  std::optional<TNginxServer> server_;
};

}  // namespace drelm::testing

#pragma once
// A real FTP server for the tests: pyftpdlib (Debian package
// python3-pyftpdlib) started as a separate process on 127.0.0.1, on a port
// the system picked, over a temporary folder of its own, with one user and
// a passive port range. Stopped by its PID (SIGTERM, then SIGKILL) in Stop()
// and in the destructor. Start it from the thread that outlives it (the
// test's thread): the server is killed when that thread ends.
//
//   class MyTest : public TPyFtpdTest {};
//   TEST_F(MyTest, Lists) {
//     MakeNumberedFiles(Server().Root() / "many", 10000);
//     ... connect to 127.0.0.1:Server().Port() as Server().User() ...
//   }
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/child_process.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {

struct TPyFtpdOptions {
  // Empty: anonymous log-ons only ("anonymous" with any password).
  std::string user = "tester";
  std::string password = "Secret-pw1";
  bool writable = true;
  // FTP over TLS (pyftpdlib's TLS handler, Debian package python3-openssl):
  // a PEM file with the key and the certificate; empty for plain FTP.
  std::string tlsCertificate{};
  // TLS from the first byte instead of after AUTH TLS.
  bool tlsImplicit = false;
  // The server refuses log-ons and data connections without TLS.
  bool tlsRequired = false;
  // Faults of the TLS server, counted over all its connections: the first
  // RETR is answered with 421 and the control connection closed; every
  // AUTH after the first is refused with 502.
  bool tlsDropFirstRetr = false;
  bool tlsRefuseLaterAuth = false;
  // How long the server may take to start and greet.
  TMillis startTimeout{10000};
};

class TPyFtpdServer {
 public:
  static constexpr const char* kPython = "/usr/bin/python3";

  // Whether /usr/bin/python3 can load pyftpdlib (asked once per process).
  static bool IsAvailable();
  // Whether pyftpdlib's TLS handler can be loaded too.
  static bool TlsAvailable();
  // Why the tests that need the server are skipped.
  static std::string UnavailableReason();

  explicit TPyFtpdServer(TPyFtpdOptions options = {});
  ~TPyFtpdServer();
  TPyFtpdServer(const TPyFtpdServer&) = delete;
  TPyFtpdServer& operator=(const TPyFtpdServer&) = delete;

  // Starts the server and waits (bounded) until it greets with 220. Returns
  // an empty text, or what went wrong followed by the server's log.
  std::string Start();
  // Ends the process and waits for it. Safe to call again.
  void Stop();

  std::string Host() const { return "127.0.0.1"; }
  std::uint16_t Port() const { return port_; }
  const std::string& User() const { return options_.user; }
  const std::string& Password() const { return options_.password; }
  // The process id while it runs, -1 once stopped.
  pid_t Pid() const { return process_.Pid(); }
  // The folder the server shares; the user logs on into its top. Made with
  // the object, kept across Stop() and Start(), removed with the object.
  std::filesystem::path Root() const { return folder_.Path() / "root"; }
  std::pair<int, int> PassivePorts() const { return passivePorts_; }
  // What the server has written so far.
  std::string Log() const;

 private:
  std::string StartFailure(const std::string& what);

  TPyFtpdOptions options_;
  TTempFolder folder_{"drelm-pyftpd"};
  TChildProcess process_;
  std::uint16_t port_ = 0;
  std::pair<int, int> passivePorts_{0, 0};
};

// A fixture that runs one pyftpdlib server per test: skips the test when
// pyftpdlib is missing and fails it when the server does not start.
// Override ServerOptions() for another user or read-only access.
class TPyFtpdTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual TPyFtpdOptions ServerOptions() const { return {}; }
  TPyFtpdServer& Server() { return *server_; }

 private:
  std::optional<TPyFtpdServer> server_;
};

}  // namespace drelm::testing

#pragma once
// vsftpd (Debian package vsftpd) as a TLS-only FTP server for the tests, on
// 127.0.0.1 and a free port, with a certificate made by the test. It demands
// TLS for log-ons and data connections and, like many servers, that data
// connections resume the control connection's TLS session
// (require_ssl_reuse). Anonymous log-ons only (any password), over a folder
// of its own with a writable "up" folder. vsftpd runs only as root: the
// tests skip without it. Stopped by its PID in Stop() and the destructor.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {

class TVsftpdServer {
 public:
  static constexpr const char* kProgram = "/usr/sbin/vsftpd";
  // Whether the program is installed and the tests run as root; otherwise
  // why not, for the skip message.
  static bool IsAvailable();
  static std::string UnavailableReason();

  // `certFile` and `keyFile`: PEM; `implicit`: TLS from the first byte.
  TVsftpdServer(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, bool implicit);
  ~TVsftpdServer();
  TVsftpdServer(const TVsftpdServer&) = delete;
  TVsftpdServer& operator=(const TVsftpdServer&) = delete;

  // Starts it and waits (bounded) until it takes connections. Empty, or what
  // went wrong with the server's log.
  std::string Start();
  void Stop();

  std::uint16_t Port() const { return port_; }
  // The shared folder; "up" in it takes uploads.
  std::filesystem::path Root() const { return folder_.Path() / "root"; }
  std::string Log() const;

 private:
  TTempFolder folder_{"drelm-vsftpd"};
  std::filesystem::path certFile_;
  std::filesystem::path keyFile_;
  bool implicit_;
  TChildProcess process_;
  std::uint16_t port_ = 0;
};

}  // namespace drelm::testing

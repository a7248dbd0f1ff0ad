/*
 * Runs vsftpd for the tests. The constructor lays out a read-only root with an "up" folder handed
 * to the ftp user. Start writes a config into the temp folder, launches the program with its
 * output in vsftpd.out, and polls the port until it takes a connection, the process ends, or 10 s
 * pass. Start reports these outcomes as text with both logs appended. Stop and the destructor end
 * the process, and the destructor then sets the root back to 0755.
 */
#include "tests/support/vsftpd_server.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/loopback_socket.h"

namespace drelm::testing {

// Both conditions must hold: the program file is executable for this process and the effective
// user ID is 0.
bool TVsftpdServer::IsAvailable() { return ::access(kProgram, X_OK) == 0 && ::geteuid() == 0; }

std::string TVsftpdServer::UnavailableReason() {
  // Checked in the same order as IsAvailable, so a missing program is reported ahead of the root
  // requirement.
  if (::access(kProgram, X_OK) != 0)
    return "vsftpd is not installed (Debian package vsftpd, see scripts/deps)";
  return "vsftpd runs only as root";
}

TVsftpdServer::TVsftpdServer(const std::filesystem::path& certFile, const std::filesystem::path& keyFile,
                             bool implicit)
    : certFile_(certFile), keyFile_(keyFile), implicit_(implicit) {
  // vsftpd refuses a writable top folder for anonymous users.
  MakeFolder(Root() / "up");
  // Lies beside the root, not in it; the config names it as secure_chroot_dir.
  MakeFolder(folder_.Path() / "empty");
  ::chmod(Root().c_str(), 0555);
  // With no ftp user on the system, "up" keeps the ownership it was created with and no change is
  // tried.
  if (const passwd* ftp = ::getpwnam("ftp")) {
    if (::chown((Root() / "up").c_str(), ftp->pw_uid, ftp->pw_gid) != 0) {
      // Uploads then fail, which the tests show.
    }
  }
}

TVsftpdServer::~TVsftpdServer() {
  Stop();
  ::chmod(Root().c_str(), 0755);
}

std::string TVsftpdServer::Log() const {
  std::string log;
  // Joins the program's captured output and its own log file; a file that is missing or cannot be
  // read adds nothing.
  for (const char* name : {"vsftpd.out", "vsftpd.log"}) {
    try {
      log += ReadFile(folder_.Path() / name);
    } catch (const std::exception&) {
    }
  }
  return log;
}

std::string TVsftpdServer::Start() {
  if (!IsAvailable()) return UnavailableReason();
  port_ = UnusedLoopbackPort();
  // Below the system's ephemeral ports and the pyftpdlib fixture's range.
  const int passive = 10000 + static_cast<int>(port_ % 100) * 100;
  const std::filesystem::path config = folder_.Path() / "vsftpd.conf";
  // background=NO keeps vsftpd in the foreground so it stays the child process; implicit_ssl is
  // written only when the constructor asked for it.
  WriteFile(config,
            "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" + std::to_string(port_) +
                "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
                "anon_upload_enable=YES\nanon_root=" +
                Root().string() +
                "\nno_anon_password=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\n"
                "force_anon_data_ssl=YES\nssl_enable=YES\nrequire_ssl_reuse=YES\n" +
                (implicit_ ? "implicit_ssl=YES\n" : "") + "rsa_cert_file=" + certFile_.string() +
                "\nrsa_private_key_file=" + keyFile_.string() +
                "\nsecure_chroot_dir=" + (folder_.Path() / "empty").string() +
                "\npasv_enable=YES\npasv_min_port=" + std::to_string(passive) + "\npasv_max_port=" +
                std::to_string(passive + 99) + "\nseccomp_sandbox=NO\nxferlog_enable=NO\nvsftpd_log_file=" +
                (folder_.Path() / "vsftpd.log").string() + "\ndual_log_enable=YES\nlog_ftp_protocol=YES\n");
  try {
    // Move-assigns a fresh child whose output goes to vsftpd.out, the first file Log reads.
    process_ = TChildProcess({kProgram, config.string()}, folder_.Path() / "vsftpd.out");
  } catch (const std::exception& error) {
    return std::string("vsftpd did not start: ") + error.what();
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + TMillis(10000);
  for (;;) {
    try {
      // Each probe waits at most 200 ms. A refusal or timeout throws and is ignored, and a probe
      // that connects is closed as it leaves scope.
      TUniqueFd probe = ConnectWithin("127.0.0.1", port_, TMillis(200), -1);
      if (probe.Get() >= 0) return {};
    } catch (const std::exception&) {
    }
    // A zero wait only asks whether the process has already ended, so a crash is reported with its
    // status at once instead of after the deadline.
    if (const std::optional<int> status = process_.WaitExit(TMillis(0)))
      return "vsftpd ended with " + DescribeWaitStatus(*status) + "\n" + Log();
    if (Clock::now() >= deadline) return "vsftpd took no connection within 10 s\n" + Log();
    // Waits 20 ms between attempts so the loop does not spin.
    PauseUnlessStopped(TMillis(20), -1);
  }
}

void TVsftpdServer::Stop() { process_.Stop(); }

}  // namespace drelm::testing

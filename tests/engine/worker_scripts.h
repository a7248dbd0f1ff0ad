#pragma once
// Script pieces the worker tests share.
#include <string>
#include <utility>

#include "tests/support/ftp_script.h"

namespace drelm::testing {

// USER, PASS and the log-on's probes (the binary type, the restart probe,
// SYST) after the greeting; the folder step that ends a log-on follows.
inline TFtpScript LogOnAndProbes(TFtpScript script, const std::string& user) {
  return script.On("USER " + user, "331 Password please")
      .On("PASS guest@example.com", "230 Logged on")
      .On("TYPE I", "200 Type set to I")
      .On("REST 1", "350 Restarting at 1")
      .On("REST 0", "350 Restarting at 0")
      .On("SYST", "215 UNIX Type: L8");
}

// A log-on that ends with PWD.
inline TFtpScript LogOnAfterGreeting(
    TFtpScript script, const std::string& user = "anonymous",
    const std::string& pwdReply = "257 \"/home/ftp\" is the current directory") {
  return LogOnAndProbes(std::move(script), user).On("PWD", pwdReply);
}

// The log-on of a retry's new connection after the greeting: back into the
// folder the worker was in, in the probes' write (no PWD: the folder is known).
inline TFtpScript RelogOnAfterGreeting(TFtpScript script, const std::string& user = "anonymous",
                                       const std::string& folder = "/home/ftp/") {
  return LogOnAndProbes(std::move(script), user).On("CWD " + folder, "250 Okay");
}

inline TFtpScript RelogOn(const std::string& folder = "/home/ftp/") {
  return RelogOnAfterGreeting(TFtpScript().Reply("220 Ready"), "anonymous", folder);
}

inline TFtpScript StandardLogOn(const std::string& pwdReply = "257 \"/home/ftp\" is the current directory") {
  return LogOnAfterGreeting(TFtpScript().Reply("220 Ready"), "anonymous", pwdReply);
}

}  // namespace drelm::testing

#include "tests/support/test_certificate.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {

namespace {
constexpr const char* kOpenSsl = "/usr/bin/openssl";
}

bool OpenSslToolAvailable() { return ::access(kOpenSsl, X_OK) == 0; }

TTestCertificate MakeTestCertificate(const std::filesystem::path& folder, const std::string& stem,
                                     const std::string& commonName, bool withAddress) {
  TTestCertificate made{folder / (stem + ".crt"), folder / (stem + ".key"), folder / (stem + ".pem")};
  std::string names = "subjectAltName=DNS:" + commonName;
  if (withAddress) names += ",IP:127.0.0.1";
  const std::filesystem::path log = folder / (stem + ".log");
  TChildProcess tool({kOpenSsl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-days", "1", "-subj", "/CN=" + commonName + "/O=DrelmFTP tests", "-addext",
                      names, "-keyout", made.KeyFile.string(), "-out", made.CertFile.string()},
                     log);
  const std::optional<int> status = tool.WaitExit(TMillis(20000));
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    throw std::runtime_error("openssl req failed: " + ReadFile(log));
  WriteFile(made.BothFile, ReadFile(made.KeyFile) + ReadFile(made.CertFile));
  return made;
}

}  // namespace drelm::testing

/*
 * Runs /usr/bin/openssl as a child process to make a self-signed test certificate and to read its
 * SHA-256 fingerprint. Any tool failure becomes a std::runtime_error carrying the tool's output.
 * Each call waits up to 20 seconds for the tool.
 */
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
  // Makes an EC P-256 key, unencrypted (-nodes), valid for one day; on failure the error message
  // reads back the log file.
  TChildProcess tool({kOpenSsl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-days", "1", "-subj", "/CN=" + commonName + "/O=DrelmFTP tests", "-addext",
                      names, "-keyout", made.KeyFile.string(), "-out", made.CertFile.string()},
                     log);
  const std::optional<int> status = tool.WaitExit(TMillis(20000));
  // A time-out gives no status and counts as a failure, like a signal or a non-zero exit.
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    throw std::runtime_error("openssl req failed: " + ReadFile(log));
  // The key comes first, then the certificate.
  WriteFile(made.BothFile, ReadFile(made.KeyFile) + ReadFile(made.CertFile));
  return made;
}

std::string TestCertificateFingerprint(const TTestCertificate& certificate) {
  const std::filesystem::path out = certificate.CertFile.string() + ".sha256";
  TChildProcess tool(
      {kOpenSsl, "x509", "-noout", "-fingerprint", "-sha256", "-in", certificate.CertFile.string()}, out);
  const std::optional<int> status = tool.WaitExit(TMillis(20000));
  const std::string text = ReadFile(out);
  // "sha256 Fingerprint=AB:CD:..." (the prefix's case differs between versions).
  const std::size_t equals = text.find('=');
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || equals == std::string::npos)
    throw std::runtime_error("openssl x509 failed: " + text);
  // Everything after the first '=', with trailing line ends removed: the colon-separated hex
  // pairs.
  std::string pairs = text.substr(equals + 1);
  while (!pairs.empty() && (pairs.back() == '\n' || pairs.back() == '\r')) pairs.pop_back();
  return "SHA256:" + pairs;
}

}  // namespace drelm::testing

// drelmftp-cli against a TLS-only server (pyftpdlib's TLS handler) with a
// certificate made by the test: the refusal names the fingerprint and the
// options, --trust and --ca-file let the same command through, ftps:// uses
// implicit TLS, --no-tls stays plain, --verbose shows the encryption, and a
// certificate kept in the trust store that has changed is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <regex>

#include "client/tls_trust_store.h"
#include "tests/cli/cli_process.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"

using namespace drelm::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class CliTls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TPyFtpdServer::TlsAvailable())
      GTEST_SKIP() << "pyftpdlib's TLS handler is not available (python3-pyftpdlib, python3-openssl)";
    if (!OpenSslToolAvailable()) GTEST_SKIP() << "the openssl program is not installed";
    certificate_ = MakeTestCertificate(work_.Path(), "server", "localhost");
    MakeFolder(work_ / "run");
    MakeFolder(work_ / "home");
    // The trust store of the test's own.
    const char* before = std::getenv("DRELMFTP_HOME");
    savedHome_ = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("DRELMFTP_HOME", (work_ / "home").c_str(), 1);
  }
  void TearDown() override {
    if (server_) server_->Stop();
    if (savedHome_)
      setenv("DRELMFTP_HOME", savedHome_->c_str(), 1);
    else
      unsetenv("DRELMFTP_HOME");
  }
  void StartServer(bool implicit, const TTestCertificate& certificate) {
    if (server_) server_->Stop();
    TPyFtpdOptions options;
    options.tlsCertificate = certificate.BothFile.string();
    options.tlsImplicit = implicit;
    options.tlsRequired = true;
    server_.emplace(options);
    const std::string failure = server_->Start();
    ASSERT_TRUE(failure.empty()) << failure;
    WriteFile(server_->Root() / "pub" / "data.bin", std::string(100000, 'd'));
  }
  std::string Url(const std::string& scheme, const std::string& host, const std::string& path) const {
    return scheme + "://" + server_->User() + ":" + server_->Password() + "@" + host + ":" +
           std::to_string(server_->Port()) + path;
  }
  static std::string FingerprintIn(const std::string& text) {
    static const std::regex fingerprint("--trust (SHA256:[0-9A-F:]{95})");
    std::smatch match;
    return std::regex_search(text, match, fingerprint) ? match[1].str() : std::string();
  }

  TTempFolder work_{"drelm-cli-tls"};
  TTestCertificate certificate_;
  std::optional<TPyFtpdServer> server_;
  std::optional<std::string> savedHome_;
};

}  // namespace

TEST_F(CliTls, AnUnverifiedCertificateIsRefusedUntilTrustedOnceOrByItsAuthority) {
  StartServer(false, certificate_);
  const TCliResult refused = RunCli({"ls", "--tls", Url("ftp", "127.0.0.1", "/pub")}, work_ / "run");
  EXPECT_NE(refused.Status, 0);
  EXPECT_THAT(refused.Err, HasSubstr("cannot be verified"));
  EXPECT_THAT(refused.Err, HasSubstr("subject:"));
  EXPECT_THAT(refused.Err, HasSubstr("--ca-file"));
  const std::string fingerprint = FingerprintIn(refused.Err);
  ASSERT_FALSE(fingerprint.empty()) << refused.Err;

  const TCliResult trusted =
      RunCli({"ls", "--verbose", "--trust", fingerprint, Url("ftp", "127.0.0.1", "/pub")}, work_ / "run");
  ASSERT_EQ(trusted.Status, 0) << trusted.All();
  EXPECT_THAT(trusted.Out, HasSubstr("data.bin"));
  EXPECT_THAT(trusted.All(), HasSubstr("> AUTH TLS"));
  EXPECT_THAT(trusted.All(), HasSubstr("< TLS connection: TLSv1.3, cipher "));

  const TCliResult verified =
      RunCli({"get", "--tls", "--ca-file", certificate_.CertFile.string(),
              Url("ftp", "localhost", "/pub/data.bin"), "-o", (work_ / "down").string()},
             work_ / "run");
  ASSERT_EQ(verified.Status, 0) << verified.All();
  EXPECT_EQ(ReadFile(work_ / "down" / "data.bin"), std::string(100000, 'd'));
}

TEST_F(CliTls, FtpsUrlsUseImplicitTlsAndNoTlsStaysPlain) {
  StartServer(true, certificate_);
  const TCliResult refused = RunCli({"ls", Url("ftps", "127.0.0.1", "/pub")}, work_ / "run");
  const std::string fingerprint = FingerprintIn(refused.Err);
  ASSERT_FALSE(fingerprint.empty()) << refused.All();
  const TCliResult listed =
      RunCli({"ls", "--verbose", "--trust", fingerprint, Url("ftps", "127.0.0.1", "/pub")}, work_ / "run");
  ASSERT_EQ(listed.Status, 0) << listed.All();
  EXPECT_THAT(listed.Out, HasSubstr("data.bin"));
  EXPECT_THAT(listed.All(), Not(HasSubstr("AUTH TLS")));

  // Plain FTP to a server that speaks only TLS: its refusal of the log-on
  // says so, and no further attempt is made.
  StartServer(false, certificate_);
  const TCliResult plain =
      RunCli({"ls", "--no-tls", "--verbose", Url("ftp", "127.0.0.1", "/pub")}, work_ / "run");
  EXPECT_NE(plain.Status, 0);
  EXPECT_THAT(plain.All(), Not(HasSubstr("AUTH TLS")));
  EXPECT_THAT(plain.Err, HasSubstr("the server accepts only FTP over TLS (550 SSL/TLS required"));
  const std::string all = plain.All();
  std::size_t users = 0;
  for (std::size_t at = all.find("> USER "); at != std::string::npos; at = all.find("> USER ", at + 1))
    ++users;
  EXPECT_EQ(users, 1u);
}

TEST_F(CliTls, AChangedCertificateOfAKeptHostIsRefusedWithAWarning) {
  StartServer(false, certificate_);
  // The store keeps another certificate for this host and port.
  drelm::client::TTlsTrustStore store;
  const TCliResult first = RunCli({"ls", "--tls", Url("ftp", "127.0.0.1", "/pub")}, work_ / "run");
  const std::string served = FingerprintIn(first.Err);
  ASSERT_FALSE(served.empty()) << first.All();
  std::string kept = served;
  kept.back() = kept.back() == '0' ? '1' : '0';
  ASSERT_TRUE(store.Trust("127.0.0.1", server_->Port(), kept));
  ASSERT_TRUE(store.Save(drelm::client::TrustStoreFile()));

  const TCliResult changed = RunCli({"ls", "--tls", Url("ftp", "127.0.0.1", "/pub")}, work_ / "run");
  EXPECT_NE(changed.Status, 0);
  EXPECT_THAT(changed.Err, HasSubstr("WARNING: the certificate of 127.0.0.1:"));
  EXPECT_THAT(changed.Err, HasSubstr("has changed since it was trusted"));
  EXPECT_THAT(changed.Err, HasSubstr(served));
  // Even a CA file that vouches for the new one does not hide the change.
  const TCliResult stillChanged = RunCli(
      {"ls", "--ca-file", certificate_.CertFile.string(), Url("ftp", "127.0.0.1", "/pub")}, work_ / "run");
  EXPECT_NE(stillChanged.Status, 0);
  EXPECT_THAT(stillChanged.Err, HasSubstr("has changed"));
}

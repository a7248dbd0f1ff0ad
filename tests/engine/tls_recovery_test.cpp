// A TLS session that a server ends in the middle of a download (421 and the
// control connection closed, by pyftpdlib's TLS handler on a loopback port)
// is logged on again with TLS before anything else is sent: AUTH TLS (or
// the implicit handshake) comes before USER on the new connection, PBSZ and
// PROT follow, and the download ends byte for byte. A server that refuses
// AUTH TLS on the new connection fails the job; the account is never sent
// in clear text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/tls_texts.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"

using namespace drelm::engine;
using namespace drelm::testing;
using ::testing::Contains;
using ::testing::StartsWith;

namespace {

class TlsRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TPyFtpdServer::TlsAvailable()) GTEST_SKIP() << "pyftpdlib's TLS handler is not available";
    if (!OpenSslToolAvailable()) GTEST_SKIP() << "the openssl program is not installed";
    certificate_ = MakeTestCertificate(folder_.Path(), "server", "localhost");
  }
  void TearDown() override {
    if (server_) server_->Stop();
  }
  TPyFtpdServer& StartServer(bool implicit, bool required, bool refuseLaterAuth) {
    TPyFtpdOptions options;
    options.tlsCertificate = certificate_.BothFile.string();
    options.tlsImplicit = implicit;
    options.tlsRequired = required;
    options.tlsDropFirstRetr = true;
    options.tlsRefuseLaterAuth = refuseLaterAuth;
    server_.emplace(options);
    const std::string failure = server_->Start();
    EXPECT_TRUE(failure.empty()) << failure;
    return *server_;
  }
  // A verified session (the test's certificate as the authority) that
  // downloads the file once, with two retries after transient failures.
  std::unique_ptr<TWorkerHarness> Download(TTlsMode mode, const std::string& whole, TFTPJob& job) {
    WriteFile(server_->Root() / "down" / "file.bin", whole);
    MakeFolder(folder_.Path() / "local");
    auto h = std::make_unique<TWorkerHarness>("localhost", server_->Port());
    h->Info.Username = server_->User();
    h->Info.Password = server_->Password();
    h->Info.Tls = mode;
    h->Info.TlsCaFile = certificate_.CertFile.string();
    h->Timings.TransientPauseMs = 1;
    h->BeforeStart = [](TDrelm& worker) { worker.EditSettings().TransientRetries = 2; };
    h->GiveOnNeedJob(MakeTransferJob(job, jkDownload, folder_.Path() / "local", "/down/", "file.bin",
                                     static_cast<std::int64_t>(whole.size())));
    h->Start();
    EXPECT_TRUE(h->RunUntil([&] { return h->Count(ncDownloadDone) + h->Count(ncDownloadFailed) > 0; }, 30000))
        << server_->Log();
    return h;
  }

  TTempFolder folder_{"drelm-tls-recovery"};
  TTestCertificate certificate_;
  std::optional<TPyFtpdServer> server_;
};

// Every USER comes after TLS started on its own connection: after an AUTH
// TLS sent since the USER before it (explicit), or with none at all (implicit).
bool EveryLogOnAfterTls(const std::vector<std::string>& sent, bool implicit) {
  bool tlsSinceLastUser = implicit;
  for (const std::string& command : sent) {
    if (command == "AUTH TLS") tlsSinceLastUser = true;
    if (command.starts_with("USER ")) {
      if (!tlsSinceLastUser) return false;
      tlsSinceLastUser = implicit;
    }
  }
  return true;
}

}  // namespace

TEST_F(TlsRecovery, ADroppedDownloadLogsOnAgainWithTlsAndEndsByteForByte) {
  const struct {
    const char* name;
    TTlsMode mode;
  } cases[] = {
      {"required", tmExplicitRequired}, {"if offered", tmExplicitIfOffered}, {"implicit", tmImplicit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool implicit = c.mode == tmImplicit;
    StartServer(implicit, /*required=*/true, /*refuseLaterAuth=*/false);
    const std::string whole = PatternBytes((1u << 20) + 17, 3);
    TFTPJob job;
    const auto h = Download(c.mode, whole, job);
    EXPECT_EQ(h->Count(ncDownloadFailed), 0) << h->Worker().Report().ErrorMessage;
    EXPECT_EQ(ReadFile(folder_.Path() / "local" / "file.bin"), whole);
    const std::vector<std::string> sent = h->SentCommands();
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.starts_with("USER "); }),
        2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "AUTH TLS"), implicit ? 0 : 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PBSZ 0"), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PROT P"), 2);
    EXPECT_TRUE(EveryLogOnAfterTls(sent, implicit));
    const auto responses = h->Responses();
    EXPECT_EQ(std::count_if(responses.begin(), responses.end(),
                            [](const std::string& r) { return r.starts_with("TLS connection: "); }),
              2);
    server_->Stop();
    server_.reset();
    std::filesystem::remove_all(folder_.Path() / "local");
  }
}

TEST_F(TlsRecovery, AServerThatRefusesTlsOnTheNewConnectionFailsTheJobWithoutALogOnInClear) {
  // The server would take a plain log-on: only the worker keeps it from one.
  StartServer(false, /*required=*/false, /*refuseLaterAuth=*/true);
  const std::string whole = PatternBytes(200000, 5);
  TFTPJob job;
  const auto h = Download(tmExplicitIfOffered, whole, job);
  EXPECT_EQ(h->Count(ncDownloadDone), 0);
  EXPECT_EQ(h->Count(ncDownloadFailed), 1);
  EXPECT_EQ(h->Worker().Report().ErrorMessage, kTlsNotOfferedText);
  const std::vector<std::string> sent = h->SentCommands();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "AUTH TLS"), 2);
  EXPECT_EQ(
      std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.starts_with("USER "); }),
      1);
  EXPECT_TRUE(EveryLogOnAfterTls(sent, false));
}

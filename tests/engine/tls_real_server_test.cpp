// FTP over TLS against pyftpdlib's TLS handler on a loopback port, with a
// certificate made by the test: explicit and implicit TLS, passive and
// active, listings, downloads, uploads and a resume byte for byte; a
// certificate trusted once; and the refusals: TLS required but not offered,
// a certificate for another name, a changed certificate of a trusted host,
// a server that does not speak TLS, a cancel while the handshake waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/tls_texts.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/worker_harness.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"
#include "tests/support/vsftpd_server.h"
#include "tests/transport/loopback.h"

using namespace drelm::engine;
using namespace drelm::testing;
namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Each test gets a temporary folder with a self-signed certificate for "localhost", and at most
// one pyftpdlib server, held in an optional so that it can be replaced by one with other options.
class TlsRealServer : public ::testing::Test {
 protected:
  // The certificate is made only after both checks pass, because making it needs the openssl
  // program.
  void SetUp() override {
    if (!TPyFtpdServer::TlsAvailable())
      GTEST_SKIP() << "pyftpdlib's TLS handler is not available (Debian packages python3-pyftpdlib and "
                      "python3-openssl, see scripts/deps)";
    if (!OpenSslToolAvailable())
      GTEST_SKIP() << "the openssl program is not installed (Debian package openssl)";
    certificate_ = MakeTestCertificate(folder_.Path(), "server", "localhost");
  }
  // server_ stays empty when SetUp skipped the test.
  void TearDown() override {
    if (server_) server_->Stop();
  }
  // Starts a server; `tlsCertificate` empty for a plain one.
  TPyFtpdServer& StartServer(const std::string& tlsCertificate, bool implicit = false) {
    TPyFtpdOptions options;
    options.tlsCertificate = tlsCertificate;
    options.tlsImplicit = implicit;
    // The server refuses anything without TLS: what is not protected fails.
    options.tlsRequired = !tlsCertificate.empty();
    server_.emplace(options);
    // Start returns an empty string on success and a description of the failure otherwise. EXPECT
    // is used because ASSERT cannot be used in a function that returns a value.
    const std::string failure = server_->Start();
    EXPECT_TRUE(failure.empty()) << failure;
    return *server_;
  }
  // Needs a started server, since server_ is dereferenced for its port, user and password.
  std::unique_ptr<TWorkerHarness> Harness(TTlsMode mode, bool passive,
                                          const std::string& host = "127.0.0.1") {
    auto h = std::make_unique<TWorkerHarness>(host, server_->Port());
    h->Info.Username = server_->User();
    h->Info.Password = server_->Password();
    h->Info.Tls = mode;
    UseDataMode(*h, passive);
    return h;
  }
  // Logs on without any trust and returns the fingerprint the refusal shows.
  std::string FingerprintOfRefusal(TTlsMode mode) {
    auto h = Harness(mode, true);
    // Allowing 3 attempts shows that the single connection counted below is a choice not to retry,
    // not a lack of retries.
    h->Info.ConRetries = 3;
    TDrelm& worker = h->Start();
    EXPECT_TRUE(h->RunUntilEnded(15000));
    EXPECT_EQ(worker.Report().CertificateProblem, TCertificateProblem::Unverified);
    EXPECT_THAT(worker.Report().ErrorMessage, HasSubstr("self-signed"));
    // No second attempt: it would meet the same certificate.
    EXPECT_EQ(h->Count(ncConnecting), 1);
    const std::string fingerprint = worker.Report().PeerCertificate.Fingerprint;
    EXPECT_THAT(worker.Report().ErrorMessage, HasSubstr(fingerprint));
    EXPECT_THAT(worker.Report().PeerCertificate.Subject, HasSubstr("CN=localhost"));
    return fingerprint;
  }

  TTempFolder folder_{"drelm-tls-engine"};
  TTestCertificate certificate_;
  std::optional<TPyFtpdServer> server_;
};

::testing::AssertionResult SameBytes(const std::string& expected, const fs::path& file) {
  // Reports only the sizes on a mismatch, since the contents run to megabytes.
  const std::string actual = ReadFile(file);
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << file << " holds " << actual.size() << " bytes, expected " << expected.size();
}

}  // namespace

TEST_F(TlsRealServer, ExplicitAndImplicitSessionsListDownloadAndUploadInBothDataModes) {
  // The sizes are just over 3 MiB and 2 MiB with odd remainders, so each transfer spans many
  // buffers and ends in a partial one.
  const std::string down = PatternBytes((3u << 20) + 11, 7);
  const std::string up = PatternBytes((2u << 20) + 5, 8);
  for (const bool implicit : {false, true}) {
    SCOPED_TRACE(implicit ? "implicit" : "explicit");
    TPyFtpdServer& server = StartServer(certificate_.BothFile.string(), implicit);
    WriteFile(server.Root() / "down" / "file.bin", down);
    MakeFolder(server.Root() / "up");
    const TTlsMode mode = implicit ? tmImplicit : tmExplicitRequired;
    // A separate refused session first yields the fingerprint, which is then trusted in each data
    // mode.
    const std::string trusted = FingerprintOfRefusal(mode);
    for (const bool passive : {true, false}) {
      SCOPED_TRACE(passive ? "passive" : "active");
      // Each combination of TLS kind and data mode gets its own folder ("ep", "ea", "ip", "ia"),
      // so files left by one run cannot satisfy the checks of another.
      const fs::path local = folder_.Path() / (std::string(implicit ? "i" : "e") + (passive ? "p" : "a"));
      MakeFolder(local);
      WriteFile(local / "up.bin", up);
      auto h = Harness(mode, passive);
      h->Info.TlsTrustedFingerprint = trusted;  // trusted once
      h->GiveOnNeedJob(jkChangeDir, "down");
      h->GiveOnNeedJob(jkList);
      TFTPJob download, upload;
      h->GiveOnNeedJob(MakeTransferJob(download, jkDownload, local, "/down/", "file.bin", 0));
      h->GiveOnNeedJob(
          MakeTransferJob(upload, jkUpload, local, "/up/", "up.bin", static_cast<std::int64_t>(up.size())));
      TDrelm& worker = h->Start();
      ASSERT_TRUE(h->RunUntilCode(ncLoggedOn, 15000)) << server.Log();
      EXPECT_EQ(worker.Report().TlsVersion, "TLSv1.3");
      ASSERT_TRUE(h->RunUntilCode(ncDirListed, 15000)) << server.Log();
      EXPECT_EQ(worker.Report().DirList.size(), 2u);  // ".." and the file
      // The upload is the last job given, so waiting for its end also covers the change of
      // directory, the listing and the download.
      ASSERT_TRUE(h->RunUntil([&] { return h->Count(ncUploadDone) + h->Count(ncUploadFailed) > 0; }, 30000))
          << server.Log();
      EXPECT_EQ(h->Count(ncDownloadFailed), 0);
      EXPECT_EQ(h->Count(ncUploadFailed), 0);
      EXPECT_TRUE(SameBytes(down, local / "file.bin"));
      EXPECT_TRUE(SameBytes(up, server.Root() / "up" / "up.bin"));

      const auto sent = h->SentCommands();
      // Explicit TLS must send AUTH TLS as its very first command. Implicit TLS is encrypted from
      // the connect onwards and sends none. Both protect their data connections with PBSZ 0 and
      // PROT P.
      if (implicit)
        EXPECT_THAT(sent, Not(Contains("AUTH TLS")));
      else
        EXPECT_EQ(sent.at(0), "AUTH TLS");
      EXPECT_THAT(sent, Contains("PBSZ 0"));
      EXPECT_THAT(sent, Contains("PROT P"));
      const auto responses = h->Responses();
      // Only the control connection's handshake gives this line, exactly once. Data connections
      // are reported with the text TlsDataConnectionText(true) returns.
      EXPECT_EQ(std::count_if(
                    responses.begin(), responses.end(),
                    [](const std::string& r) { return r.starts_with("TLS connection: TLSv1.3, cipher "); }),
                1);
      EXPECT_THAT(responses, Contains(TlsDataConnectionText(true)));
    }
    // The server is stopped before the next round starts one of the other kind.
    server.Stop();
  }
}

TEST_F(TlsRealServer, AnInterruptedDownloadResumesOverTls) {
  TPyFtpdServer& server = StartServer(certificate_.BothFile.string());
  // The local file holds the first 300000 bytes of the remote file. The test expects a REST
  // command and, at the end, a local file byte for byte equal to the remote one.
  const std::string whole = PatternBytes((1u << 20) + 3, 9);
  WriteFile(server.Root() / "down" / "file.bin", whole);
  WriteFile(folder_.Path() / "local" / "file.bin", whole.substr(0, 300000));
  // "localhost" matches the certificate's name, and the CA file lets the chain verify, so no
  // fingerprint has to be trusted.
  auto h = Harness(tmExplicitRequired, true, "localhost");
  h->Info.TlsCaFile = certificate_.CertFile.string();  // verified: no trust needed
  TFTPJob download;
  h->GiveOnNeedJob(MakeTransferJob(download, jkDownload, folder_.Path() / "local", "/down/", "file.bin",
                                   static_cast<std::int64_t>(whole.size())));
  h->Start();
  ASSERT_TRUE(h->RunUntil([&] { return h->Count(ncDownloadDone) + h->Count(ncDownloadFailed) > 0; }, 20000))
      << server.Log();
  EXPECT_EQ(h->Count(ncDownloadFailed), 0);
  EXPECT_THAT(h->SentCommands(), Contains(StartsWith("REST ")));
  EXPECT_TRUE(SameBytes(whole, folder_.Path() / "local" / "file.bin"));
}

TEST_F(TlsRealServer, APlainServerIsUsedPlainlyWhenTlsIsOnlyWantedAndRefusedWhenRequired) {
  // Without a certificate the server offers no TLS.
  TPyFtpdServer& server = StartServer("");
  MakeFolder(server.Root() / "some folder");
  {
    // The block ends this harness before the second one starts.
    auto h = Harness(tmExplicitIfOffered, true);
    h->GiveOnNeedJob(jkList);
    TDrelm& worker = h->Start();
    ASSERT_TRUE(h->RunUntilCode(ncDirListed, 10000)) << server.Log();
    EXPECT_EQ(worker.Report().DirList.size(), 2u);
    // An empty TlsVersion means the session stayed plain.
    EXPECT_EQ(worker.Report().TlsVersion, "");
    EXPECT_THAT(h->SentCommands(), Not(Contains("PBSZ 0")));
  }
  // When TLS is required, the worker must give up after one connection and before USER, so the
  // password is never sent in clear text.
  auto h = Harness(tmExplicitRequired, true);
  h->Info.ConRetries = 3;
  TDrelm& worker = h->Start();
  ASSERT_TRUE(h->RunUntilEnded(10000));
  EXPECT_EQ(worker.Report().ErrorMessage, kTlsNotOfferedText);
  EXPECT_EQ(h->Count(ncConnecting), 1);
  EXPECT_EQ(h->Count(ncLoggedOn), 0);
  EXPECT_THAT(h->SentCommands(), Not(Contains(StartsWith("USER"))));
}

// Each case starts its own server with the certificate it serves. Given otherName's own file as
// the CA file, the chain verifies but the name "elsewhere.invalid" does not fit "localhost".
// Pinning the first certificate's fingerprint makes any other certificate Changed.
TEST_F(TlsRealServer, CertificatesThatDoNotFitAreRefused) {
  const TTestCertificate otherName = MakeTestCertificate(folder_.Path(), "other", "elsewhere.invalid", false);
  const TTestCertificate replaced = MakeTestCertificate(folder_.Path(), "replaced", "localhost");
  struct TCase {
    const char* name;
    const TTestCertificate* served;
    std::string caFile;
    bool pinOriginal;  // the original certificate was trusted for good
    TCertificateProblem problem;
    std::string message;
  };
  const TCase cases[] = {
      {"another host name", &otherName, otherName.CertFile.string(), false, TCertificateProblem::Unverified,
       "hostname mismatch"},
      {"a changed certificate", &replaced, "", true, TCertificateProblem::Changed,
       "has changed since it was trusted"},
      // A certificate that verifies does not hide the change either.
      {"a changed but verified certificate", &replaced, replaced.CertFile.string(), true,
       TCertificateProblem::Changed, "has changed since it was trusted"},
  };
  // The first certificate's fingerprint is taken from a refused session, then that server is
  // stopped.
  std::string original;
  {
    StartServer(certificate_.BothFile.string());
    original = FingerprintOfRefusal(tmExplicitRequired);
    server_->Stop();
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartServer(c.served->BothFile.string());
    auto h = Harness(tmExplicitRequired, true, "localhost");
    h->Info.TlsCaFile = c.caFile;
    if (c.pinOriginal) h->Info.TlsPinnedFingerprint = original;
    // A second attempt is allowed, yet the test expects one connection: certificate problems are
    // not retried.
    h->Info.ConRetries = 2;
    TDrelm& worker = h->Start();
    ASSERT_TRUE(h->RunUntilEnded(10000));
    EXPECT_EQ(worker.Report().CertificateProblem, c.problem);
    EXPECT_THAT(worker.Report().ErrorMessage, HasSubstr(c.message));
    EXPECT_EQ(h->Count(ncLoggedOn), 0);
    EXPECT_EQ(h->Count(ncConnecting), 1);
    EXPECT_THAT(h->SentCommands(), Not(Contains(StartsWith("USER"))));
    server_->Stop();
  }
}

TEST_F(TlsRealServer, AServerThatDoesNotSpeakTlsFailsTheHandshake) {
  // Implicit TLS to a plain server: it answers the handshake in plain text.
  StartServer("");
  auto h = Harness(tmImplicit, true);
  TDrelm& worker = h->Start();
  ASSERT_TRUE(h->RunUntilEnded(10000));
  EXPECT_THAT(worker.Report().ErrorMessage, StartsWith("TLS handshake failed: "));
  EXPECT_EQ(h->Count(ncLoggedOn), 0);
}

// The loopback listener accepts the TCP connection but never sends anything, so the TLS handshake
// waits.
TEST(TlsHandshakeCancel, ACancelEndsAHandshakeThatGetsNoAnswer) {
  // A server that takes the connection and never answers.
  drelm::transport::testing::TLoopbackListener listener;
  TWorkerHarness h("127.0.0.1", listener.Port());
  h.Info.Tls = tmImplicit;
  // A 120-second timeout is far beyond the 5-second wait below, so only Cancel can end the worker
  // in time.
  h.Info.Timeout = 120;
  TDrelm& worker = h.Start();
  ASSERT_TRUE(h.RunUntilCode(ncConnected, 5000));
  // `peer` keeps the accepted connection open until the test ends, so the handshake cannot end by
  // the socket closing.
  auto peer = listener.AcceptPeer();
  worker.Cancel();
  ASSERT_TRUE(h.RunUntilEnded(5000));
  EXPECT_EQ(h.Count(ncLoggedOn), 0);
}

// vsftpd demands that every data connection resumes the control
// connection's TLS session; transfers fail otherwise.
TEST(TlsSessionReuse, VsftpdTakesTheDataConnectionsInBothModes) {
  if (!TVsftpdServer::IsAvailable()) GTEST_SKIP() << TVsftpdServer::UnavailableReason();
  if (!OpenSslToolAvailable())
    GTEST_SKIP() << "the openssl program is not installed (Debian package openssl)";
  TTempFolder folder("drelm-tls-vsftpd");
  const TTestCertificate certificate = MakeTestCertificate(folder.Path(), "server", "localhost");
  const std::string down = PatternBytes((1u << 20) + 7, 3);
  const std::string up = PatternBytes((1u << 20) + 9, 4);
  WriteFile(folder.Path() / "out" / "up.bin", up);
  for (const bool implicit : {false, true}) {
    SCOPED_TRACE(implicit ? "implicit" : "explicit");
    // vsftpd takes the certificate and the key as separate files, unlike pyftpdlib's combined
    // BothFile.
    TVsftpdServer server(certificate.CertFile, certificate.KeyFile, implicit);
    WriteFile(server.Root() / "pub" / "down.bin", down);
    const std::string failure = server.Start();
    ASSERT_TRUE(failure.empty()) << failure;
    for (const bool passive : {true, false}) {
      SCOPED_TRACE(passive ? "passive" : "active");
      const fs::path local = folder.Path() / (std::string(implicit ? "i" : "e") + (passive ? "p" : "a"));
      MakeFolder(local);
      TWorkerHarness h("localhost", server.Port());
      h.Info.Tls = implicit ? tmImplicit : tmExplicitRequired;
      h.Info.TlsCaFile = certificate.CertFile.string();
      UseDataMode(h, passive);
      h.GiveOnNeedJob(jkChangeDir, "pub");
      h.GiveOnNeedJob(jkList);
      TFTPJob download, upload;
      h.GiveOnNeedJob(MakeTransferJob(download, jkDownload, local, "/pub/", "down.bin", 0));
      // A name per mode keeps the uploads apart, so each check reads the file its own run wrote.
      const std::string upName = std::string("up-") + (implicit ? "i" : "e") + (passive ? "p" : "a") + ".bin";
      fs::copy_file(folder.Path() / "out" / "up.bin", local / upName);
      h.GiveOnNeedJob(
          MakeTransferJob(upload, jkUpload, local, "/up/", upName, static_cast<std::int64_t>(up.size())));
      h.Start();
      ASSERT_TRUE(h.RunUntil([&] { return h.Count(ncUploadDone) + h.Count(ncUploadFailed) > 0; }, 30000))
          << server.Log();
      // Exactly one listing shows that the LIST data connection was accepted.
      EXPECT_EQ(h.Count(ncDirListed), 1) << server.Log();
      EXPECT_EQ(h.Count(ncDownloadFailed), 0) << server.Log();
      EXPECT_EQ(h.Count(ncUploadFailed), 0) << server.Log();
      EXPECT_TRUE(SameBytes(down, local / "down.bin"));
      EXPECT_TRUE(SameBytes(up, server.Root() / "up" / upName));
      EXPECT_THAT(h.Responses(), Contains(TlsDataConnectionText(true)));
    }
  }
}

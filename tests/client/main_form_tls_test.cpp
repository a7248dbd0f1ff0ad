// The desktop client against pyftpdlib's TLS handler on a loopback port with
// a certificate made by the test: a new connection asks for TLS, the
// certificate that cannot be verified is shown in the certificate dialog
// with its fingerprint, and the user's answer decides: trusted once, the
// session lists and a download arrives byte for byte; trusted always, the
// store file keeps it and the next session asks nothing; refused, nothing
// happens; and a certificate that differs from the kept one is shown as
// changed, with both fingerprints, and replaces it only when the user says so.
#include <sys/stat.h>

#include <deque>
#include <optional>

#include "client/certificate_form.h"
#include "client/tls_trust_store.h"
#include "tests/client/browsing_harness.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/test_certificate.h"

namespace drelm::client::test {
namespace {

using drelm::testing::MakeTestCertificate;
using drelm::testing::ReadFile;
using drelm::testing::TPyFtpdOptions;
using drelm::testing::TPyFtpdServer;
using drelm::testing::TTestCertificate;
using drelm::testing::WriteFile;
using ::testing::HasSubstr;
namespace names = certificate_names;

// What the certificate dialog showed when it opened.
struct TShownCertificate {
  // The message label's caption, which gives the reason the certificate was not accepted.
  std::string Message;
  std::string Subject;
  std::string Fingerprint;
  // The fingerprint the store already keeps for this host and port, which the changed-certificate
  // case fills in.
  std::string Trusted;
  // Whether the Trust Once button was visible; it is hidden when the certificate has changed.
  bool TrustOnceOffered = false;
  std::string TrustAlwaysCaption;
};

class MainFormTls : public TBrowsingTest {
 protected:
  void SetUp() override {
    // The skips come before the base SetUp, so no folder or server is set up when the tools are
    // missing.
    if (!TPyFtpdServer::TlsAvailable()) GTEST_SKIP() << "pyftpdlib's TLS handler is not available";
    if (!drelm::testing::OpenSslToolAvailable()) GTEST_SKIP() << "the openssl program is not installed";
    TBrowsingTest::SetUp();
    certificate_ = MakeTestCertificate(folder.Path(), "server", "localhost");
    fingerprint_ = drelm::testing::TestCertificateFingerprint(certificate_);
    StartTlsServer(certificate_);
    std::filesystem::create_directories(folder / "in");
    // Only the certificate form gets a scripted view. It records what was shown and then clicks
    // the next queued answer, or Cancel once the queue is empty, so an extra dialog refuses the
    // certificate.
    makeDialogView = [this](drelm::forms::TForm& form) -> std::unique_ptr<drelm::forms::TFormView> {
      if (form.Name() != names::kForm) return nullptr;
      auto made = std::make_unique<drelm::testing::TScriptedFormView>(form);
      made->Script.push_back([this](drelm::forms::TForm& dialog) {
        shown_.push_back({dialog.Element(names::kMessageLabel).Caption, dialog.Text(names::kSubjectField),
                          dialog.Text(names::kFingerprintField), dialog.Text(names::kTrustedField),
                          dialog.Element(names::kTrustOnceButton).Visible,
                          dialog.Element(names::kTrustAlwaysButton).Caption});
        const char* button = answers_.empty() ? names::kCancelButton : answers_.front();
        if (!answers_.empty()) answers_.pop_front();
        dialog.UserClick(button);
      });
      return made;
    };
  }
  void TearDown() override {
    program.reset();
    if (server_) server_->Stop();
    TBrowsingTest::TearDown();
  }
  // Stops any running server first, so a test can restart with another certificate. The new server
  // requires TLS, gets its own port and gets a fresh pub/data.bin.
  void StartTlsServer(const TTestCertificate& certificate) {
    if (server_) server_->Stop();
    TPyFtpdOptions options;
    options.tlsCertificate = certificate.BothFile.string();
    options.tlsRequired = true;
    server_.emplace(options);
    const std::string failure = server_->Start();
    ASSERT_TRUE(failure.empty()) << failure;
    std::filesystem::create_directories(server_->Root() / "pub");
    WriteFile(server_->Root() / "pub" / "data.bin", Payload());
  }
  static std::string Payload() {
    // Each byte is the low byte of (i*7919)>>3. For example, i=1 gives 989, which keeps 221, so
    // the pattern changes along the file and a lost or shifted block fails the comparison.
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
  }
  std::string TlsUrl() const {
    // Credentials and the loopback port go in the URL, so the connection logs in and opens pub/
    // directly.
    return "ftp://" + server_->User() + ":" + server_->Password() +
           "@127.0.0.1:" + std::to_string(server_->Port()) + "/pub/";
  }
  // Done only when the form shows itself connected and the listing contains data.bin.
  bool ListedData(TMainForm& form) {
    return Wait([&] {
      const std::vector<std::string> rows = Rows();
      return form.ConnectedShown() && std::find(rows.begin(), rows.end(), "data.bin") != rows.end();
    });
  }
  std::filesystem::path StoreFile() const { return folder / "trusted-certificates"; }

  TTestCertificate certificate_;
  std::string fingerprint_;
  std::optional<TPyFtpdServer> server_;
  std::deque<const char*> answers_;
  std::vector<TShownCertificate> shown_;
};

TEST_F(MainFormTls, TrustedOnceTheSessionListsAndDownloadsByteForByte) {
  TMainForm& form = Start();
  answers_ = {names::kTrustOnceButton};
  form.ConnectToURL(TlsUrl());
  ASSERT_TRUE(ListedData(form)) << "dialogs shown: " << shown_.size();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].Fingerprint, fingerprint_);
  EXPECT_THAT(shown_[0].Subject, HasSubstr("CN=localhost"));
  // The library's reason, in brackets.
  EXPECT_THAT(shown_[0].Message, ::testing::ContainsRegex("cannot be verified \\([a-z][^()]+\\)\\. Compare"));
  EXPECT_TRUE(shown_[0].TrustOnceOffered);
  EXPECT_TRUE(Logged("~ The certificate of 127.0.0.1:" + std::to_string(server_->Port()) +
                     " is trusted until the program ends (" + fingerprint_ + ")."));
  // Trust Once is kept only in memory for this run of the program, so the store file is never
  // created.
  EXPECT_FALSE(std::filesystem::exists(StoreFile())) << "trusted once is not kept";

  form.ChangeLocalDir((folder / "in").string() + "/");
  Pick(form, "data.bin");
  form.DownloadButtonClick();
  const std::filesystem::path local = folder / "in" / "data.bin";
  EXPECT_TRUE(Wait([&] { return form.Queue().Idle() && std::filesystem::exists(local); }));
  EXPECT_TRUE(Wait([&] { return ReadFile(local).size() == Payload().size(); }));
  EXPECT_EQ(ReadFile(local), Payload());
  // The download runs on a queue worker, and still only one dialog has been shown, so the worker
  // needed no second answer.
  EXPECT_EQ(shown_.size(), 1u) << "the queue's worker took the trust along";
}

TEST_F(MainFormTls, TrustedAlwaysTheStoreKeepsItAndTheNextSessionAsksNothing) {
  {
    TMainForm& form = Start();
    answers_ = {names::kTrustAlwaysButton};
    form.ConnectToURL(TlsUrl());
    ASSERT_TRUE(ListedData(form));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].Fingerprint, fingerprint_);
  }
  struct stat info {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &info), 0);
  // The store is written readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  TTlsTrustStore store;
  ASSERT_TRUE(store.Load(StoreFile()));
  EXPECT_EQ(store.Find("127.0.0.1", server_->Port()), fingerprint_);

  // A new run of the program: no dialog.
  program.reset();
  TMainForm& again = Start();
  again.ConnectToURL(TlsUrl());
  EXPECT_TRUE(ListedData(again));
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(MainFormTls, RefusedNothingConnectsAndAChangedCertificateIsShownAsChanged) {
  TMainForm& form = Start();
  answers_ = {names::kCancelButton};
  form.ConnectToURL(TlsUrl());
  // Refusing leaves the control unconnected, and no store file is written.
  ASSERT_TRUE(Wait([&] { return !shown_.empty() && !form.DrelmControl1.Connected(); }));
  EXPECT_FALSE(form.ConnectedShown());
  EXPECT_FALSE(std::filesystem::exists(StoreFile()));

  // The store keeps this certificate; the server then presents another one.
  TTlsTrustStore store;
  ASSERT_TRUE(store.Trust("127.0.0.1", server_->Port(), fingerprint_));
  ASSERT_TRUE(store.Save(StoreFile()));
  const std::uint16_t port = server_->Port();
  const TTestCertificate other = MakeTestCertificate(folder.Path(), "other", "localhost");
  StartTlsServer(other);
  // The new server has a port of its own: the store keeps the old
  // certificate for that one.
  ASSERT_TRUE(store.Trust("127.0.0.1", server_->Port(), fingerprint_));
  ASSERT_TRUE(store.Save(StoreFile()));
  answers_ = {names::kCancelButton};
  form.ConnectToURL(TlsUrl());
  ASSERT_TRUE(Wait([&] { return shown_.size() == 2 && !form.DrelmControl1.Connected(); }));
  const TShownCertificate& changed = shown_[1];
  EXPECT_THAT(changed.Message, HasSubstr("WARNING: the certificate of 127.0.0.1:"));
  EXPECT_THAT(changed.Message, HasSubstr("has changed"));
  EXPECT_EQ(changed.Fingerprint, drelm::testing::TestCertificateFingerprint(other));
  // The dialog shows both fingerprints: the presented one in Fingerprint and the kept one in
  // Trusted.
  EXPECT_EQ(changed.Trusted, fingerprint_);
  EXPECT_FALSE(changed.TrustOnceOffered);
  EXPECT_EQ(changed.TrustAlwaysCaption, "Replace trusted certificate");
  EXPECT_FALSE(form.ConnectedShown());
  TTlsTrustStore after;
  ASSERT_TRUE(after.Load(StoreFile()));
  // Cancel rewrites nothing: the entries for both ports still hold the first fingerprint.
  EXPECT_EQ(after.Find("127.0.0.1", server_->Port()), fingerprint_) << "cancel keeps the old one";
  EXPECT_EQ(after.Find("127.0.0.1", port), fingerprint_);
}

TEST_F(MainFormTls, ReplacingAChangedCertificateKeepsTheNewOneAndConnects) {
  std::string kept = fingerprint_;
  // Changes only the last character, e.g. a trailing '7' becomes '0' and a trailing '0' becomes
  // '1', so the kept fingerprint never equals the real one.
  kept.back() = kept.back() == '0' ? '1' : '0';
  TTlsTrustStore store;
  ASSERT_TRUE(store.Trust("127.0.0.1", server_->Port(), kept));
  ASSERT_TRUE(store.Save(StoreFile()));
  TMainForm& form = Start();
  // Trust Always on a changed certificate replaces the kept fingerprint with the presented one,
  // and the session then connects and lists.
  answers_ = {names::kTrustAlwaysButton};
  form.ConnectToURL(TlsUrl());
  ASSERT_TRUE(ListedData(form));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].Trusted, kept);
  EXPECT_EQ(shown_[0].TrustAlwaysCaption, "Replace trusted certificate");
  TTlsTrustStore after;
  ASSERT_TRUE(after.Load(StoreFile()));
  EXPECT_EQ(after.Find("127.0.0.1", server_->Port()), fingerprint_);
}

}  // namespace
}  // namespace drelm::client::test

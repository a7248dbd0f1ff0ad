// The desktop client's Qt windows against pyftpdlib's TLS handler on a
// loopback port, with a certificate made by the test: the connect dialog
// (its encryption choice left at "explicit TLS if the server offers it"),
// the certificate dialog showing the test certificate's fingerprint,
// "Trust once", then a listing and a download byte for byte. A certificate
// that changed is shown with its warning and both fingerprints, and
// "Cancel" leaves the session unconnected. Saves pictures of both dialogs
// when DRELM_SCREENSHOT_DIR is set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>

#include "client/certificate_form.h"
#include "client/tls_trust_store.h"
#include "tests/gui/live_session.h"
#include "tests/gui/qt_app.h"
#include "tests/support/test_certificate.h"

using namespace drelm::gui;
using drelm::gui::test::TLiveSession;
using drelm::testing::ReadFile;
using drelm::testing::TTestCertificate;
using drelm::testing::WriteFile;
using ::testing::HasSubstr;
namespace main_names = drelm::client::main_names;
namespace names = drelm::client::certificate_names;

namespace {

// Nothing is saved unless DRELM_SCREENSHOT_DIR is set, and the result of save() is ignored, so a
// picture that cannot be written never fails a test.
void SavePicture(QWidget& window, const char* name) {
  if (const char* folder = std::getenv("DRELM_SCREENSHOT_DIR"))
    window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

std::string Bytes(std::size_t size) {
  std::string text(size, '\0');
  // Filler that is the same on every run: each byte is taken from the index times a fixed
  // multiplier, shifted right by 13 and truncated to a char, so the download can be compared byte
  // for byte.
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 2654435761u) >> 13);
  return text;
}

// What the certificate dialog showed, and the button pressed on it.
struct TCertificateSeen {
  bool Shown = false;
  std::string Fingerprint;
  // Text of the dialog's trusted field, the fingerprint already kept for the host; the
  // changed-certificate test compares it with the one it stored.
  std::string Trusted;
  std::string Message;
  // Recorded because Trust once must be offered for an unknown certificate and hidden for a
  // changed one.
  bool TrustOnceVisible = false;
};

class TlsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    if (!drelm::testing::TPyFtpdServer::TlsAvailable())
      GTEST_SKIP() << "pyftpdlib's TLS handler is not available";
    if (!drelm::testing::OpenSslToolAvailable()) GTEST_SKIP() << "the openssl program is not installed";
    // keys_ is declared before certificate_ and live_, so the folder holding the certificate
    // exists before the certificate is made and outlives the server.
    certificate_ = drelm::testing::MakeTestCertificate(keys_.Path(), "server", "localhost");
    drelm::testing::TPyFtpdOptions options;
    options.tlsCertificate = certificate_.BothFile.string();
    // With TLS required, the connection cannot go on in plain text, so choosing "TLS if offered"
    // must end in TLS and the certificate dialog must appear.
    options.tlsRequired = true;
    live_ = std::make_unique<TLiveSession>(options);
    WriteFile(live_->Server.Root() / "alpha.bin", Bytes(400'000));
    const std::string failure = live_->Server.Start();
    ASSERT_TRUE(failure.empty()) << failure;
  }
  // The session and its server are torn down here, before the other members are destroyed.
  void TearDown() override { live_.reset(); }

  // Answers the certificate dialog with `button` once it shows.
  void AnswerCertificateSoon(const char* button, const char* picture) {
    // Polls every 20 ms with a new single shot each time, up to 1000 tries, which is about twenty
    // seconds; the timer fires from whatever event loop is running while the dialog is open.
    QTimer::singleShot(20, [this, button, picture] {
      QWidget* dialog = nullptr;
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == names::kForm && widget->isVisible()) dialog = widget;
      if (dialog == nullptr) {
        // tries_ is a fixture member, so the limit counts all polls of one test; each test gets a
        // fresh fixture.
        if (++tries_ < 1000) AnswerCertificateSoon(button, picture);
        return;
      }
      seen_.Shown = true;
      seen_.Fingerprint = dialog->findChild<QLineEdit*>(names::kFingerprintField)->text().toStdString();
      seen_.Trusted = dialog->findChild<QLineEdit*>(names::kTrustedField)->text().toStdString();
      seen_.Message = dialog->findChild<QLabel*>(names::kMessageLabel)->text().toStdString();
      seen_.TrustOnceVisible = dialog->findChild<QAbstractButton*>(names::kTrustOnceButton)->isVisible();
      SavePicture(*dialog, picture);
      QTest::mouseClick(dialog->findChild<QAbstractButton*>(button), Qt::LeftButton);
    });
  }

  drelm::testing::TTempFolder keys_{"drelm-tls-keys"};
  TTestCertificate certificate_;
  std::unique_ptr<TLiveSession> live_;
  TCertificateSeen seen_;
  int tries_ = 0;
};

TEST_F(TlsEndToEnd, ConnectTrustOnceListAndDownloadByteForByte) {
  live_->Start();
  drelm::client::TMainForm& form = live_->Form();
  bool asksIfOffered = false;
  // Runs on the connect dialog just before OK is pressed, to record whether the default encryption
  // choice is "TLS if offered".
  live_->BeforeConnectOk = [&](QWidget& dialog) {
    const auto* choice = dialog.findChild<QRadioButton*>(drelm::settings::connect_names::kTlsIfOfferedRadio);
    asksIfOffered = choice != nullptr && choice->isChecked();
    SavePicture(dialog, "connect-dialog");
  };
  // Armed before connecting, because the certificate dialog opens during the connect and must be
  // answered from inside it.
  AnswerCertificateSoon(names::kTrustOnceButton, "certificate-dialog");
  ASSERT_TRUE(live_->ConnectThroughDialog());
  EXPECT_TRUE(asksIfOffered) << "a new connection asks for TLS when offered";
  // On failure the log's last line is printed to show where the connection stopped.
  ASSERT_TRUE(live_->WaitFor([&] { return live_->Shows(main_names::kRemoteList, "alpha.bin"); }))
      << form.LogLines().back();
  ASSERT_TRUE(seen_.Shown);
  EXPECT_EQ(seen_.Fingerprint, drelm::testing::TestCertificateFingerprint(certificate_));
  EXPECT_THAT(seen_.Message, HasSubstr("cannot be verified"));
  EXPECT_TRUE(seen_.TrustOnceVisible);

  ASSERT_TRUE(live_->SelectRows(main_names::kRemoteList, {"alpha.bin"}));
  ASSERT_TRUE(live_->ClickToolButton(main_names::kDownloadButton));
  ASSERT_TRUE(live_->WaitFor([&] { return form.Queue().Idle() && form.Queue().FailureCount() == 0; }))
      << form.LogLines().back();
  // The whole local copy must match the server's file exactly.
  EXPECT_TRUE(ReadFile(live_->Local / "alpha.bin") == ReadFile(live_->Server.Root() / "alpha.bin"));
  // Boxes.front() is reached only when the list is not empty, because gtest builds the message
  // only on failure.
  EXPECT_TRUE(live_->Boxes.empty()) << live_->Boxes.front();
}

TEST_F(TlsEndToEnd, AChangedCertificateIsShownWithBothFingerprintsAndCancelConnectsNothing) {
  // The store keeps another certificate for this host and port.
  drelm::client::TTlsTrustStore store;
  std::string other = "SHA256:";
  // Builds "SHA256:" followed by 32 pairs "AB" joined by colons, a fingerprint the test
  // certificate cannot have.
  for (int pair = 0; pair < 32; ++pair) other += pair == 0 ? "AB" : ":AB";
  ASSERT_TRUE(store.Trust("127.0.0.1", live_->Server.Port(), other));
  // Written into the session's data folder before Start, so the client finds a different
  // fingerprint kept for this host and port.
  ASSERT_TRUE(store.Save(live_->Data / "trusted-certificates"));
  live_->Start();
  drelm::client::TMainForm& form = live_->Form();
  AnswerCertificateSoon(names::kCancelButton, "certificate-changed-dialog");
  ASSERT_TRUE(live_->ConnectThroughDialog());
  // Both conditions are needed: the dialog must have been seen, and cancelling must leave the
  // control unconnected.
  ASSERT_TRUE(live_->WaitFor([&] { return seen_.Shown && !form.DrelmControl1.Connected(); }));
  EXPECT_THAT(seen_.Message, HasSubstr("WARNING: the certificate of 127.0.0.1:"));
  EXPECT_EQ(seen_.Trusted, other);
  EXPECT_EQ(seen_.Fingerprint, drelm::testing::TestCertificateFingerprint(certificate_));
  EXPECT_FALSE(seen_.TrustOnceVisible);
  EXPECT_FALSE(form.ConnectedShown());
  drelm::client::TTlsTrustStore after;
  ASSERT_TRUE(after.Load(live_->Data / "trusted-certificates"));
  // Cancel leaves the file on disk holding the old fingerprint instead of the shown one.
  EXPECT_EQ(after.Find("127.0.0.1", live_->Server.Port()), other) << "cancel keeps the kept one";
}

}  // namespace

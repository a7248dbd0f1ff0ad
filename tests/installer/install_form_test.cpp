// The setup wizard on the offscreen platform: its pages and buttons, an
// installation through it, a cancel in the middle and a failure report.
#include "installer/install_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <cstdlib>

#include "installer/gauge.h"
#include "setup/uninstall_registration.h"
#include "tests/gui/qt_app.h"
#include "tests/setup/setup_test_support.h"

namespace drelm::installer {
namespace {

using drelm::gui::test::App;

// Lets the event loop run until the condition holds or the time-out passes.
template <typename Condition>
bool WaitFor(Condition condition, int timeout_millis = 20000) {
  // Waits in 10 ms steps with QTest::qWait, which lets the event loop run in between, so signals
  // from the installation's worker reach the form. On time-out it returns false, so the
  // ASSERT_TRUE around it fails instead of the test hanging.
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout_millis) return false;
    QTest::qWait(10);
  }
  return true;
}

// Each test gets a fresh temporary folder. The setup places are made under its "root", and a setup
// source holding the test application's entries and INI is made under "source".
class InstallFormTest : public ::testing::Test {
 protected:
  InstallFormTest() {
    // Runs before any widget of the test is built.
    App();
    places_ = setup::SetupPlacesUnder(machine_.Path() / "root");
    for (const auto* folder : {&places_.ProgramFilesDir, &places_.WindowsDir, &places_.ApplicationsDir})
      drelm::testing::MakeFolder(*folder);
    setup::testing::MakeSetupFolder(source_, setup::testing::TestAppEntries(), setup::testing::kTestIni);
  }

  template <typename T>
  static T* Find(const TInstallForm& form, const char* name) {
    T* found = form.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  std::map<std::string, std::string> Machine() const {
    auto listing = setup::testing::TreeListing(machine_.Path() / "root");
    // machine.store is dropped, so before/after comparisons look only at the files; registrations
    // are checked through ReadRegistrations instead.
    listing.erase("machine.store");
    return listing;
  }

  // Members are set up in declaration order, and source_ is built from machine_, so machine_ must
  // stay first.
  drelm::testing::TTempFolder machine_{"install-form"};
  std::filesystem::path source_ = machine_ / "source";
  setup::TSetupPlaces places_;
};

// Page 0 allows only Next. Page 1 starts with the destination filled in, and Next is enabled only
// while that field has text. The status label reads "n/a" until an installation has run.
TEST_F(InstallFormTest, PagesAndButtons) {
  TInstallForm form(places_, source_);
  ASSERT_TRUE(form.SetupReadable());
  form.show();
  auto* notebook = Find<QStackedWidget>(form, "Notebook1");
  auto* next = Find<QPushButton>(form, "NextButton");
  auto* back = Find<QPushButton>(form, "BackButton");
  auto* destination = Find<QLineEdit>(form, "DestEdit");
  EXPECT_EQ(form.windowTitle(), " Installation");
  EXPECT_EQ(notebook->currentIndex(), 0);
  EXPECT_TRUE(next->isEnabled());
  EXPECT_TRUE(next->isDefault());
  EXPECT_FALSE(back->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(notebook->currentIndex(), 1);
  EXPECT_TRUE(back->isEnabled());
  EXPECT_EQ(destination->text().toStdString(), (places_.ProgramFilesDir / "TestApp").string());
  EXPECT_TRUE(Find<QCheckBox>(form, "CheckBox1")->isChecked());
  destination->clear();
  EXPECT_FALSE(next->isEnabled());
  QTest::keyClicks(destination, "x");
  EXPECT_TRUE(next->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(notebook->currentIndex(), 0);
  EXPECT_FALSE(back->isEnabled());
  EXPECT_EQ(Find<QLabel>(form, "StatusLabel")->text(), "n/a");
}

// Escape on the destination page rejects the dialog before anything has been installed: no result
// is set and the file tree is unchanged.
TEST_F(InstallFormTest, EscapeBeforeTheInstallationClosesTheWindow) {
  const auto before = Machine();
  TInstallForm form(places_, source_);
  form.show();
  QTest::mouseClick(Find<QPushButton>(form, "NextButton"), Qt::LeftButton);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.Result().has_value());
  EXPECT_EQ(Machine(), before);
}

TEST_F(InstallFormTest, AnUnreadableSetupIsReported) {
  // With no SETUP.DAT the setup is unreadable; a SETUP.DAT of plain text beside a minimal INI is
  // still refused.
  std::filesystem::remove(source_ / "SETUP.DAT");
  EXPECT_FALSE(TInstallForm(places_, source_).SetupReadable());
  drelm::testing::WriteFile(source_ / "SETUP.DAT", "text");
  drelm::testing::WriteFile(source_ / "SETUP.INI", "[Setup]\nAppVersion=1\n");
  EXPECT_FALSE(TInstallForm(places_, source_).SetupReadable());
}

TEST_F(InstallFormTest, InstallsThroughTheWizard) {
  TInstallForm form(places_, source_);
  form.show();
  auto* next = Find<QPushButton>(form, "NextButton");
  // The first click reaches the destination page; the second starts the installation, whose end is
  // waited for.
  QTest::mouseClick(next, Qt::LeftButton);
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form.Result().has_value(); }));
  ASSERT_EQ(form.Result()->Outcome, setup::TInstallOutcome::Completed) << form.Result()->Message;
  // After success Next turns into "Finished", and it stays the only enabled button among Next,
  // Back and Button1.
  EXPECT_EQ(next->text(), "Finished");
  EXPECT_TRUE(next->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(form, "Button1")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(form, "BackButton")->isEnabled());
  EXPECT_EQ(Find<QLabel>(form, "StatusLabel")->text(), "Installation completed!");
  EXPECT_EQ(Find<TMyGauge>(form, "Gauge2")->Range().Percent(), 100);
  EXPECT_TRUE(std::filesystem::exists(places_.ProgramFilesDir / "TestApp/bin/testapp"));
  EXPECT_TRUE(std::filesystem::exists(places_.ApplicationsDir / "TestApp.desktop"));
  EXPECT_EQ(setup::ReadRegistrations(places_.MachineStoreFile).size(), 1u);
  // The click on "Finished" accepts the dialog.
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(InstallFormTest, CancelDuringTheInstallationLeavesNothingBehind) {
  const auto before = Machine();
  TInstallForm form(places_, source_);
  auto* cancel = Find<QPushButton>(form, "Button1");
  bool clicked = false;
  // At the first unpacked entry the worker waits until Cancel has been clicked
  // in the window's thread.
  form.SetInstallObserver([&](setup::TInstallStep step, const std::string&) {
    if (step == setup::TInstallStep::Extracting && !clicked) {
      clicked = true;
      // A blocking queued call: the worker goes on only after the click has run in the window's
      // thread. The flag keeps it to a single click.
      QMetaObject::invokeMethod(
          cancel, [cancel] { cancel->click(); }, Qt::BlockingQueuedConnection);
    }
  });
  form.show();
  auto* next = Find<QPushButton>(form, "NextButton");
  QTest::mouseClick(next, Qt::LeftButton);
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form.Result().has_value(); }));
  EXPECT_TRUE(clicked);
  EXPECT_EQ(form.Result()->Outcome, setup::TInstallOutcome::Cancelled);
  // A cancel closes the window and removes every file and registration written so far.
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Machine(), before);
  EXPECT_TRUE(setup::ReadRegistrations(places_.MachineStoreFile).empty());
}

TEST_F(InstallFormTest, AnArchiveErrorIsShownAndNothingStays) {
  std::string bytes = drelm::testing::ReadFile(source_ / "SETUP.RAR");
  // Inverts every third byte from the middle up to the last 8 bytes. For a 1000-byte archive that
  // is bytes 500, 503 … 989, which is 164 bytes.
  for (std::size_t i = bytes.size() / 2; i < bytes.size() - 8; i += 3)
    bytes[i] = static_cast<char>(~bytes[i]);
  drelm::testing::WriteFile(source_ / "SETUP.RAR", bytes);
  const auto before = Machine();
  TInstallForm form(places_, source_);
  std::vector<std::string> shown;
  // Replaces the failure dialog; each report is stored as "caption: text", so one exact string
  // checks both parts.
  form.SetFailureReport([&](const QString& text, const QString& caption) {
    shown.push_back(caption.toStdString() + ": " + text.toStdString());
  });
  form.show();
  auto* next = Find<QPushButton>(form, "NextButton");
  QTest::mouseClick(next, Qt::LeftButton);
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form.Result().has_value(); }));
  EXPECT_EQ(shown, std::vector<std::string>{"Critical Error: Archive Error: CRC error, data damaged"});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Machine(), before);
}

// A picture of each page; kept in $DRELM_SCREENSHOT_DIR when it is set.
TEST_F(InstallFormTest, EveryPageDraws) {
  TInstallForm form(places_, source_);
  form.show();
  auto* next = Find<QPushButton>(form, "NextButton");
  const char* dir = std::getenv("DRELM_SCREENSHOT_DIR");
  // Pages 1 and 2 are grabbed before each Next click; page 3 is grabbed once the installation has
  // a result.
  for (int page = 1; page <= 3; ++page) {
    if (page == 3) {
      ASSERT_TRUE(WaitFor([&] { return form.Result().has_value(); }));
    }
    const QImage image = form.grab().toImage();
    // The window is expected at a fixed 520 by 400 pixels.
    EXPECT_EQ(image.size(), QSize(520, 400));
    // Not one flat colour: the page has drawn its elements.
    EXPECT_NE(image.pixel(40, 20), image.pixel(500, 20)) << "the caption bar's gradient";
    // Files are named installer-page1.png to installer-page3.png.
    if (dir) image.save(QString("%1/installer-page%2.png").arg(dir).arg(page));
    if (page < 3) QTest::mouseClick(next, Qt::LeftButton);
  }
}

}  // namespace
}  // namespace drelm::installer

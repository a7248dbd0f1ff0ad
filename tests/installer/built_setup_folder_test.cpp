// The setup folder that the setup_folder target makes, installed through the
// wizard and removed again by the uninstaller it registered. Runs when
// $DRELM_SETUP_FOLDER names such a folder (ninja -C build setup_folder).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "installer/install_form.h"
#include "setup/pending_deletions.h"
#include "setup/uninstall_registration.h"
#include "tests/gui/qt_app.h"
#include "tests/setup/setup_test_support.h"
#include "tests/support/child_process.h"

namespace drelm::installer {
namespace {

// The install runs for real into a temporary machine folder. Afterwards the folder's tree must
// match the listing taken before, apart from the three files named at the end.
TEST(BuiltSetupFolder, InstallsTheClientAndTheUninstallerRemovesIt) {
  const char* folder = std::getenv("DRELM_SETUP_FOLDER");
  // Skipped unless the variable names a non-empty path.
  if (!folder || !*folder) GTEST_SKIP() << "DRELM_SETUP_FOLDER is not set";
  drelm::gui::test::App();
  drelm::testing::TTempFolder machine("built-setup");
  const setup::TSetupPlaces places = setup::SetupPlacesUnder(machine.Path());
  // The wizard installs into these three folders, so they must exist first. They belong to the
  // "before" listing.
  for (const auto* made : {&places.ProgramFilesDir, &places.WindowsDir, &places.ApplicationsDir})
    drelm::testing::MakeFolder(*made);
  auto before = setup::testing::TreeListing(machine.Path());

  TInstallForm form(places, folder);
  ASSERT_TRUE(form.SetupReadable());
  form.show();
  auto* next = form.findChild<QPushButton*>("NextButton");
  QTest::mouseClick(next, Qt::LeftButton);
  // Two Next clicks move the wizard on to the install. Result() stays empty until it ends, so the
  // test polls in 10 ms steps for up to 60 seconds while events run.
  QTest::mouseClick(next, Qt::LeftButton);
  for (int waited = 0; !form.Result() && waited < 60000; waited += 10) QTest::qWait(10);
  ASSERT_TRUE(form.Result());
  ASSERT_EQ(form.Result()->Outcome, setup::TInstallOutcome::Completed) << form.Result()->Message;

  const std::filesystem::path installed = places.ProgramFilesDir / "DrelmFTP";
  struct stat info {};
  ASSERT_EQ(stat((installed / "drelmftp").c_str(), &info), 0);
  // The installed client must be executable by its owner.
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_TRUE(std::filesystem::exists(installed / "help/index.html"));
  const std::string entry = drelm::testing::ReadFile(places.ApplicationsDir / "DrelmFTP.desktop");
  EXPECT_NE(entry.find("Exec=\"" + (installed / "drelmftp").string() + "\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Icon=" + (installed / "drelmftp.svg").string() + "\n"), std::string::npos) << entry;

  // The client that was installed starts (its version) and the CLI answers.
  drelm::testing::TChildProcess cli({(installed / "drelmftp-cli").string(), "--help"}, machine / "cli.log");
  const std::optional<int> status = cli.WaitExit(drelm::testing::TMillis(20000));
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << drelm::testing::ReadFile(machine / "cli.log");

  // The registered command line, with --yes.
  const std::vector<setup::TRegistration> registrations = setup::ReadRegistrations(places.MachineStoreFile);
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].DisplayName, "DrelmFTP " DRELM_PROJECT_VERSION);
  // Set only while the eraser runs, pointing it at the temporary machine folder.
  setenv("DRELM_SETUP_ROOT", machine.Path().c_str(), 1);
  drelm::testing::TChildProcess eraser(
      {(places.WindowsDir / "eraser").string(), "--yes", "KILL", (installed / ".uninstall.uif").string()},
      machine / "eraser.log");
  const std::optional<int> erased = eraser.WaitExit(drelm::testing::TMillis(20000));
  unsetenv("DRELM_SETUP_ROOT");
  ASSERT_TRUE(erased);
  EXPECT_TRUE(WIFEXITED(*erased) && WEXITSTATUS(*erased) == 0)
      << drelm::testing::ReadFile(machine / "eraser.log");
  // Afterwards only the eraser itself is left pending deletion; CarryOutPendingDeletions removes
  // it.
  EXPECT_EQ(drelm::testing::ReadFile(places.PendingDeletionFile),
            (places.WindowsDir / "eraser").string() + "\n");
  setup::CarryOutPendingDeletions(places);
  auto after = setup::testing::TreeListing(machine.Path());
  // These files are written during the test, so they are left out of the comparison.
  after.erase("machine.store");
  after.erase("cli.log");
  after.erase("eraser.log");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace drelm::installer

/*
 * Exercises TInstallation end to end against the file tree that InstallFixture sets up. A run
 * unpacks the setup archive into a destination, writes a CRLF uninstall record, may write a
 * desktop entry, places SETUP.UNI's program as the eraser and registers the eraser's command line
 * in the machine store. Most tests take a Machine() snapshot first and compare it afterwards, so
 * cancelled, failed or uninstalled runs must leave every file as they found it. Cancelling is
 * driven from the observer given to SetObserver, which sees each step as it happens. The last
 * tests feed in hostile archive entries and extra-file names and check that they are refused and
 * not recorded.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "setup/pending_deletions.h"
#include "setup/uninstall_registration.h"
#include "tests/setup/install_fixture.h"

namespace drelm::setup {
namespace {

using testing::InstallFixture;
using testing::TMadeKind;

// Gives the fixture a suite name of its own; places_, source_, description_ and machine_ all come
// from InstallFixture.
class Installation : public InstallFixture {};

TEST_F(Installation, InstallsRecordsAndRegisters) {
  TInstallation installation(places_, source_, description_);
  // The second argument asks for the desktop entry; with true that entry is also recorded, as the
  // last line of the record.
  const TInstallResult result = installation.Run(Destination(), true);
  ASSERT_EQ(result.Outcome, TInstallOutcome::Completed) << result.Message;
  const std::string target = Destination() + "/";
  EXPECT_EQ(drelm::testing::ReadFile(target + "bin/testapp"), "#!/bin/sh\necho hello\n");
  EXPECT_EQ(result.UninstallFile, target + ".uninstall.uif");
  const std::string desktop = (places_.ApplicationsDir / "TestApp.desktop").string();
  // The expected record keeps this order: the target and name header, then the [Uninstall] extra
  // file settings.txt before it even exists, then the archive entries with the explicit bin folder
  // before its file, then the implied folders share/doc and share after their contents, and the
  // desktop entry last. Every line ends in CRLF and the labels are padded to one width.
  EXPECT_EQ(drelm::testing::ReadFile(result.UninstallFile),
            "TARGETDIR: " + target + "\r\n" +
                "APPNAME:   TestApp\r\n"
                "FIL:       " +
                target + "settings.txt\r\n" + "DIR:       " + target + "bin\r\n" + "FIL:       " + target +
                "bin/testapp\r\n" + "FIL:       " + target + "share/testapp.svg\r\n" +
                "FIL:       " + target + "share/doc/readme.txt\r\n" + "FIL:       " + target + "README\r\n" +
                "DIR:       " + target + "share/doc\r\n" + "DIR:       " + target + "share\r\n" +
                "FIL:       " + desktop + "\r\n");
  const std::string entry = drelm::testing::ReadFile(desktop);
  // Exec quotes the full program path taken from MainExe, Icon joins the target with the ini's
  // Icon value, and Name is AppName without the version.
  EXPECT_NE(entry.find("Exec=\"" + target + "bin/testapp\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Icon=" + target + "share/testapp.svg\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Name=TestApp\n"), std::string::npos) << entry;

  // One registration per install; DisplayName is AppName plus AppVersion, as in "TestApp 1.2".
  const std::vector<TRegistration> registrations = ReadRegistrations(places_.MachineStoreFile);
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].AppName, "TestApp");
  EXPECT_EQ(registrations[0].DisplayName, "TestApp 1.2");
  // The registered command line is the eraser, the word KILL and the quoted record path; these are
  // the same two arguments the round-trip test passes to RunUninstall.
  EXPECT_EQ(registrations[0].CommandLine,
            (places_.WindowsDir / "eraser").string() + " KILL \"" + target + ".uninstall.uif\"");
  // The content is what MakeSetupFolder wrote to SETUP.UNI.
  EXPECT_EQ(drelm::testing::ReadFile(places_.WindowsDir / "eraser"), "#!/bin/sh\nexit 0\n");
  struct stat info {};
  ASSERT_EQ(stat((places_.WindowsDir / "eraser").c_str(), &info), 0);
  // Masking with 0777 compares only the permission bits: executable by all, writable only by the
  // owner.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  const TInstallProgress progress = installation.Progress();
  EXPECT_EQ(progress.Status, "Installation completed!");
  EXPECT_EQ(progress.TotalPosition, 5);
  EXPECT_EQ(progress.TotalMax, 5);
}

TEST_F(Installation, WithoutShortcutNoDesktopEntryIsRecorded) {
  TInstallation installation(places_, source_, description_);
  const TInstallResult result = installation.Run(Destination(), false);
  ASSERT_EQ(result.Outcome, TInstallOutcome::Completed) << result.Message;
  // With false, ApplicationsDir stays empty and no .desktop path reaches the record.
  EXPECT_TRUE(std::filesystem::is_empty(places_.ApplicationsDir));
  EXPECT_EQ(drelm::testing::ReadFile(result.UninstallFile).find(".desktop"), std::string::npos);
}

TEST_F(Installation, ADestinationThatDoesNotExistIsMadeWithItsParents) {
  TInstallation installation(places_, source_, description_);
  // None of root/new/deeper exists yet, so the run must make the whole chain of parents.
  const std::string deep = (machine_.Path() / "root/new/deeper/App").string();
  ASSERT_EQ(installation.Run(deep, false).Outcome, TInstallOutcome::Completed);
  EXPECT_TRUE(std::filesystem::exists(deep + "/bin/testapp"));
}

TEST_F(Installation, InstallThenUninstallLeavesTheMachineAsItWas) {
  const auto before = Machine();
  TInstallation installation(places_, source_, description_);
  const TInstallResult result = installation.Run(Destination(), true);
  ASSERT_EQ(result.Outcome, TInstallOutcome::Completed) << result.Message;
  // settings.txt is named by file1 in [Uninstall], so a file the application makes after the
  // install is still listed and must be removed, or the final snapshot would differ.
  drelm::testing::WriteFile(Destination() + "/settings.txt", "made by the application");
  testing::TRecordingPrompt prompt;
  EXPECT_EQ(RunUninstall({"KILL", result.UninstallFile.string()}, prompt, UninstallOptions()),
            TUninstallOutcome::Succeeded);
  EXPECT_EQ(prompt.Shown.back(), "Uninstall: Uninstall successful!");
  // Deletions the uninstall left pending are carried out before the snapshot is compared.
  CarryOutPendingDeletions(places_);
  EXPECT_EQ(Machine(), before);
  EXPECT_TRUE(ReadRegistrations(places_.MachineStoreFile).empty());
}

// Cancelling at any step leaves nothing behind and registers nothing.
TEST_F(Installation, CancelAtAnyStepLeavesNothingBehind) {
  // Each case names a step and which of its notices to cancel on; steps sent once per archive
  // entry are also cancelled at their third notice, part-way through unpacking.
  const struct {
    TInstallStep Step;
    std::vector<int> Occurrences;
  } cases[] = {{TInstallStep::TargetMade, {1}},    {TInstallStep::Listed, {1, 3}},
               {TInstallStep::Extracting, {1, 3}}, {TInstallStep::Data, {1, 3}},
               {TInstallStep::Extracted, {1, 3}},  {TInstallStep::Shortcut, {1}},
               {TInstallStep::Registration, {1}}};
  const auto before = Machine();
  for (const auto& c : cases) {
    const TInstallStep step = c.Step;
    for (const int occurrence : c.Occurrences) {
      TInstallation installation(places_, source_, description_);
      int seen = 0;
      installation.SetObserver([&](TInstallStep now, const std::string&) {
        // Cancel is called from inside the observer, on the counted notice of the chosen step.
        if (now == step && ++seen == occurrence) installation.Cancel();
      });
      // The parents of this destination do not exist, so cancelling must also remove the folders
      // the run made.
      const TInstallResult result =
          installation.Run((machine_.Path() / "root/opt/new/TestApp").string(), true);
      // Proves the step was reached exactly this often: each case really cancels instead of
      // running to the end, and no further notice of the step arrives after Cancel.
      ASSERT_EQ(seen, occurrence) << static_cast<int>(step);
      EXPECT_EQ(result.Outcome, TInstallOutcome::Cancelled) << static_cast<int>(step) << " " << occurrence;
      EXPECT_EQ(Machine(), before) << static_cast<int>(step) << " " << occurrence;
      EXPECT_TRUE(ReadRegistrations(places_.MachineStoreFile).empty());
    }
  }
}

TEST_F(Installation, ADamagedArchiveFailsWithItsTextAndLeavesNothing) {
  std::string bytes = drelm::testing::ReadFile(source_ / "SETUP.RAR");
  // Inverts every third byte from the middle up to eight bytes before the end, so the first half
  // and the last eight bytes stay intact.
  for (std::size_t i = bytes.size() / 2; i < bytes.size() - 8; i += 3)
    bytes[i] = static_cast<char>(~bytes[i]);
  drelm::testing::WriteFile(source_ / "SETUP.RAR", bytes);
  const auto before = Machine();
  TInstallation installation(places_, source_, description_);
  const TInstallResult result = installation.Run(Destination(), true);
  EXPECT_EQ(result.Outcome, TInstallOutcome::Failed);
  // The reader's damage text is prefixed with "Archive Error: " and shown under the caption
  // checked next.
  EXPECT_EQ(result.Message, "Archive Error: CRC error, data damaged");
  EXPECT_EQ(result.Caption, "Critical Error");
  EXPECT_EQ(Machine(), before);
}

TEST_F(Installation, AMissingUninstallerFailsAndLeavesNothing) {
  // Without SETUP.UNI the eraser cannot be placed, and the run must still leave nothing behind.
  std::filesystem::remove(source_ / "SETUP.UNI");
  const auto before = Machine();
  TInstallation installation(places_, source_, description_);
  const TInstallResult result = installation.Run(Destination(), true);
  EXPECT_EQ(result.Outcome, TInstallOutcome::Failed);
  EXPECT_EQ(result.Message, "Could not move uninstall executable to windows directory!");
  EXPECT_EQ(Machine(), before);
}

TEST_F(Installation, UnusableDestinationsAreRefused) {
  const auto before = Machine();
  // Refused are a relative path, the root, an empty string, and absolute paths that hold a double
  // quote, a .. component or a newline; quotes and line breaks act as delimiters in the quoted
  // command line and in the line-based record shown above.
  for (const std::string& destination :
       std::vector<std::string>{"relative/App", "/", "", (machine_.Path() / "a\"b").string(),
                                (machine_.Path() / "x/../y").string(), (machine_.Path() / "x\ny").string()}) {
    TInstallation installation(places_, source_, description_);
    const TInstallResult result = installation.Run(destination, true);
    EXPECT_EQ(result.Outcome, TInstallOutcome::Failed) << destination;
    EXPECT_FALSE(result.Message.empty());
  }
  EXPECT_EQ(Machine(), before);
}

TEST_F(Installation, HostileEntriesAreRefusedNotRecordedAndNotWritten) {
  // A folder beside the destination that no entry may reach.
  const std::filesystem::path outside = machine_ / "outside";
  drelm::testing::MakeFolder(outside);
  // Two entries aim outside, one by .. and one by an absolute path; escape links outside; inner
  // links inside to bin; and inner/through would write through that link.
  testing::MakeSetupFolder(source_,
                           {{"../../outside/dotdot", TMadeKind::File, "evil"},
                            {outside.string() + "/absolute", TMadeKind::File, "evil"},
                            {"escape", TMadeKind::SymbolicLink, "../../../outside"},
                            {"inner", TMadeKind::SymbolicLink, "bin"},
                            {"inner/through", TMadeKind::File, "evil"},
                            {"bin/testapp", TMadeKind::File, "app", 0755}},
                           testing::kTestIni);
  TInstallation installation(places_, source_, description_);
  const TInstallResult result = installation.Run(Destination(), false);
  ASSERT_EQ(result.Outcome, TInstallOutcome::Completed) << result.Message;
  // Four refusals: dotdot, absolute, escape and inner/through; the inside link inner and
  // bin/testapp are kept.
  EXPECT_EQ(result.Refusals.size(), 4u);
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  const std::string recorded = drelm::testing::ReadFile(result.UninstallFile);
  EXPECT_EQ(recorded.find("outside"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("escape"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("through"), std::string::npos) << recorded;
  // Nothing is written through the inner link into bin.
  EXPECT_FALSE(std::filesystem::exists(Destination() + "/bin/through"));
  EXPECT_EQ(std::filesystem::read_symlink(Destination() + "/inner"), "bin");
}

TEST_F(Installation, ExtraFilesThatLeadOutsideAreNotRecorded) {
  // file1 and file2 lead outside the destination; file3 stays inside and is made by no archive
  // entry.
  drelm::testing::WriteFile(source_ / "SETUP.INI",
                            "[Setup]\nAppName=TestApp\nFolderName=TestApp\nMainExe=bin/testapp\n"
                            "[Uninstall]\nfiles=3\nfile1=../../victim\nfile2=/etc/passwd\nfile3=ok.txt\n");
  // The new SETUP.INI is read here and passed in place of description_.
  const auto description = ReadSetupDescription(source_);
  TInstallation installation(places_, source_, *description);
  const TInstallResult result = installation.Run(Destination(), false);
  ASSERT_EQ(result.Outcome, TInstallOutcome::Completed);
  const std::string recorded = drelm::testing::ReadFile(result.UninstallFile);
  EXPECT_EQ(recorded.find("victim"), std::string::npos);
  EXPECT_EQ(recorded.find("passwd"), std::string::npos);
  // ok.txt is still recorded under the destination, though nothing in the archive makes it.
  EXPECT_NE(recorded.find("FIL:       " + Destination() + "/ok.txt\r\n"), std::string::npos);
  // One refusal each, for victim and for passwd.
  EXPECT_EQ(result.Refusals.size(), 2u);
}

TEST(ProposedDestination, ProgramsFolderAndFolderName) {
  TSetupPlaces places;
  places.ProgramFilesDir = "/home/u/.local/opt";
  TSetupDescription description;
  description.FolderName = "DrelmFTP";
  // The destination is ProgramFilesDir joined with FolderName.
  EXPECT_EQ(ProposedDestination(places, description), "/home/u/.local/opt/DrelmFTP");
  description.FolderName.clear();
  EXPECT_EQ(ProposedDestination(places, description), "/home/u/.local/opt/");
  description.FolderName = "../../etc";
  // A FolderName that climbs out is dropped, the same as an empty one, which leaves only a
  // trailing slash.
  EXPECT_EQ(ProposedDestination(places, description), "/home/u/.local/opt/");
}

}  // namespace
}  // namespace drelm::setup

namespace drelm::setup {
namespace {

// Real archives as the setup's archive: a RAR installs and uninstalls
// completely; a damaged one and an encrypted one end with the archive's
// error text and leave nothing.
class InstallationFromRealArchives : public testing::InstallFixture {
 protected:
  void SetUp() override {
    fixtures_ = testing::FixtureFolder();
    // When no folder of real archives is found, FixtureFolder returns an empty path and every test
    // here is skipped.
    if (fixtures_.empty()) GTEST_SKIP() << "the folder of real archives is absent";
  }
  void UseArchive(const char* name) {
    // Replaces the archive in source_ with the named real one and keeps SETUP.INI and SETUP.UNI.
    std::filesystem::copy_file(fixtures_ / name, source_ / "SETUP.RAR",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::path fixtures_;
};

TEST_F(InstallationFromRealArchives, RarInstallsAndUninstallsCompletely) {
  const auto before = Machine();
  // Every archive goes into the same destination; this works because each iteration's uninstall
  // restores the snapshot first.
  for (const char* name :
       {"libarchive/test_read_format_rar.rar", "libarchive/test_read_format_rar_compress_normal.rar",
        "libarchive/test_read_format_rar5_unicode.rar"}) {
    UseArchive(name);
    TInstallation installation(places_, source_, description_);
    const TInstallResult result = installation.Run(Destination(), true);
    ASSERT_EQ(result.Outcome, TInstallOutcome::Completed) << name << ": " << result.Message;
    EXPECT_GT(installation.Progress().TotalMax, 0) << name;
    EXPECT_EQ(installation.Progress().TotalPosition, installation.Progress().TotalMax) << name;
    testing::TRecordingPrompt prompt;
    EXPECT_EQ(RunUninstall({"KILL", result.UninstallFile.string()}, prompt, UninstallOptions()),
              TUninstallOutcome::Succeeded)
        << name;
    CarryOutPendingDeletions(places_);
    EXPECT_EQ(Machine(), before) << name;
  }
}

TEST_F(InstallationFromRealArchives, DamagedAndEncryptedArchivesEndWithTheirText) {
  const auto before = Machine();
  for (const char* name :
       {"libarchive/test_read_format_rar_invalid1.rar", "libarchive/test_read_format_rar_encryption_data.rar",
        "sflock/sflock_encrypted.rar", "libarchive/test_read_format_rar_encryption_header.rar",
        "sflock/partial.zip"}) {
    UseArchive(name);
    TInstallation installation(places_, source_, description_);
    const TInstallResult result = installation.Run(Destination(), true);
    EXPECT_EQ(result.Outcome, TInstallOutcome::Failed) << name;
    // Damaged, encrypted and partial archives, the zip included, all end with the same damage
    // text.
    EXPECT_EQ(result.Message, "Archive Error: CRC error, data damaged") << name;
    EXPECT_EQ(Machine(), before) << name;
  }
}

}  // namespace
}  // namespace drelm::setup

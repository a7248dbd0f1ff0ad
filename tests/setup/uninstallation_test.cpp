/*
 * Runs RunUninstall from start to end against the machine layout that InstallFixture provides.
 * Each test installs a folder with its uninstall file, a registration in the machine store and the
 * shared uninstaller program, then runs the uninstaller with a recording prompt. It then checks
 * what was removed, what the prompt showed and which registrations remain. Install must come
 * before Uninstall, because Install sets uninstall_file_ and Uninstall passes it as the file
 * argument. The cases cover the command line, declining, partial failure, refusing paths outside
 * the folder, symbolic links, self-deletion on both platform families and the pending-deletion
 * list that a later run carries out.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "setup/pending_deletions.h"
#include "setup/uninstall_info.h"
#include "setup/uninstall_registration.h"
#include "tests/setup/install_fixture.h"

namespace drelm::setup {
namespace {

using testing::TRecordingPrompt;

class Uninstallation : public testing::InstallFixture {
 protected:
  // An installed folder with the given uninstall lines (paths relative to
  // the folder), its registration and the shared uninstaller.
  std::string Install(const std::vector<std::pair<TUninstallLineKind, std::string>>& lines) {
    // Every call uses the same folder, so a test that installs twice (OlderFamilyWritesWininit)
    // installs over the earlier one.
    const std::string root = (places_.ProgramFilesDir / "App").string();
    drelm::testing::MakeFolder(root);
    TUninstallInfo info;
    info.TargetDir = root + "/";
    info.AppName = "App";
    // Entries that start with '/' are kept as they are, which lets a test list paths outside the
    // installed folder; all others are joined to the root.
    for (const auto& [kind, relative] : lines)
      info.Lines.push_back({kind, relative.front() == '/' ? relative : root + "/" + relative});
    // The uninstall file lies directly in the folder named by TargetDir;
    // AFileThatDoesNotLieInItsFolderIsRefused shows that the uninstaller depends on this
    // placement.
    uninstall_file_ = root + "/" + std::string(kUninstallFileName);
    EXPECT_TRUE(SaveUninstallInfo(uninstall_file_, info));
    std::string error;
    // The registration's command line names the shared uninstaller together with this file, which
    // is how TheSharedUninstallerStaysWhileAnotherApplicationNeedsIt finds a second user of the
    // same program.
    EXPECT_TRUE(WriteRegistration(places_.MachineStoreFile, "App", "App 1",
                                  UninstallCommandLine(UninstallOptions().OwnProgram, uninstall_file_),
                                  error));
    // The program file must exist so that its scheduled deletion has something to remove.
    drelm::testing::WriteFile(UninstallOptions().OwnProgram, "program");
    return root;
  }

  TUninstallOutcome Uninstall(TRecordingPrompt& prompt) {
    return RunUninstall({"KILL", uninstall_file_}, prompt, UninstallOptions());
  }

  // Empty until Install runs.
  std::string uninstall_file_;
};

// A malformed command line fails before any prompt appears. A usable one shows the confirmation
// first and only then reports the missing file. A lone "KILL" counts as usable, a lone "other"
// does not, and any three arguments are wrong whatever their case.
TEST_F(Uninstallation, CommandLineRules) {
  const std::string root = Install({});
  const struct {
    std::vector<std::string> Arguments;
    TUninstallOutcome Outcome;
  } cases[] = {
      {{}, TUninstallOutcome::WrongCommandLine},
      {{"other"}, TUninstallOutcome::WrongCommandLine},
      {{"kill", "x", "y"}, TUninstallOutcome::WrongCommandLine},
      {{"KILL"}, TUninstallOutcome::Missing},
      {{"KILL", ""}, TUninstallOutcome::Missing},
      {{"anything", (machine_.Path() / "none.uif").string()}, TUninstallOutcome::Missing},
  };
  for (const auto& c : cases) {
    TRecordingPrompt prompt;
    EXPECT_EQ(RunUninstall(c.Arguments, prompt, UninstallOptions()), c.Outcome);
    // No case may touch the installation, which the checks after the loop confirm.
    if (c.Outcome == TUninstallOutcome::WrongCommandLine) {
      EXPECT_TRUE(prompt.Shown.empty());
    } else {
      EXPECT_EQ(prompt.Shown, (std::vector<std::string>{std::string("Confirm Uninstall: ") + kConfirmText,
                                                        std::string("Error: ") + kMissingText}));
    }
  }
  EXPECT_TRUE(std::filesystem::exists(root));
  EXPECT_EQ(ReadRegistrations(places_.MachineStoreFile).size(), 1u);
}

// With exactly two arguments the first is not checked, so "remove" works like "KILL".
TEST_F(Uninstallation, TwoArbitraryArgumentsTakeTheSecondAsTheFile) {
  const std::string root = Install({});
  TRecordingPrompt prompt;
  EXPECT_EQ(RunUninstall({"remove", uninstall_file_}, prompt, UninstallOptions()),
            TUninstallOutcome::Succeeded);
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(Uninstallation, NoRemovesNothing) {
  const std::string root = Install({{TUninstallLineKind::File, "a"}});
  drelm::testing::WriteFile(root + "/a", "a");
  // Passing false makes the prompt answer no, so the confirmation is the only thing shown.
  TRecordingPrompt prompt(false);
  EXPECT_EQ(Uninstall(prompt), TUninstallOutcome::Declined);
  EXPECT_EQ(prompt.Shown.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(root + "/a"));
  EXPECT_EQ(ReadRegistrations(places_.MachineStoreFile).size(), 1u);
}

// With no lines at all, the uninstall file, the now empty folder and the registration all go, and
// the success message comes last.
TEST_F(Uninstallation, OnlyTheHeaderLinesRemoveTheFileTheFolderAndTheRegistration) {
  const std::string root = Install({});
  TRecordingPrompt prompt;
  EXPECT_EQ(Uninstall(prompt), TUninstallOutcome::Succeeded);
  EXPECT_EQ(prompt.Shown.back(), std::string("Uninstall: ") + kSuccessText);
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_TRUE(ReadRegistrations(places_.MachineStoreFile).empty());
}

TEST_F(Uninstallation, MissingFilesAreFineAndFoldersBeforeTheirFilesAreRemovedAfterThem) {
  // Folders are listed before their contents and "never-made" does not exist. The run still
  // succeeds and the root disappears, so folders are removed after their files whatever the
  // listing order, and an absent file does not count as a failure.
  const std::string root = Install({{TUninstallLineKind::Directory, "d"},
                                    {TUninstallLineKind::Directory, "d/e"},
                                    {TUninstallLineKind::File, "d/e/f"},
                                    {TUninstallLineKind::File, "never-made"}});
  drelm::testing::WriteFile(root + "/d/e/f", "f");
  TRecordingPrompt prompt;
  EXPECT_EQ(Uninstall(prompt), TUninstallOutcome::Succeeded);
  EXPECT_FALSE(std::filesystem::exists(root));
}

// "busy" is listed as a file but is a non-empty folder, so it cannot be removed. The outcome is
// SomeFailed, yet "a", the uninstall file and the registration still go.
TEST_F(Uninstallation, WhatCannotBeRemovedIsReportedAndTheRestGoes) {
  const std::string root = Install({{TUninstallLineKind::File, "busy"}, {TUninstallLineKind::File, "a"}});
  drelm::testing::WriteFile(root + "/busy/inside", "a folder where a file was listed");
  drelm::testing::WriteFile(root + "/a", "a");
  TRecordingPrompt prompt;
  EXPECT_EQ(Uninstall(prompt), TUninstallOutcome::SomeFailed);
  EXPECT_EQ(prompt.Shown.back(), std::string("Uninstall: ") + kSomeFailedText);
  EXPECT_FALSE(std::filesystem::exists(root + "/a"));
  EXPECT_TRUE(std::filesystem::exists(root + "/busy/inside"));
  EXPECT_FALSE(std::filesystem::exists(uninstall_file_));
  EXPECT_TRUE(ReadRegistrations(places_.MachineStoreFile).empty());
}

// Each listed path lies outside the folder in a different way: an unrelated absolute path, a ".."
// escape, a sibling "Apple" that only shares the text prefix "App", and an entry one folder down
// in ApplicationsDir. Any one of them makes the whole file refused before anything is removed.
TEST_F(Uninstallation, AFileNamingAnythingOutsideIsRefusedWhole) {
  const std::filesystem::path victim = machine_ / "victim";
  drelm::testing::WriteFile(victim, "keep me");
  for (const std::string& line :
       {victim.string(), (places_.ProgramFilesDir / "App/../../victim").string(),
        (places_.ProgramFilesDir / "Apple").string(), (places_.ApplicationsDir / "sub/x.desktop").string()}) {
    const std::string root = Install({{TUninstallLineKind::File, "a"}, {TUninstallLineKind::File, line}});
    drelm::testing::WriteFile(root + "/a", "a");
    TRecordingPrompt prompt;
    EXPECT_EQ(Uninstall(prompt), TUninstallOutcome::Refused) << line;
    EXPECT_EQ(prompt.Shown.back(), std::string("Error: ") + kRefusedText);
    EXPECT_TRUE(std::filesystem::exists(root + "/a")) << "nothing is removed";
    EXPECT_EQ(ReadRegistrations(places_.MachineStoreFile).size(), 1u);
  }
  EXPECT_EQ(drelm::testing::ReadFile(victim), "keep me");
}

TEST_F(Uninstallation, AFileThatDoesNotLieInItsFolderIsRefused) {
  const std::filesystem::path elsewhere = machine_ / "elsewhere";
  drelm::testing::MakeFolder(elsewhere);
  drelm::testing::WriteFile(elsewhere / "keep", "keep");
  // In every case the listed line, elsewhere/keep, is the same. In the first and third cases it
  // even lies inside TargetDir, so the refusal comes from where the uninstall file sits relative
  // to TargetDir, not from the line itself.
  const struct {
    std::string TargetDir;
    std::filesystem::path File;
  } cases[] = {
      {elsewhere.string() + "/",
       places_.ProgramFilesDir / "App" / kUninstallFileName},              // names another folder
      {"/", elsewhere / kUninstallFileName},                               // the root
      {elsewhere.string() + "/", elsewhere / "sub" / kUninstallFileName},  // not its folder
  };
  for (const auto& c : cases) {
    // This test never calls Install, so the file's folder has to be created here.
    drelm::testing::MakeFolder(c.File.parent_path());
    TUninstallInfo info;
    info.TargetDir = c.TargetDir;
    info.AppName = "App";
    info.Lines.push_back({TUninstallLineKind::File, elsewhere.string() + "/keep"});
    ASSERT_TRUE(SaveUninstallInfo(c.File, info));
    TRecordingPrompt prompt;
    EXPECT_EQ(RunUninstall({"KILL", c.File.string()}, prompt, UninstallOptions()), TUninstallOutcome::Refused)
        << c.TargetDir << " " << c.File;
  }
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "keep"));
}

// Three paths are tested: "link/precious" reaches outside only through the folder link, "link"
// itself is a symbolic link listed as a folder, and "filelink" points at the outside file. The
// outside file must survive all three, and the outcome is SomeFailed.
TEST_F(Uninstallation, NeverFollowsALinkOutOfTheFolder) {
  const std::filesystem::path outside = machine_ / "outside";
  drelm::testing::WriteFile(outside / "precious", "keep");
  const std::string root = Install({{TUninstallLineKind::File, "link/precious"},
                                    {TUninstallLineKind::Directory, "link"},
                                    {TUninstallLineKind::File, "filelink"}});
  // The links are made after Install, which only writes the uninstall file and registration, so
  // the entries already exist when the run starts.
  ASSERT_EQ(symlink(outside.c_str(), (root + "/link").c_str()), 0);
  ASSERT_EQ(symlink((outside / "precious").c_str(), (root + "/filelink").c_str()), 0);
  TRecordingPrompt prompt;
  EXPECT_EQ(Uninstall(prompt), TUninstallOutcome::SomeFailed);
  EXPECT_EQ(drelm::testing::ReadFile(outside / "precious"), "keep");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root + "/filelink")))
      << "a link itself is removed, not what it leads to";
}

// On the newer family the program's path is appended as one line to PendingDeletionFile. The
// program stays in place until CarryOutPendingDeletions runs, which then removes the program and
// the list and reports one deletion.
TEST_F(Uninstallation, SchedulesItsOwnDeletionOnTheNewerFamily) {
  Install({});
  TRecordingPrompt prompt;
  ASSERT_EQ(Uninstall(prompt), TUninstallOutcome::Succeeded);
  EXPECT_EQ(drelm::testing::ReadFile(places_.PendingDeletionFile), UninstallOptions().OwnProgram + "\n");
  EXPECT_TRUE(std::filesystem::exists(UninstallOptions().OwnProgram)) << "deleted only at the next run";
  EXPECT_EQ(CarryOutPendingDeletions(places_), 1);
  EXPECT_FALSE(std::filesystem::exists(UninstallOptions().OwnProgram));
  EXPECT_FALSE(std::filesystem::exists(places_.PendingDeletionFile));
}

// kPlatformWindows95 switches to the older family. The program's path is written as a "NUL=" entry
// under [rename] in WININIT.INI in WindowsDir.
TEST_F(Uninstallation, OlderFamilyWritesWininit) {
  const std::filesystem::path wininit = places_.WindowsDir / "WININIT.INI";
  const std::string own = UninstallOptions().OwnProgram;
  Install({});
  TUninstallOptions options = UninstallOptions();
  options.PlatformId = kPlatformWindows95;
  TRecordingPrompt prompt;
  ASSERT_EQ(RunUninstall({"KILL", uninstall_file_}, prompt, options), TUninstallOutcome::Succeeded);
  EXPECT_EQ(drelm::testing::ReadFile(wininit), "[rename]\r\nNUL=" + own + "\r\n");
  // With a WININIT.INI there, only the line is appended.
  drelm::testing::WriteFile(wininit, "[rename]\r\nNUL=" + own + "\r\n");
  // The second run finds the file present and appends a second identical entry.
  // CarryOutPendingDeletions still reports one deletion, since the second entry names a file that
  // is already gone, and it then removes WININIT.INI.
  Install({});
  ASSERT_EQ(RunUninstall({"KILL", uninstall_file_}, prompt, options), TUninstallOutcome::Succeeded);
  EXPECT_EQ(drelm::testing::ReadFile(wininit), "[rename]\r\nNUL=" + own + "\r\nNUL=" + own + "\r\n");
  EXPECT_EQ(CarryOutPendingDeletions(places_), 1);
  EXPECT_FALSE(std::filesystem::exists(own));
  EXPECT_FALSE(std::filesystem::exists(wininit));
}

// WindowsDir does not exist, so WININIT.INI cannot be written. The run ends after the confirmation
// with no final message, and the registration is kept.
TEST_F(Uninstallation, OlderFamilyWithoutAWritableWindowsFolderEndsBeforeTheRegistration) {
  Install({});
  TUninstallOptions options = UninstallOptions();
  options.PlatformId = kPlatformWindows95;
  options.Places.WindowsDir = machine_ / "no-such-folder";
  options.OwnProgram = (options.Places.WindowsDir / "eraser").string();
  TRecordingPrompt prompt;
  EXPECT_EQ(RunUninstall({"KILL", uninstall_file_}, prompt, options), TUninstallOutcome::EndedEarly);
  EXPECT_EQ(prompt.Shown.size(), 1u) << "no final message";
  EXPECT_EQ(ReadRegistrations(places_.MachineStoreFile).size(), 1u);
}

// A second registration names the same uninstaller program, so no deletion is scheduled and only
// App's registration is removed.
TEST_F(Uninstallation, TheSharedUninstallerStaysWhileAnotherApplicationNeedsIt) {
  Install({});
  std::string error;
  ASSERT_TRUE(WriteRegistration(
      places_.MachineStoreFile, "Other", "Other 1",
      UninstallCommandLine(UninstallOptions().OwnProgram, "/elsewhere/.uninstall.uif"), error));
  TRecordingPrompt prompt;
  ASSERT_EQ(Uninstall(prompt), TUninstallOutcome::Succeeded);
  EXPECT_FALSE(std::filesystem::exists(places_.PendingDeletionFile));
  EXPECT_EQ(ReadRegistrations(places_.MachineStoreFile).size(), 1u);
  EXPECT_EQ(ReadRegistrations(places_.MachineStoreFile)[0].AppName, "Other");
}

// The list holds four paths: one outside WindowsDir, a folder inside it, a program that a
// registration still names, and a ".." path that leads outside. None of them qualifies, so the
// count is 0 and every target survives.
TEST_F(Uninstallation, PendingDeletionsTouchOnlyTheUninstallerFolder) {
  const std::filesystem::path victim = machine_ / "victim";
  drelm::testing::WriteFile(victim, "keep");
  drelm::testing::MakeFolder(places_.WindowsDir / "folder");
  const std::string still_needed = (places_.WindowsDir / "needed").string();
  drelm::testing::WriteFile(still_needed, "x");
  std::string error;
  // The registration's command line begins with still_needed, which is what marks that program as
  // in use.
  ASSERT_TRUE(
      WriteRegistration(places_.MachineStoreFile, "Other", "Other", still_needed + " KILL \"/x\"", error));
  drelm::testing::WriteFile(places_.PendingDeletionFile,
                            victim.string() + "\n" + (places_.WindowsDir / "folder").string() + "\n" +
                                still_needed + "\n" + (places_.WindowsDir / "../victim").string() + "\n");
  EXPECT_EQ(CarryOutPendingDeletions(places_), 0);
  EXPECT_TRUE(std::filesystem::exists(victim));
  EXPECT_TRUE(std::filesystem::exists(places_.WindowsDir / "folder"));
  EXPECT_TRUE(std::filesystem::exists(still_needed));
}

// The store is deleted after installing. The run then ends early after the confirmation, yet the
// App folder is already gone, so files are removed before the store is read.
TEST_F(Uninstallation, WithoutTheStoreTheRunEndsSilently) {
  Install({});
  std::filesystem::remove(places_.MachineStoreFile);
  TRecordingPrompt prompt;
  EXPECT_EQ(Uninstall(prompt), TUninstallOutcome::EndedEarly);
  EXPECT_EQ(prompt.Shown.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(places_.ProgramFilesDir / "App"));
}

}  // namespace
}  // namespace drelm::setup

// The uninstaller's terminal side, and the program itself run on an
// installation made by the install logic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "eraser/command_line.h"
#include "eraser/terminal_prompt.h"
#include "setup/installation.h"
#include "setup/uninstall_registration.h"
#include "tests/setup/setup_test_support.h"
#include "tests/support/child_process.h"

namespace drelm::eraser {
namespace {

// ParseEraserCommandLine takes "--yes" out of the arguments wherever it stands and sets AssumeYes.
// Here it sits before the verb, and the other two arguments keep their order; without the flag,
// AssumeYes stays false.
TEST(EraserCommandLine, YesIsTakenOutWherever) {
  const char* argv[] = {"eraser", "KILL", "--yes", "/x/.uninstall.uif"};
  const TEraserCommandLine parsed = ParseEraserCommandLine(4, argv);
  EXPECT_TRUE(parsed.AssumeYes);
  EXPECT_EQ(parsed.Arguments, (std::vector<std::string>{"KILL", "/x/.uninstall.uif"}));
  const char* plain[] = {"eraser", "KILL"};
  EXPECT_FALSE(ParseEraserCommandLine(2, plain).AssumeYes);
}

TEST(TerminalPrompt, AnswersAndMessages) {
  // Only a "y" or "yes" line confirms. An empty stream, "n" and any other word refuse, unless
  // AssumeYes is set, which confirms even with nothing to read.
  const struct {
    const char* Input;
    bool AssumeYes;
    bool Expected;
  } cases[] = {{"y\n", false, true}, {"yes\n", false, true},    {"n\n", false, false},
               {"", false, false},   {"maybe\n", false, false}, {"", true, true}};
  for (const auto& c : cases) {
    std::istringstream input(c.Input);
    std::ostringstream output;
    std::ostringstream errors;
    TTerminalPrompt prompt(input, output, errors, c.AssumeYes);
    EXPECT_EQ(prompt.Confirm("Sure ?", "Confirm Uninstall"), c.Expected) << c.Input;
    // The question goes to output as "caption: question" whatever the answer; rfind at position 0
    // checks that the output starts with it.
    EXPECT_EQ(output.str().rfind("Confirm Uninstall: Sure ?", 0), 0u);
  }
  std::istringstream input;
  std::ostringstream output;
  std::ostringstream errors;
  TTerminalPrompt prompt(input, output, errors, false);
  // Information goes to the output stream and errors to the error stream, each as "caption: text"
  // and a newline.
  prompt.ShowInformation("Uninstall successful!", "Uninstall");
  prompt.ShowError("missing", "Error");
  EXPECT_EQ(output.str(), "Uninstall: Uninstall successful!\n");
  EXPECT_EQ(errors.str(), "Error: missing\n");
}

// The built program, started as the registration's command line says, with
// the setup places below a temporary root.
class EraserProgram : public ::testing::Test {
 protected:
  // The install needs its target folders present under the temporary root. The source folder holds
  // the test application's files and setup description, which each test installs from.
  EraserProgram() {
    places_ = setup::SetupPlacesUnder(machine_.Path() / "root");
    for (const auto* folder : {&places_.ProgramFilesDir, &places_.WindowsDir, &places_.ApplicationsDir})
      drelm::testing::MakeFolder(*folder);
    setup::testing::MakeSetupFolder(machine_ / "source", setup::testing::TestAppEntries(),
                                    setup::testing::kTestIni);
  }

  int RunEraser(const std::vector<std::string>& arguments,
                const std::string& program = DRELM_ERASER_PROGRAM) {
    // DRELM_SETUP_ROOT makes the child use the temporary root. Both display variables are removed
    // so the child runs with no display.
    setenv("DRELM_SETUP_ROOT", (machine_.Path() / "root").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The child's output goes to eraser.log, which Log reads back for the expectations and failure
    // messages.
    drelm::testing::TChildProcess child(argv, machine_ / "eraser.log");
    // A child still running after 20000 ms gives no status; the expectation below then fails and
    // -1 is returned.
    const std::optional<int> status = child.WaitExit(drelm::testing::TMillis(20000));
    // Removed again so later tests in the same process do not inherit the root.
    unsetenv("DRELM_SETUP_ROOT");
    EXPECT_TRUE(status.has_value());
    // Only a normal exit gives its status; a child ended by a signal also yields -1.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

  std::string Log() const { return drelm::testing::ReadFile(machine_ / "eraser.log"); }

  drelm::testing::TTempFolder machine_{"eraser-program"};
  setup::TSetupPlaces places_;
};

TEST_F(EraserProgram, YesRemovesTheInstallationAndReports) {
  // Taken before the install, so the tree after the uninstall can be compared with the machine as
  // it was.
  const auto before = setup::testing::TreeListing(machine_.Path() / "root");
  setup::TInstallation installation(places_, machine_ / "source",
                                    *setup::ReadSetupDescription(machine_ / "source"));
  const setup::TInstallResult result = installation.Run((places_.ProgramFilesDir / "TestApp").string(), true);
  ASSERT_EQ(result.Outcome, setup::TInstallOutcome::Completed);
  EXPECT_EQ(RunEraser({"--yes", "KILL", result.UninstallFile.string()}), 0) << Log();
  EXPECT_NE(Log().find("Uninstall: Uninstall successful!"), std::string::npos) << Log();
  EXPECT_TRUE(setup::ReadRegistrations(places_.MachineStoreFile).empty());
  auto after = setup::testing::TreeListing(machine_.Path() / "root");
  // The store file is left out of the comparison; that its registrations are gone is checked
  // above.
  after.erase("machine.store");
  after.erase("windows/eraser");  // the program is not in the Windows folder: nothing of it is scheduled
  EXPECT_EQ(after, before);
}

TEST_F(EraserProgram, WithoutADisplayOrAnAnswerNothingIsRemoved) {
  setup::TInstallation installation(places_, machine_ / "source",
                                    *setup::ReadSetupDescription(machine_ / "source"));
  const setup::TInstallResult result =
      installation.Run((places_.ProgramFilesDir / "TestApp").string(), false);
  ASSERT_EQ(result.Outcome, setup::TInstallOutcome::Completed);
  // With no --yes and no display, the question still reaches the log and the exit status is 0, yet
  // the uninstall file stays.
  EXPECT_EQ(RunEraser({"KILL", result.UninstallFile.string()}), 0) << Log();
  EXPECT_NE(Log().find("Confirm Uninstall: Are you sure you want to remove the selected application ?"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(result.UninstallFile));
}

// Started from the Windows folder stand-in as registered, on the older
// family (injected platform id): its own deletion goes to WININIT.INI.
TEST_F(EraserProgram, TheOlderFamilyWritesWininitForItsOwnFile) {
  setup::TInstallation installation(places_, machine_ / "source",
                                    *setup::ReadSetupDescription(machine_ / "source"));
  const setup::TInstallResult result = installation.Run((places_.ProgramFilesDir / "TestApp").string(), true);
  ASSERT_EQ(result.Outcome, setup::TInstallOutcome::Completed);
  // The program is copied into the Windows folder and started from there, so it has to schedule
  // its own file's deletion.
  const std::filesystem::path own = places_.WindowsDir / "eraser";
  std::filesystem::copy_file(DRELM_ERASER_PROGRAM, own, std::filesystem::copy_options::overwrite_existing);
  // Set only around this run, so the other tests keep the default family.
  setenv("DRELM_PLATFORM_ID", "1", 1);
  const int status = RunEraser({"--yes", "KILL", result.UninstallFile.string()}, own.string());
  unsetenv("DRELM_PLATFORM_ID");
  EXPECT_EQ(status, 0) << Log();
  // The scheduled deletion is a [rename] section whose one line maps NUL to the program's path,
  // with CRLF line ends; no pending deletion file is written.
  EXPECT_EQ(drelm::testing::ReadFile(places_.WindowsDir / "WININIT.INI"),
            "[rename]\r\nNUL=" + own.string() + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(places_.PendingDeletionFile));
  EXPECT_FALSE(std::filesystem::exists(places_.ProgramFilesDir / "TestApp"));
}

TEST_F(EraserProgram, AMissingFileIsReportedWithStatusOne) {
  // A .uif that does not exist ends with status 1 and the error in the log, even with --yes.
  EXPECT_EQ(RunEraser({"--yes", "KILL", (machine_.Path() / "none.uif").string()}), 1);
  EXPECT_NE(
      Log().find(
          "Error: Uninstall information for selected application is missing, please remove files manually !"),
      std::string::npos)
      << Log();
}

}  // namespace
}  // namespace drelm::eraser

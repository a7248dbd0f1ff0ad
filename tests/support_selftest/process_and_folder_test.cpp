/*
 * Checks the temp-folder and child-process helpers. A TTempFolder exists while in scope and is
 * deleted with everything in it afterwards. The numbered-name helpers pad to one width per count.
 * TChildProcess captures output, reports exit statuses, ends a program that ignores TERM with
 * SIGKILL, and reports a missing program as a system_error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tests/support/child_process.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/temp_folder.h"

namespace drelm::testing {
namespace {

TEST(TempFolder, HoldsFilesUntilItGoes) {
  std::filesystem::path path;
  {
    TTempFolder folder("drelm-selftest");
    path = folder.Path();
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_THAT(path.filename().string(), ::testing::StartsWith("drelm-selftest-"));
    // The length 10 is given so the embedded NUL is kept: "bin", NUL, "ary", CR LF and 0xff make 3
    // + 1 + 3 + 2 + 1 bytes, checking that WriteFile and ReadFile are binary.
    const std::string bytes("bin\0ary\r\n\xff", 10);
    // deep/er does not exist yet, so WriteFile must create the parent folders.
    WriteFile(folder / "deep/er/file.bin", bytes);
    EXPECT_EQ(ReadFile(folder / "deep/er/file.bin"), bytes);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  // Once the folder is gone, ReadFile reports a missing file by throwing runtime_error.
  EXPECT_THROW(ReadFile(path / "deep/er/file.bin"), std::runtime_error);
}

TEST(TempFolder, NumberedNamesSortInNumberOrder) {
  struct TCase {
    std::size_t number, count;
    const char* name;
  };
  // The width is the digit count of the largest number, count - 1. With 10000 files the numbers
  // run 0 to 9999, so 42 becomes 0042. Eleven files need two digits, 10001 need five, and one or
  // ten need one.
  for (const TCase& c :
       {TCase{0, 1, "f0.txt"}, TCase{9, 10, "f9.txt"}, TCase{0, 11, "f00.txt"}, TCase{42, 10000, "f0042.txt"},
        TCase{9999, 10000, "f9999.txt"}, TCase{5, 10001, "f00005.txt"}}) {
    EXPECT_EQ(NumberedName(c.number, c.count, "f", ".txt"), c.name) << c.number << " of " << c.count;
  }
}

TEST(TempFolder, MakesTenThousandFilesAndSomeFolders) {
  TTempFolder folder;
  MakeNumberedFiles(folder / "many", 10000, "file", ".txt", "x");
  MakeNumberedFolders(folder / "many", 3, "sub");
  std::size_t files = 0, folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "many")) {
    if (entry.is_directory()) {
      ++folders;
    } else {
      ++files;
      // Each file holds the single byte "x".
      EXPECT_EQ(entry.file_size(), 1u);
    }
  }
  EXPECT_EQ(files, 10000u);
  EXPECT_EQ(folders, 3u);
  // With a count of 10000 the last name has exactly four digits; three folders end at sub2.
  EXPECT_TRUE(std::filesystem::exists(folder / "many" / "file9999.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "many" / "sub2"));
}

TEST(ChildProcess, KillsAProgramThatIgnoresTerm) {
  TTempFolder folder;
  const auto log = folder / "child.log";
  // trap '' TERM makes the shell ignore TERM. exec keeps the same PID for sleep, which inherits
  // the ignored signal.
  TChildProcess child({"/bin/sh", "-c", "trap '' TERM; echo ready; exec sleep 30"}, log);
  const pid_t pid = child.Pid();
  ASSERT_GT(pid, 0);
  // Wait (bounded) until the trap is set; a TERM before it would end the
  // shell at once.
  for (int i = 0; i < 500 && ReadFile(log).find("ready") == std::string::npos; ++i) {
    PauseUnlessStopped(TMillis(10), -1);
  }
  ASSERT_EQ(ReadFile(log), "ready\n");
  // Stop is given 200 ms; since TERM is ignored, the status it returns must show SIGKILL.
  const std::optional<int> status = child.Stop(TMillis(200));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  // Stop has reaped the child, so its PID no longer exists.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(child.Pid(), -1);
}

TEST(ChildProcess, ReportsTheExitOfAShortProgram) {
  TTempFolder folder;
  TChildProcess child({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, folder / "log");
  const std::optional<int> status = child.WaitExit(TMillis(5000));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(DescribeWaitStatus(*status), "exit code 3");
  // stdout and stderr land in the same log, in the order written.
  EXPECT_EQ(ReadFile(folder / "log"), "out\nerr\n");
  EXPECT_FALSE(child.Stop().has_value());  // already reaped
}

TEST(ChildProcess, FailsToStartAMissingProgram) {
  TTempFolder folder;
  try {
    // A missing program makes the constructor throw, instead of yielding a child that exits on its
    // own.
    TChildProcess child({"/nonexistent/program"}, folder / "log");
    FAIL() << "started a missing program";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOENT);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("/nonexistent/program"));
  }
}

}  // namespace
}  // namespace drelm::testing

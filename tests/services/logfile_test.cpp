/*
 * Checks how TLogfile writes lines: each ends in CRLF and may carry a timestamp from the clock it
 * was given, and the file is created with owner-only permissions. Writes are dropped unless the
 * log is active, and turning it on appends to any existing file. Once the file is over MaxSize,
 * the next write empties it and starts with a notice. Changing the filename while active moves
 * writing to the new file. A file that cannot be opened raises ELogfileError and leaves the log
 * inactive.
 */
#include "services/logfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

using namespace drelm::services;
using drelm::testing::ReadFile;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

// Every log here reads this clock, so each timestamp is identical and whole file contents can be
// compared as plain strings.
TLogTime FixedTime() { return TLogTime{2026, 3, 7, 9, 5}; }

// Each test gets a fresh temporary folder, a log path inside it and a log on the fixed clock; the
// log starts with no filename and inactive.
class Logfile : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-log"};
  std::string file = (folder / "ftpcmds.txt").string();
  TLogfile log{FixedTime};
};

}  // namespace

TEST(LogTimestampFormat, TwoDigitsEachAndTheSeparators) {
  // Hour and minute, then day, month and a two-digit year, each padded to two digits; the trailing
  // space separates the stamp from the text.
  EXPECT_EQ(LogTimestamp(TLogTime{2026, 3, 7, 9, 5}), "[09:05@07.03.26] ");
  EXPECT_EQ(LogTimestamp(TLogTime{1999, 12, 31, 23, 59}), "[23:59@31.12.99] ");
  EXPECT_EQ(LogTimestamp(TLogTime{2000, 1, 1, 0, 0}), "[00:00@01.01.00] ");
}

TEST_F(Logfile, LinesWithAndWithoutTimestamp) {
  log.SetFilename(file);
  log.SetActive(true);
  log.WriteLine("> USER anonymous");
  // The flag is read at each write, so it affects only the lines written after it is set.
  log.Timestamp = true;
  log.WriteLine("< 331 Password required");
  log.WriteLine("");
  EXPECT_EQ(ReadFile(file),
            "> USER anonymous\r\n[09:05@07.03.26] < 331 Password required\r\n[09:05@07.03.26] \r\n");
  // The new file must be readable and writable by its owner only.
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Logfile, TurningOnAppendsToAnExistingFileAndOpensOnce) {
  WriteFile(file, "earlier line\r\n");
  log.SetFilename(file);
  log.SetActive(true);
  // A second switch-on must not reopen the file, or the expected contents would differ.
  log.SetActive(true);  // no second open
  log.WriteLine("next");
  log.SetActive(false);
  log.WriteLine("while inactive");
  EXPECT_EQ(ReadFile(file), "earlier line\r\nnext\r\n");
}

TEST_F(Logfile, WritingWhileInactiveCreatesNothing) {
  log.SetFilename(file);
  log.WriteLine("lost");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(log.Active());
}

TEST_F(Logfile, FileLargerThanMaxSizeStartsAfreshWithTheNotice) {
  log.SetFilename(file);
  log.MaxSize = 500000;
  log.Timestamp = true;
  WriteFile(file, std::string(500000, 'x'));
  log.SetActive(true);
  log.WriteLine("equal to the limit: appended");
  // 500000 bytes equals the limit but is not over it, so the line is appended: a 17-byte stamp, 28
  // bytes of text and a 2-byte CRLF.
  EXPECT_EQ(std::filesystem::file_size(file), 500000u + 17 + 28 + 2);
  log.WriteLine("next line");
  EXPECT_EQ(ReadFile(file),
            "[09:05@07.03.26] Logfile was flushed (MaxSize exceeded)\r\n[09:05@07.03.26] next line\r\n");
}

TEST_F(Logfile, SmallLimitGrowsByAtMostOneLineBeforeEachFlush) {
  log.SetFilename(file);
  log.MaxSize = 10;
  log.SetActive(true);
  // Ten characters plus CRLF make 12 bytes, over the limit of 10, so the next write flushes first.
  log.WriteLine("0123456789");  // 12 bytes: over the limit afterwards
  log.WriteLine("second");
  EXPECT_EQ(ReadFile(file), "Logfile was flushed (MaxSize exceeded)\r\nsecond\r\n");
  // The notice with its CRLF is 40 bytes, already past 10, so every later write flushes again and
  // the file never holds more than the notice and one line.
  log.WriteLine("third");  // the notice alone passes the limit again
  EXPECT_EQ(ReadFile(file), "Logfile was flushed (MaxSize exceeded)\r\nthird\r\n");
}

TEST_F(Logfile, NoLimitForZeroOrNegativeMaxSize) {
  for (const std::int32_t limit : {0, -1}) {
    const std::string name = (folder / ("log" + std::to_string(limit))).string();
    TLogfile unlimited(FixedTime);
    unlimited.SetFilename(name);
    unlimited.MaxSize = limit;
    WriteFile(name, std::string(1000, 'x'));
    unlimited.SetActive(true);
    unlimited.WriteLine("a");
    unlimited.WriteLine("b");
    // 1000 bytes plus "a\r\n" and "b\r\n" gives 1006: nothing was flushed.
    EXPECT_EQ(std::filesystem::file_size(name), 1006u) << limit;
  }
}

TEST_F(Logfile, RenamingWhileActiveMovesToTheNewFile) {
  log.SetFilename(file);
  log.SetActive(true);
  log.WriteLine("one");
  const std::string other = (folder / "downloads.txt").string();
  log.SetFilename(file);  // same name: nothing happens
  log.SetFilename(other);
  log.WriteLine("two");
  EXPECT_EQ(ReadFile(file), "one\r\n");
  EXPECT_EQ(ReadFile(other), "two\r\n");
  // An empty filename also switches the log off.
  log.SetFilename("");
  EXPECT_FALSE(log.Active());
}

TEST_F(Logfile, FileThatCannotBeOpenedRaisesAndStaysInactive) {
  const std::string bad = (folder / "no-such-folder" / "log.txt").string();
  log.SetFilename(bad);
  try {
    log.SetActive(true);
    FAIL() << "no error";
  } catch (const ELogfileError& error) {
    EXPECT_EQ(std::string(error.what()), "Could not open logfile " + bad);
  }
  EXPECT_FALSE(log.Active());
  // Switching an active log to a name that cannot be opened raises too.
  log.SetFilename(file);
  log.SetActive(true);
  // A failed switch to a new name leaves the log inactive, not still writing to the old file.
  EXPECT_THROW(log.SetFilename(bad), ELogfileError);
  EXPECT_FALSE(log.Active());
}

TEST_F(Logfile, FileDeletedWhileActiveKeepsWritingWithoutError) {
  log.SetFilename(file);
  log.MaxSize = 5;
  log.SetActive(true);
  log.WriteLine("a long first line");
  std::filesystem::remove(file);
  // The flush recreates a file under the same name, so the second line lands where it can be read
  // back.
  EXPECT_NO_THROW(log.WriteLine("second"));  // flushes the (unlinked) file and makes a fresh one
  EXPECT_TRUE(log.Active());
  EXPECT_EQ(ReadFile(file), "Logfile was flushed (MaxSize exceeded)\r\nsecond\r\n");
}

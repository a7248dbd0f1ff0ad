// Texts drelmftp-cli prints: masked passwords, listing lines, progress lines,
// counts and the summary; and the line breaks it refuses in URLs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/command_breaks.h"
#include "cli/count_text.h"
#include "cli/list_command.h"
#include "cli/password_mask.h"
#include "cli/progress_printer.h"
#include "cli/run_summary.h"
#include "engine/command_text.h"
#include "engine/date_time.h"

using namespace drelm;
using namespace drelm::cli;

namespace {

TEST(PasswordMask, OnlyThePasswordIsReplaced) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"ftp://user:secret@host/path/f", "ftp://user:*****@host/path/f"},
      {"ftp://user:se:cr:et@host:2121/", "ftp://user:*****@host:2121/"},
      {"FTP://u:p@h", "FTP://u:*****@h"},
      {"http://u:p@h/x@y", "http://u:*****@h/x@y"},
      {"ftp://user@host/", "ftp://user@host/"},        // no password
      {"ftp://host:21/a:b@c", "ftp://host:21/a:b@c"},  // "@" in the path only
      {"not a url u:p@h", "not a url u:p@h"},
      // The parser's http form: any character stands for the second slash.
      {"http:/xu:p@h/", "http:/xu:*****@h/"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskURLPassword(c.url), c.shown) << c.url;
  EXPECT_EQ(MaskProxyPassword("proxy:8021:user:secret"), "proxy:8021:user:*****");
  EXPECT_EQ(MaskProxyPassword("proxy:8021"), "proxy:8021");
}

TEST(ListingLines, KindSizeIsoDateAndNameLast) {
  engine::TDirListEntry entry;
  entry.Kind = engine::dkFile;
  entry.Name = "read me.txt";
  entry.Size = 5'000'000'000;
  entry.Date = engine::EncodeDate(2024, 3, 9) + engine::EncodeTime(7, 5, 3);
  EXPECT_EQ(ListingLine(entry), "file\t5000000000\t2024-03-09T07:05:03\tread me.txt");
  entry.Kind = engine::dkDirectory;
  entry.Name = "sub";
  entry.Size = 0;
  EXPECT_EQ(ListingLine(entry), "dir\t0\t2024-03-09T07:05:03\tsub");
  entry.Kind = engine::dkLink;
  EXPECT_EQ(ListingLine(entry).substr(0, 5), "link\t");
}

TEST(ProgressLines, FitTheWidthAndShowPercentSpeedAndTimeLeft) {
  TWorkerProgress p;
  p.Name = "a-rather-long-file-name-that-will-not-fit-at-all.iso";
  p.Done = 512 * 1024;
  p.Total = 2048 * 1024;
  p.Speed = 1.5 * 1024 * 1024;
  p.SecondsLeft = 125;
  const std::string line = ProgressLine(p, 60);
  EXPECT_EQ(line.size(), 60u);
  EXPECT_THAT(line, ::testing::HasSubstr("25%"));
  EXPECT_THAT(line, ::testing::HasSubstr("1.5 MB/s"));
  EXPECT_THAT(line, ::testing::HasSubstr("2:05 left"));
  EXPECT_THAT(line, ::testing::StartsWith("..."));
  p.Total = 0;
  EXPECT_THAT(ProgressLine(p, 60), ::testing::HasSubstr("--%"));
  EXPECT_EQ(ShortByteSize(820), "820 B");
  EXPECT_EQ(ShortByteSize(3.25 * 1024 * 1024 * 1024), "3.2 GB");
}

TEST(CountTexts, OneTakesTheSingularEveryOtherCountThePlural) {
  const struct {
    std::int64_t count;
    const char* text;
  } cases[] = {{0, "0 jobs"},   {1, "1 job"},    {2, "2 jobs"},
               {-1, "-1 jobs"}, {11, "11 jobs"}, {101, "101 jobs"}};
  for (const auto& c : cases) EXPECT_EQ(CountText(c.count, "job", "jobs"), c.text) << c.count;
}

TEST(RunSummary, EveryCountInTheNumberItNeeds) {
  const struct {
    TRunCounts counts;
    const char* line;
  } cases[] = {
      {{1, 0, 1, 1}, "1 file, 1 byte, 1 failure, 0.3 s"},
      {{0, 0, 0, 0}, "0 files, 0 bytes, 0 failures, 0.3 s"},
      {{2, 1, 2, 2}, "2 files (1 already complete), 2 bytes, 2 failures, 0.3 s"},
      {{3, 0, 3145768, 0}, "3 files, 3,145,768 bytes, 0 failures, 0.3 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(SummaryLine(c.counts, "0.3 s"), c.line);
}

TEST(CommandBreaks, FtpURLsAreCheckedDecodedHttpURLsAsTheyStand) {
  const struct {
    std::string url;
    bool refused;
  } cases[] = {
      {"ftp://u:p@h/a%0Db", true},        {"ftp://u:p@h/a%0ab", true},
      {"FTP://u:p%00@h/", true},          {"ftp://u:p@h/a\rb", true},
      {"ftp://u:p@h/a\nb", true},         {std::string("ftp://u:p@h/a\0b", 15), true},
      {"http://h/a\r\nHost: x", true},    {"ftp://u:p@h/a%250D", false},  // decoded once: the text "%0D"
      {"http://h/q?a=%0D%0A", false},                                     // sent escaped
      {"ftp://u:p@h/a%0", false},  // a bad escape, for the parser to refuse
      {"ftp://u:p@h/plain name/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(URLHoldsCommandBreak(c.url), c.refused) << VisibleText(c.url);
  EXPECT_TRUE(engine::HoldsCommandBreak(std::string("a\0", 2)));
  EXPECT_FALSE(engine::HoldsCommandBreak("a\tb"));
}

TEST(CommandBreaks, ControlBytesAreShownNotWritten) {
  EXPECT_EQ(VisibleText(std::string("a\r\nb\0c\x1b[2J\x7f\xc3\xa9", 13)),
            "a\\r\\nb\\0c\\x1B[2J\\x7F\xc3\xa9");
  EXPECT_EQ(VisibleText("plain text"), "plain text");
}

}  // namespace

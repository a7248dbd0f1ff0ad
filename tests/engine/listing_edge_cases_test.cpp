// The listing rules at their edges: the "total" line, format detection, the
// unknown format, the made-up parent entry, "." and "..", the DOS name offset,
// and lines that are short, odd or carry impossible dates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/listing_parser.h"
#include "tests/engine/listing_test_support.h"

namespace drelm::engine {
namespace {

using listing_test::At;
using listing_test::FixedClock;
using listing_test::FixedNow;

// One readable line per format: a Unix long listing, a DOS directory whose name holds a blank, and
// fixed columns.
const std::string kUnixLine = "-rw-r--r--   1 ftp      ftp          4096 Mar 05 14:02 report.txt";
const std::string kDosLine = "06-14-24  03:45PM       <DIR>          My Folder";
const std::string kFixedLine = "                 0           DIR   05-12-97   16:44  PSFONTS";

// Feeds `lines` to a fresh parser after Begin; returns the results in order.
struct TFeed {
  // Holds every entry after Feed, starting with the made-up "..", so entries and line results do
  // not line up one to one.
  std::vector<TDirListEntry> Entries;
  // One result per input line, in input order.
  std::vector<TLineResult> Results;
  // Read after the last line, so it shows what detection settled on.
  TListingFormat Format = TListingFormat::Undetermined;
};
// The clock defaults to the fixed "now" of the support header; tests that need another day pass
// their own.
TFeed Feed(const std::vector<std::string>& lines, TClock clock = FixedClock()) {
  TFeed feed;
  TListingParser parser(std::move(clock));
  // Begin must come first: it resets the vector to the single ".." entry and clears the detected
  // format.
  parser.Begin(feed.Entries);
  for (const std::string& line : lines) feed.Results.push_back(parser.ParseLine(line, feed.Entries));
  feed.Format = parser.Format();
  return feed;
}

// Short names so that expected result rows fit on one line.
constexpr auto kAdded = TLineResult::Added;
constexpr auto kSkipped = TLineResult::Skipped;
constexpr auto kError = TLineResult::Error;
using Results = std::vector<TLineResult>;

// Begin throws away whatever the vector held, here two entries. It leaves only "..": a directory
// with no attributes, size 0 and the clock's time. Parsed entries are appended after it.
TEST(ListingParent, MadeUpParentEntryComesFirstAndReplacesOldEntries) {
  TListingParser parser(FixedClock());
  std::vector<TDirListEntry> entries(2);
  entries[0].Name = "stale";
  parser.Begin(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Kind, dkDirectory);
  EXPECT_EQ(entries[0].Name, "..");
  EXPECT_EQ(entries[0].Attributes, "");
  EXPECT_EQ(entries[0].Size, 0);
  EXPECT_DOUBLE_EQ(entries[0].Date, FixedNow());
  EXPECT_EQ(parser.ParseLine(kUnixLine, entries), kAdded);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Name, "report.txt");
}

TEST(ListingParent, EachListingReadsTheClockAndDetectsItsFormatAgain) {
  // Captured by reference, so changing it between listings shows that Begin reads the clock anew
  // each time.
  TDateTime now = At(2024, 6, 15, 10, 30);
  TListingParser parser([&now] { return now; });
  std::vector<TDirListEntry> entries;
  parser.Begin(entries);
  EXPECT_EQ(parser.ParseLine(kDosLine, entries), kAdded);
  EXPECT_EQ(parser.Format(), TListingFormat::Dos);

  now = At(2025, 2, 1, 8, 0);
  parser.Begin(entries);
  EXPECT_EQ(parser.Format(), TListingFormat::Undetermined);
  EXPECT_DOUBLE_EQ(entries[0].Date, now);
  // On 1 February 2025, a yearless March 5 lies after today, so it takes 2024.
  EXPECT_EQ(parser.ParseLine(kUnixLine, entries), kAdded);  // March is after February: last year
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_DOUBLE_EQ(entries[1].Date, At(2024, 3, 5, 14, 2));
}

// A short "total" line as the first line is skipped and does not decide the format; the Unix line
// after it does.
TEST(ListingTotalLine, ShortTotalLineFirstIsSkippedAndDetectionUsesTheNextLine) {
  const TFeed feed = Feed({"total 48", kUnixLine});
  EXPECT_EQ(feed.Results, (Results{kSkipped, kAdded}));
  EXPECT_EQ(feed.Format, TListingFormat::Unix);
  EXPECT_EQ(feed.Entries.size(), 2u);
}

// A "total" line of 15 characters is not skipped. It becomes the first significant line, and being
// under 40 characters it makes the format unknown, so even the good Unix line after it is an
// error.
TEST(ListingTotalLine, TotalLineOf15CharactersIsTheFirstSignificantLine) {
  const TFeed feed = Feed({"total 123456789", kUnixLine});
  EXPECT_EQ(feed.Results, (Results{kError, kError}));
  EXPECT_EQ(feed.Format, TListingFormat::Unknown);
}

// Once the format is known, a "total" line is just a line that does not parse.
TEST(ListingTotalLine, TotalLineAfterTheFirstLineIsAnError) {
  const TFeed feed = Feed({kUnixLine, "total 48"});
  EXPECT_EQ(feed.Results, (Results{kAdded, kError}));
}

// Empty lines give Skipped before detection, where they do not count as the first line, and after
// it.
TEST(ListingEmptyLines, AreSkippedBeforeAndAfterDetection) {
  const TFeed feed = Feed({"", kDosLine, "", kDosLine});
  EXPECT_EQ(feed.Results, (Results{kSkipped, kAdded, kSkipped, kAdded}));
  EXPECT_EQ(feed.Format, TListingFormat::Dos);
}

// ParseListing splits on CR LF. The heading is under 40 characters, so every non-empty line, good
// or not, lands in ErrorLines with the prefix, and the entries hold only "..".
TEST(ListingUnknownFormat, ShortFirstLineMakesEveryLineAnError) {
  const std::string text = "Directory of /pub\r\n\r\n" + kUnixLine + "\r\n" + kDosLine + "\r\n";
  const TParsedListing listing = ParseListing(text, FixedClock());
  EXPECT_TRUE(listing.FormatUnknown);
  ASSERT_EQ(listing.Entries.size(), 1u);
  EXPECT_EQ(listing.Entries[0].Name, "..");
  EXPECT_EQ(listing.ErrorLines,
            (std::vector<std::string>{"LISTERROR: Directory of /pub", "LISTERROR: " + kUnixLine,
                                      "LISTERROR: " + kDosLine}));
}

// The prefix is added even to an empty line.
TEST(ListingUnknownFormat, ListErrorTextPrefixesTheLine) {
  EXPECT_EQ(ListErrorText("odd line"), "LISTERROR: odd line");
  EXPECT_EQ(ListErrorText(""), "LISTERROR: ");
}

// Why labels each row in the trace, since the rows share one assertion.
struct TDetectCase {
  const char* Why;
  std::string Line;
  TListingFormat Format;
};

// Detection rules: under 40 characters is unknown; DOS needs its markers at positions 3, 6 and 13;
// fixed columns need markers at 41 and 49 and a length of 55, since 54 falls back to Unix;
// anything else of 40 or more is Unix.
TEST(ListingDetection, FormatFromTheFirstSignificantLine) {
  // The appended "x" makes the line exactly 40 characters, the shortest length that is detected.
  const std::string dos40 = "06-14-24  03:45PM              12 a.txt" + std::string(1, 'x');
  const std::string fixed55 = "                 0           DIR   05-12-97   16:44  AB";
  const TDetectCase cases[] = {
      {"39 characters", std::string(39, 'x'), TListingFormat::Unknown},
      {"40 characters of Unix", std::string(40, 'x'), TListingFormat::Unix},
      {"DOS markers at 3, 6 and 13", dos40, TListingFormat::Dos},
      {"DOS markers in a line of 39", dos40.substr(0, 39), TListingFormat::Unknown},
      {"fixed-column markers at 41 and 49, 55 long", fixed55, TListingFormat::FixedColumns},
      {"fixed-column markers, only 54 long", fixed55.substr(0, 54), TListingFormat::Unix},
      {"one DOS marker missing", "06-14/24  03:45PM              12 a.txtx", TListingFormat::Unix},
  };
  for (const TDetectCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // Guards the boundary rows: if dos40 were not 40 long, its 39-character cut would no longer
    // sit on the boundary.
    ASSERT_EQ(dos40.size(), 40u);
    EXPECT_EQ(DetectListingFormat(c.Line), c.Format);
  }
}

// The entries "." and ".." give Skipped in all three formats, and so does a link whose name before
// the arrow is "..".
TEST(ListingDotEntries, DirectoryItselfAndParentAreDroppedInEveryFormat) {
  EXPECT_EQ(Feed({kUnixLine, "drwxr-xr-x   2 ftp      ftp          4096 Jun 01 10:00 .",
                  "drwxr-xr-x   2 ftp      ftp          4096 Jun 01 10:00 ..",
                  "lrwxrwxrwx   1 ftp      ftp             3 Jun 01 10:00 .. -> /up"})
                .Results,
            (Results{kAdded, kSkipped, kSkipped, kSkipped}));
  EXPECT_EQ(Feed({kDosLine, "06-14-24  03:45PM       <DIR>          .",
                  "06-14-24  03:45PM       <DIR>          .."})
                .Results,
            (Results{kAdded, kSkipped, kSkipped}));
  EXPECT_EQ(Feed({kFixedLine, "                 0           DIR   12-02-96   13:27  .",
                  "                 0           DIR   12-02-96   13:27  .."})
                .Results,
            (Results{kAdded, kSkipped, kSkipped}));
}

// After <DIR>, the name starts ten characters past where the blank run begins, so blanks beyond
// those ten stay in the name.
TEST(ListingDosName, DirectoryNameStartsTenCharactersAfterTheBlankRunBegins) {
  const TFeed feed = Feed({kDosLine, "06-14-24  03:45PM       <DIR>            two blanks",
                           "06-14-24  03:45PM       <DIR>         nine", "06-14-24  03:45PM       <DIR>"});
  // Ten blanks: the name; twelve: two leading blanks kept; nine: the name
  // would lose its first letter, so the line is refused; no name: refused.
  EXPECT_EQ(feed.Results, (Results{kAdded, kAdded, kError, kError}));
  // Refused lines add nothing, so only "..", My Folder and the twelve-blank line remain.
  ASSERT_EQ(feed.Entries.size(), 3u);
  EXPECT_EQ(feed.Entries[1].Name, "My Folder");
  EXPECT_EQ(feed.Entries[2].Name, "  two blanks");
}

// A file's name starts one character after the size, so inner and doubled blanks are kept. A size
// followed by nothing, or a size with a letter in it, refuses the line.
TEST(ListingDosName, FileNameStartsRightAfterTheBlankAfterTheSize) {
  const TFeed feed =
      Feed({"06-14-24  03:45PM                 1234 a b  c", "06-14-24  03:45PM                 1234 ",
            "06-14-24  03:45PM                12x34 name"});
  EXPECT_EQ(feed.Results, (Results{kAdded, kError, kError}));
  ASSERT_EQ(feed.Entries.size(), 2u);
  EXPECT_EQ(feed.Entries[1].Name, "a b  c");
  EXPECT_EQ(feed.Entries[1].Size, 1234);
}

// The name ends at the first " -> ", so "a b -> c -> d" gives "a b". A link without an arrow keeps
// its whole name, and an empty name before the arrow is refused.
TEST(ListingLinks, NameIsCutBeforeTheArrow) {
  const TFeed feed = Feed({"lrwxrwxrwx   1 ftp      ftp             9 Jun 01 10:00 a b -> c -> d",
                           "lrwxrwxrwx   1 ftp      ftp             9 Jun 01 10:00 dangling",
                           "lrwxrwxrwx   1 ftp      ftp             9 Jun 01 10:00  -> nowhere"});
  EXPECT_EQ(feed.Results, (Results{kAdded, kAdded, kError}));
  ASSERT_EQ(feed.Entries.size(), 3u);
  EXPECT_EQ(feed.Entries[1].Name, "a b");
  EXPECT_EQ(feed.Entries[1].Kind, dkLink);
  EXPECT_EQ(feed.Entries[2].Name, "dangling");
}

// After the format is known, lines that stop early or do not fit are errors.
TEST(ListingShortLines, AreErrorsInEveryFormat) {
  // Each list opens with a good line so the format is settled; every later line stops before the
  // name or has a bad field.
  const std::vector<std::string> unixLines = {
      kUnixLine,
      "-",
      "d",
      " ",
      "drwx 1",
      "-rw-r--r--   1 ftp      ftp          4096 Mar",
      "-rw-r--r--   1 ftp      ftp          4096 Mar 05",
      "-rw-r--r--   1 ftp      ftp          4096 Mar 05 14:02",
      "-rw-r--r--   1 ftp      ftp          4096 Mar 05 14:02 ",
      "-rw-r--r--   1 ftp      ftp          4x96 Mar 05 14:02 name",
      "d [RWCEAFMS] admin 512",
      "d [RWCEAFMS] admin 512 ",
  };
  const TFeed unix = Feed(unixLines);
  EXPECT_EQ(unix.Results.front(), kAdded);
  // The loop starts at 1 because the first line is the one that set the format and was added.
  for (std::size_t i = 1; i < unixLines.size(); ++i) EXPECT_EQ(unix.Results[i], kError) << unixLines[i];

  const std::vector<std::string> dosLines = {kDosLine,
                                             "0",
                                             "06-14-24",
                                             "06-14-24  03:45PM",
                                             "06-14-24  03:45PM   12",
                                             "06-14-2  03:45PM       <DIR>          x"};
  const TFeed dos = Feed(dosLines);
  EXPECT_EQ(dos.Results.front(), kAdded);
  for (std::size_t i = 1; i < dosLines.size(); ++i) EXPECT_EQ(dos.Results[i], kError) << dosLines[i];

  const std::vector<std::string> fixedLines = {kFixedLine,
                                               "1",
                                               "                 0           DIR   05-12-97",
                                               "                 0           DIR   05-12-97   16:44  ",
                                               "                 x           DIR   05-12-97   16:44  NAME",
                                               "                             DIR   05-12-97   16:44  NAME"};
  const TFeed fixed = Feed(fixedLines);
  EXPECT_EQ(fixed.Results.front(), kAdded);
  for (std::size_t i = 1; i < fixedLines.size(); ++i) EXPECT_EQ(fixed.Results[i], kError) << fixedLines[i];
}

// A date that is no real calendar date or time of day refuses the line
// instead of giving an entry with a made-up date.
TEST(ListingInvalidDates, RefuseTheLine) {
  // Unix dates that cannot exist, an unknown month, times out of range, a time with seconds, or a
  // year with a letter.
  const std::vector<std::string> unixLines = {
      kUnixLine,
      "-rw-r--r--   1 ftp      ftp          4096 Feb 30  2023 feb30",
      "-rw-r--r--   1 ftp      ftp          4096 Jun 31 09:00 jun31",
      "-rw-r--r--   1 ftp      ftp          4096 Foo 10  2023 month",
      "-rw-r--r--   1 ftp      ftp          4096 Jan 10 25:00 hour25",
      "-rw-r--r--   1 ftp      ftp          4096 Jan 10 12:60 minute60",
      "-rw-r--r--   1 ftp      ftp          4096 Jan 00  2020 day0",
      "-rw-r--r--   1 ftp      ftp          4096 Jan 10 12:00:01 seconds",
      "-rw-r--r--   1 ftp      ftp          4096 Jan 10 19x0 year",
  };
  const TFeed unix = Feed(unixLines);
  for (std::size_t i = 1; i < unixLines.size(); ++i) EXPECT_EQ(unix.Results[i], kError) << unixLines[i];

  // DOS dates: Feb 30, month 13, 13PM, 00AM, hour 25 and minute 60 each refuse their line.
  const std::vector<std::string> dosLines = {
      kDosLine,
      "02-30-24  03:45PM                 1234 feb30",
      "13-01-24  03:45PM                 1234 month13",
      "01-01-24  13:45PM                 1234 pm13",
      "01-01-24  00:45AM                 1234 am0",
      "01-01-24  25:00                   1234 hour25",
      "01-01-24  10:60                   1234 minute60",
  };
  const TFeed dos = Feed(dosLines);
  for (std::size_t i = 1; i < dosLines.size(); ++i) EXPECT_EQ(dos.Results[i], kError) << dosLines[i];

  const TFeed fixed = Feed({kFixedLine, "                 0           DIR   02-30-97   16:44  FEB30",
                            "                 0           DIR   05-12-97   24:00  HOUR24"});
  EXPECT_EQ(fixed.Results, (Results{kAdded, kError, kError}));
  // Two entries: ".." and the good first line; the refused lines add none.
  EXPECT_EQ(fixed.Entries.size(), 2u);
}

// The year is chosen before the date is checked. A yearless Feb 29 goes to this year unless it
// lies after today, and it is not moved back to an earlier leap year when this year has no 29
// February.
TEST(ListingUnixYear, February29WithoutYearIsTheMostRecentLeapDay) {
  const std::string line = "-rw-r--r--   1 ftp      ftp          1024 Feb 29 14:00 leap.dat";
  // In January 2025 the last 29 February was in 2024.
  const TFeed january = Feed({line}, [] { return At(2025, 1, 10, 9, 0); });
  EXPECT_EQ(january.Results, (Results{kAdded}));
  ASSERT_EQ(january.Entries.size(), 2u);
  EXPECT_DOUBLE_EQ(january.Entries[1].Date, At(2024, 2, 29, 14, 0));
  // In March 2025 the rule gives 29 February 2025, which does not exist.
  const TFeed march = Feed({line}, [] { return At(2025, 3, 1, 9, 0); });
  EXPECT_EQ(march.Results, (Results{kError}));
}

}  // namespace
}  // namespace drelm::engine

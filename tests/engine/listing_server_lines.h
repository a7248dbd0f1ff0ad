/*
 * Holds real listing lines from many kinds of server, each with the entry it must give when read
 * as if now were 15 June 2024 10:30. The table feeds a parameterized per-line test, a
 * one-listing-per-format test and random tests that pick lines by format and damage them. Each row
 * names its format, so the combined test can gather the rows of one format in table order.
 * Expected dates are built with At: a yearless date takes 2024 unless it would fall after 15 June,
 * and then 2023; a date given with only a year is set to noon.
 */
#pragma once
// Real listing lines from many kinds of server, each with the entry it must
// give when "now" is 15 June 2024 10:30 (listing_test::FixedNow).
#include <climits>
#include <cstdint>
#include <ostream>

#include "engine/dir_list_entry.h"
#include "engine/listing_formats.h"
#include "tests/engine/listing_test_support.h"

namespace drelm::engine::listing_test {

// One server line, the format detection must choose for it alone, and the entry it must give.
struct TServerLine {
  const char* Style;  // the test name: the kind of server the line comes from
  const char* Line;
  TListingFormat Format;
  // Compared with the entry's kind: one of dkFile, dkDirectory or dkLink.
  std::uint8_t Kind;
  const char* Name;
  // The Unix permission text, or NetWare rights in brackets; empty for DOS and fixed-column lines.
  const char* Attributes;
  // 64 bits, so sizes past 32 bits fit; a size too large to read is expected to come out as 10^18.
  std::int64_t Size;
  // Built with At; a date that gives only a year is expected at 12:00.
  TDateTime Date;
};

// Short names so table rows stay compact.
constexpr auto kUnix = TListingFormat::Unix;
constexpr auto kDos = TListingFormat::Dos;
constexpr auto kFixed = TListingFormat::FixedColumns;

// Rows are grouped by format, and within a format their order is the order of the combined
// listing, whose Unix part opens with a "total" line. Year rule traced: Jun 16 08:00 is after 15
// June, so 2023; Jun 15 23:59 is the same day, so 2024; Dec 24 goes to 2023. The NetWare row, with
// a kind letter and bracketed rights, is still detected as Unix. Rows with blanks inside or before
// names expect those blanks kept.
inline const TServerLine kServerLines[] = {
    // Unix long listings.
    {"vsftpd_NumericOwnerWithTime", "-rw-r--r--    1 1000     1000         4096 Mar 05 14:02 report.txt",
     kUnix, dkFile, "report.txt", "-rw-r--r--", 4096, At(2024, 3, 5, 14, 2)},
    {"vsftpd_DirectoryWithYear", "drwxr-xr-x    2 1000     1000         4096 Nov 30  2022 backups", kUnix,
     dkDirectory, "backups", "drwxr-xr-x", 4096, At(2022, 11, 30, 12, 0)},
    {"vsftpd_SymbolicLink", "lrwxrwxrwx    1 0        0              11 Jul 04  2021 latest -> release-2.1",
     kUnix, dkLink, "latest", "lrwxrwxrwx", 11, At(2021, 7, 4, 12, 0)},
    {"ProFTPD_Directory", "drwxr-xr-x   2 ftp      ftp          4096 Jan 12  2023 pub", kUnix, dkDirectory,
     "pub", "drwxr-xr-x", 4096, At(2023, 1, 12, 12, 0)},
    {"ProFTPD_LaterMonthIsLastYear", "-rw-r--r--   1 ftp      ftp         20480 Dec 24 18:00 xmas.tar", kUnix,
     dkFile, "xmas.tar", "-rw-r--r--", 20480, At(2023, 12, 24, 18, 0)},
    {"ProFTPD_SymbolicLinkWithTime", "lrwxrwxrwx   1 root     root            7 Jan 02 03:04 bin -> usr/bin",
     kUnix, dkLink, "bin", "lrwxrwxrwx", 7, At(2024, 1, 2, 3, 4)},
    {"PureFTPd_SameMonthLaterDayIsLastYear",
     "-rw-r--r--    1 1001       1001          1048576 Jun 16 08:00 big file.bin", kUnix, dkFile,
     "big file.bin", "-rw-r--r--", 1048576, At(2023, 6, 16, 8, 0)},
    {"PureFTPd_TodayLaterHourIsThisYear",
     "-rw-r--r--    1 1001       1001              0 Jun 15 23:59 empty.txt", kUnix, dkFile, "empty.txt",
     "-rw-r--r--", 0, At(2024, 6, 15, 23, 59)},
    {"wuftpd_DayPaddedWithBlank", "-rw-r--r--   1 root     wheel       12345 Apr  1 09:05 README", kUnix,
     dkFile, "README", "-rw-r--r--", 12345, At(2024, 4, 1, 9, 5)},
    {"NcFTPd_YearAndDottedName", "-rw-r--r--   1 ftpuser  ftpusers  3456789 May 20  2019 archive.tar.gz",
     kUnix, dkFile, "archive.tar.gz", "-rw-r--r--", 3456789, At(2019, 5, 20, 12, 0)},
    {"ServU_February29", "-rw-rw-rw-   1 user     group        1024 Feb 29 14:00 leap.dat", kUnix, dkFile,
     "leap.dat", "-rw-rw-rw-", 1024, At(2024, 2, 29, 14, 0)},
    {"FileZillaServer_SingleBlanks", "-rw-r--r-- 1 ftp ftp          17 Aug 08 17:16 notes.txt", kUnix, dkFile,
     "notes.txt", "-rw-r--r--", 17, At(2023, 8, 8, 17, 16)},
    {"NoGroupColumn", "-rw-r--r--   1 owner        2048 Sep 10 08:00 nogroup.txt", kUnix, dkFile,
     "nogroup.txt", "-rw-r--r--", 2048, At(2023, 9, 10, 8, 0)},
    {"OwnerEndingInDigitThreeLetterGroup_SecondReading",
     "-rw-r--r-- 1 user1 ftp 512 Oct  3  2022 second reading.txt", kUnix, dkFile, "second reading.txt",
     "-rw-r--r--", 512, At(2022, 10, 3, 12, 0)},
    {"NamesWithBlanks", "drwxr-xr-x   5 ftp      ftp          4096 Feb 01 07:45 My Documents  2024", kUnix,
     dkDirectory, "My Documents  2024", "drwxr-xr-x", 4096, At(2024, 2, 1, 7, 45)},
    {"LeadingBlankInNameAfterTime", "-rw-r--r--   1 ftp      ftp            10 Jun 10 12:00  leading blank",
     kUnix, dkFile, " leading blank", "-rw-r--r--", 10, At(2024, 6, 10, 12, 0)},
    {"YearRightAligned", "drwxr-xr-x   2 ftp      ftp          4096 Nov 20  2019 folder", kUnix, dkDirectory,
     "folder", "drwxr-xr-x", 4096, At(2019, 11, 20, 12, 0)},
    {"YearLeftAligned", "drwxr-xr-x   2 ftp      ftp          4096 Nov 20 2019  folder", kUnix, dkDirectory,
     "folder", "drwxr-xr-x", 4096, At(2019, 11, 20, 12, 0)},
    {"YearAfterSingleBlankKeepsFirstLetter", "drwxr-xr-x   2 ftp      ftp          4096 Nov 20 2019 folder",
     kUnix, dkDirectory, "folder", "drwxr-xr-x", 4096, At(2019, 11, 20, 12, 0)},
    {"NetWare_KindLetterThenRights", "d [RWCEAFMS] admin 512 Jan 16 18:53 login", kUnix, dkDirectory, "login",
     "[RWCEAFMS]", 512, At(2024, 1, 16, 18, 53)},
    {"UpperCaseMonth", "-rw-r--r--   1 ftp      ftp          2000 MAR 03  2021 SHOUT.TXT", kUnix, dkFile,
     "SHOUT.TXT", "-rw-r--r--", 2000, At(2021, 3, 3, 12, 0)},
    {"SizeBeyond32Bits", "-rw-r--r--   1 ftp      ftp    5368709120 Jan 01  2020 dvd.iso", kUnix, dkFile,
     "dvd.iso", "-rw-r--r--", 5368709120, At(2020, 1, 1, 12, 0)},
    {"SizeAbsurdlyLargeIsClamped", "-rw-r--r--   1 ftp      ftp    99999999999999999999 Jan 01  2020 max.bin",
     kUnix, dkFile, "max.bin", "-rw-r--r--", 1000000000000000000, At(2020, 1, 1, 12, 0)},

    // DOS style (IIS and Windows NT).
    {"IIS_DirectoryAmPm", "06-14-24  03:45PM       <DIR>          My Folder", kDos, dkDirectory, "My Folder",
     "", 0, At(2024, 6, 14, 15, 45)},
    {"IIS_FileAmPm", "06-14-24  11:02AM              1234567 setup.exe", kDos, dkFile, "setup.exe", "",
     1234567, At(2024, 6, 14, 11, 2)},
    {"IIS_MidnightIs0005", "01-02-03  12:05AM                  512 midnight.txt", kDos, dkFile,
     "midnight.txt", "", 512, At(2003, 1, 2, 0, 5)},
    {"IIS_NoonIs1205", "01-02-03  12:05PM                  512 noon.txt", kDos, dkFile, "noon.txt", "", 512,
     At(2003, 1, 2, 12, 5)},
    {"IIS_LeadingBlankInFileName", "06-14-24  11:02AM                  100  spaced", kDos, dkFile, " spaced",
     "", 100, At(2024, 6, 14, 11, 2)},
    {"IIS_LeadingBlankInDirectoryName", "06-14-24  11:02AM       <DIR>           spaced dir", kDos,
     dkDirectory, " spaced dir", "", 0, At(2024, 6, 14, 11, 2)},
    {"WindowsNT_24HourFile", "01-05-99  17:30                 8192 old.log", kDos, dkFile, "old.log", "",
     8192, At(1999, 1, 5, 17, 30)},
    {"WindowsNT_24HourDirectory", "01-05-99  17:30       <DIR>          system32", kDos, dkDirectory,
     "system32", "", 0, At(1999, 1, 5, 17, 30)},
    {"IIS_SizeBeyond32Bits", "06-14-24  11:02AM           8589934592 disk.img", kDos, dkFile, "disk.img", "",
     8589934592, At(2024, 6, 14, 11, 2)},

    // Fixed columns (OS/2).
    {"OS2_Directory", "                 0           DIR   05-12-97   16:44  PSFONTS", kFixed, dkDirectory,
     "PSFONTS", "", 0, At(1997, 5, 12, 16, 44)},
    {"OS2_File", "             31247      A          10-30-96   10:12  CONFIG.SYS", kFixed, dkFile,
     "CONFIG.SYS", "", 31247, At(1996, 10, 30, 10, 12)},
    {"OS2_FileYear2000WithBlanks", "           8123456      A          01-01-00   00:00  Program Files.zip",
     kFixed, dkFile, "Program Files.zip", "", 8123456, At(2000, 1, 1, 0, 0)},
};

// Test names show the line, not the bytes of the record.
inline void PrintTo(const TServerLine& line, std::ostream* out) { *out << '"' << line.Line << '"'; }

}  // namespace drelm::engine::listing_test

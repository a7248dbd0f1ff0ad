// The extension list test and the flags a queued job gets from the switches.
#include "client/transfer_flags.h"

#include <gtest/gtest.h>

#include "engine/ftp_job.h"
#include "engine/job_kinds.h"

using namespace drelm;
using namespace drelm::client;

namespace {

// One row of the extension table: an extension, a dot-separated list and whether the extension
// should be found in it.
struct TListCase {
  const char* extension;
  const char* list;
  bool inList;
};

TEST(ExtensionList, WholeEntriesOnly) {
  const TListCase cases[] = {
      {".htm", ".txt.htm.html", true},
      {".html", ".txt.htm.html", true},     // the list gets its trailing "."
      {".tm", ".txt.htm.html", false},      // a tail of an entry
      {".txt.htm", ".txt.htm.html", true},  // as the substring rule gives it
      {".t", ".txt.htm", false},
      {".xt", ".txt", false},
      {".txt", ".txt.", true},
      {".txt.", ".txt", true},
      {"", ".txt", false},
      {".", ".txt.htm", false},  // a name ending in "." has no type
      {".txt", "", false},
  };
  // All rows share one expectation, so the message names the row that failed.
  for (const TListCase& c : cases)
    EXPECT_EQ(ExtensionInList(c.extension, c.list), c.inList) << c.extension << " in " << c.list;
}

TEST(ExtensionList, ExtensionIsFromTheLastDotInLowerCase) {
  // Only the text from the last dot counts, in lower case. A name with no dot gives an empty
  // extension, and a leading dot makes the whole name the extension.
  EXPECT_EQ(ExtensionOf("readme.TXT"), ".txt");
  EXPECT_EQ(ExtensionOf("archive.tar.GZ"), ".gz");
  EXPECT_EQ(ExtensionOf("Makefile"), "");
  EXPECT_EQ(ExtensionOf(".profile"), ".profile");
}

// One switch setting and file name, with the exact flag byte expected for them.
struct TFlagCase {
  const char* name;
  bool noResume;
  TTransferType type;
  const char* fileName;
  std::uint8_t flags;
};

TEST(TransferFlags, SwitchesGiveResumeAndTypeFlags) {
  using engine::jfAscii;
  using engine::jfBinary;
  using engine::jfNoResume;
  const TFlagCase cases[] = {
      {"AutoAsciiByLoweredExtension", false, TTransferType::Auto, "readme.TXT", jfAscii},
      {"AutoWithoutExtensionIsBinary", false, TTransferType::Auto, "README", jfBinary},
      {"AutoOtherExtensionIsBinary", false, TTransferType::Auto, "a.zip", jfBinary},
      {"BinaryButtonWins", false, TTransferType::Binary, "notes.txt", jfBinary},
      {"AsciiButtonWins", false, TTransferType::ASCII, "a.zip", jfAscii},
      {"NoResumeAdded", true, TTransferType::Auto, "a.nfo", jfNoResume | jfAscii},
  };
  for (const TFlagCase& c : cases) {
    // A fresh job for each row, so flags set for one row cannot carry into the next.
    engine::TFTPJob job;
    job.FileName = c.fileName;
    TTransferSwitches switches;
    switches.NoResume = c.noResume;
    switches.Type = c.type;
    // SetTransferFlags fills job.Flags from the switches and the job's file name.
    SetTransferFlags(job, switches);
    EXPECT_EQ(job.Flags, c.flags) << c.name;
  }
}

TEST(TransferFlags, AutomaticTypeUsesTheConfiguredList) {
  engine::TFTPJob job;
  job.FileName = "data.csv";
  TTransferSwitches switches;
  // ".csv" is in the configured list, so with the other switches at their defaults the job gets
  // the ASCII flag and nothing else.
  switches.ASCIIFiles = ".csv.log";
  SetTransferFlags(job, switches);
  EXPECT_EQ(job.Flags, engine::jfAscii);
}

}  // namespace

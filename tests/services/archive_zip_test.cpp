// The ZIP walk on archives made by the zip tool and built here: stored
// entries, data descriptors, ZIP64 sizes, and damaged headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/archive_viewer.h"
#include "tests/services/archive_test_support.h"
#include "tests/support/temp_folder.h"

namespace drelm::services {
namespace {

using archive_test::ExamineBytes;
using archive_test::ExamineFile;
using archive_test::TBytes;

// One member for BuildZip. Aggregate initialisation in the tests fills Name, Data, Flags, Version,
// Descriptor and Zip64 in that order.
struct TZipMember {
  std::string Name = "member.txt";
  std::string Data = "member data";
  std::uint16_t Flags = 0;
  std::uint16_t Version = 20;
  bool Descriptor = false;  // sizes zero in the local header, a data descriptor after the data
  bool Zip64 = false;       // sizes 0xFFFFFFFF, the real ones in the extra field
};

// What BuildZip writes around the local headers. JunkBetween goes after every member's data, the
// last one too, and Comment goes after the end record.
struct TZipLayout {
  bool Central = true;
  bool End = true;
  bool Zip64End = false;  // a ZIP64 end record and locator before the end record
  std::string JunkBetween;
  std::string Comment;
};

// Writes each local header with its stored data, then the central directory pointing back at them,
// then an optional ZIP64 end record with its locator, then the end record.
std::string BuildZip(const std::vector<TZipMember>& members, const TZipLayout& layout = {}) {
  TBytes zip;
  // Each local header's offset, for the central headers written later.
  std::vector<std::uint32_t> offsets;
  for (const TZipMember& m : members) {
    offsets.push_back(static_cast<std::uint32_t>(zip.Size()));
    const auto size = static_cast<std::uint32_t>(m.Data.size());
    // Descriptor wins over Zip64: with both set, the local header holds zeros.
    const std::uint32_t stated = m.Descriptor ? 0 : m.Zip64 ? 0xFFFFFFFF : size;
    zip.U32(0x04034B50)
        .U16(m.Version)
        .U16(m.Flags | (m.Descriptor ? 8 : 0))
        .U16(0)
        .U32(0x5A2B3C4D)
        .U32(0x1234);
    // Extra field length 20 is the 4-byte field header plus two 8-byte sizes.
    zip.U32(stated).U32(stated).U16(static_cast<unsigned>(m.Name.size())).U16(m.Zip64 ? 20 : 0).Text(m.Name);
    // Extra field id 1 with 16 bytes: uncompressed size, then compressed size. They are equal
    // because the data is stored.
    if (m.Zip64) zip.U16(1).U16(16).U64(size).U64(size);
    zip.Text(m.Data);
    // The descriptor: its signature, the CRC, and the two 32-bit sizes.
    if (m.Descriptor) zip.U32(0x08074B50).U32(0x1234).U32(size).U32(size);
    zip.Text(layout.JunkBetween);
  }
  // Taken even when no central directory is written; its size is then 0.
  const auto centralStart = static_cast<std::uint32_t>(zip.Size());
  if (layout.Central) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      const TZipMember& m = members[i];
      const auto size = static_cast<std::uint32_t>(m.Data.size());
      // Central headers always carry the real 32-bit sizes, even for Zip64 members, and never an
      // extra field.
      zip.U32(0x02014B50)
          .U16(0x031E)
          .U16(m.Version)
          .U16(m.Flags | (m.Descriptor ? 8 : 0))
          .U16(0)
          .U32(0x5A2B3C4D);
      zip.U32(0x1234).U32(size).U32(size).U16(static_cast<unsigned>(m.Name.size())).U16(0).U16(0);
      // Disk number, internal and external attributes are all 0, followed by the local header's
      // offset.
      zip.U16(0).U16(0).U32(0).U32(offsets[i]).Text(m.Name);
    }
  }
  const auto centralSize = static_cast<std::uint32_t>(zip.Size() - centralStart);
  if (layout.Zip64End) {
    const std::size_t recordAt = zip.Size();
    // Record size 44 counts the bytes after its own 12-byte start. Then come versions 45, disks 0,
    // both entry counts, and the size and offset of the central directory.
    zip.U32(0x06064B50).U64(44).U16(45).U16(45).U32(0).U32(0).U64(members.size()).U64(members.size());
    zip.U64(centralSize).U64(centralStart);
    // The locator: disk 0, the offset of the ZIP64 record, and one disk in all.
    zip.U32(0x07064B50).U32(0).U64(recordAt).U32(1);
  }
  if (layout.End) {
    const auto count = static_cast<unsigned>(members.size());
    zip.U32(0x06054B50).U16(0).U16(0).U16(count).U16(count);
    // With a ZIP64 end record, the 32-bit size and offset are 0xFFFFFFFF, so the real values stand
    // only in that record.
    zip.U32(layout.Zip64End ? 0xFFFFFFFF : centralSize).U32(layout.Zip64End ? 0xFFFFFFFF : centralStart);
    zip.U16(static_cast<unsigned>(layout.Comment.size())).Text(layout.Comment);
  }
  return zip.Str();
}

std::vector<std::string> Names(const archive_test::TResult& result) {
  std::vector<std::string> names;
  for (const TFileInfo& e : result.Entries) names.push_back(e.Filename);
  return names;
}

TEST(ArchiveZip, ReportsEveryFieldOfALocalHeader) {
  TZipMember folder{"docs/", "", 0, 10};
  // Version 0x0314 is reported as 20, its low byte 0x14.
  TZipMember secret{"docs/secret.txt", std::string(300, 's'), 0x0001, 0x0314};  // high byte: made on UNIX
  TZipMember plain{"docs/plain.txt", "plain", 0x0800, 20};
  TZipLayout layout;
  layout.Comment = "archive comment";
  const auto result = ExamineBytes(BuildZip({folder, secret, plain}, layout));
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Kind, TArchiveKind::Zip);
  EXPECT_EQ(result.Info.Error, aeOK);
  EXPECT_EQ(result.Info.Flags, 0);  // ZIP archives never set archive flags
  ASSERT_EQ(result.Entries.size(), 3u);
  EXPECT_EQ(result.Entries[0].Filename, "docs/");
  EXPECT_FALSE(result.Entries[0].IsDirectory);  // ZIP folders are reported as files
  EXPECT_EQ(result.Entries[0].ExtractVersion, 10);
  EXPECT_EQ(result.Entries[1].Size, 300);
  EXPECT_EQ(result.Entries[1].Flags, kFileEncrypted);
  EXPECT_EQ(result.Entries[1].ExtractVersion, 20);
  EXPECT_EQ(result.Entries[2].Flags, 0);
  // Every ZIP entry reports host unknown, whatever the version fields hold.
  for (const TFileInfo& e : result.Entries) EXPECT_EQ(e.HostOS, "unknown");
}

TEST(ArchiveZip, ArchivesOfTheZipTool) {
  // command -v exits non-zero when zip is not on the path, so the test is skipped instead of
  // failing.
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip not installed";
  testing::TTempFolder folder("drelm-archive-zip");
  testing::WriteFile(folder / "in/a.txt", "hello");
  testing::WriteFile(folder / "in/sub/b.bin", std::string(1000, 'b'));
  const std::string in = (folder / "in").string();
  // Seekable output: sizes in the local headers. Streamed output: data
  // descriptors, the sizes only in the central directory.
  const std::string seekable = "cd '" + in + "' && zip -q -0 -r ../seekable.zip a.txt sub";
  // Writing to - sends the archive to standard output, here a pipe, so zip cannot seek back to
  // fill in the sizes.
  const std::string streamed = "cd '" + in + "' && zip -q -0 -r - a.txt sub | cat > ../streamed.zip";
  ASSERT_EQ(std::system(seekable.c_str()), 0);
  ASSERT_EQ(std::system(streamed.c_str()), 0);
  for (const char* name : {"seekable.zip", "streamed.zip"}) {
    SCOPED_TRACE(name);
    const auto result = ExamineFile(folder / name);
    EXPECT_TRUE(result.Returned);
    EXPECT_EQ(result.Info.Error, aeOK);
    std::vector<std::pair<std::string, std::int64_t>> entries;
    for (const TFileInfo& e : result.Entries) {
      entries.emplace_back(e.Filename, e.Size);
      EXPECT_FALSE(e.IsDirectory);
    }
    // Sorted because only the set of entries is checked, not their order.
    std::sort(entries.begin(), entries.end());
    const std::vector<std::pair<std::string, std::int64_t>> want = {
        {"a.txt", 5}, {"sub/", 0}, {"sub/b.bin", 1000}};
    EXPECT_EQ(entries, want);
  }
}

TEST(ArchiveZip, DataDescriptorsTakeTheSizesFromTheCentralDirectory) {
  TZipMember first{"first.txt", "first data", 0, 20, true};
  TZipMember second{"second.txt", std::string(5000, '2'), 0, 20, true};
  TZipMember third{"third.txt", "3", 0, 20, false};
  // The second member holds 5000 bytes but states size 0 locally, so the walk must take its sizes
  // from the central directory to find the third header.
  const auto result = ExamineBytes(BuildZip({first, second, third}));
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Error, aeOK);
  ASSERT_EQ(result.Entries.size(), 3u);
  EXPECT_EQ(result.Entries[0].Size, 10);
  EXPECT_EQ(result.Entries[1].Size, 5000);
  EXPECT_EQ(result.Entries[2].Size, 1);
}

TEST(ArchiveZip, DataDescriptorsWithoutCentralDirectoryEndAsCorrupted) {
  TZipMember first{"first.txt", "first data", 0, 20, true};
  TZipMember second{"second.txt", "second", 0, 20, true};
  TZipLayout layout;
  layout.Central = false;
  layout.End = false;
  // With neither a central directory nor an end record, the first entry is reported with its local
  // size 0, no second entry follows, and the walk ends with aeCorrupted.
  const auto result = ExamineBytes(BuildZip({first, second}, layout));
  EXPECT_FALSE(result.Returned);
  EXPECT_EQ(result.Info.Error, aeCorrupted);
  ASSERT_EQ(result.Entries.size(), 1u);
  EXPECT_EQ(result.Entries[0].Filename, "first.txt");
  EXPECT_EQ(result.Entries[0].Size, 0);
}

TEST(ArchiveZip, JunkBetweenEntriesIsSteppedOver) {
  TZipLayout layout;
  layout.JunkBetween = "-JUNK-";
  // Six junk bytes follow each member's data, the last one too, yet both names are read and the
  // walk ends whole.
  const auto result = ExamineBytes(BuildZip({{"a", "aa"}, {"b", "bbb"}}, layout));
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(Names(result), (std::vector<std::string>{"a", "b"}));
}

TEST(ArchiveZip, Zip64SizesAndEndRecords) {
  // Both members state 0xFFFFFFFF locally and carry their real sizes only in the ZIP64 extra
  // field, and the end record's size and offset are 0xFFFFFFFF too.
  TZipMember big{"big.bin", std::string(70000, 'z'), 0, 45, false, true};
  TZipMember small{"small.txt", "s", 0, 45, false, true};
  TZipLayout layout;
  layout.Zip64End = true;
  const auto result = ExamineBytes(BuildZip({big, small}, layout));
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Error, aeOK);
  ASSERT_EQ(result.Entries.size(), 2u);
  EXPECT_EQ(result.Entries[0].Size, 70000);
  EXPECT_EQ(result.Entries[1].Size, 1);
  EXPECT_EQ(result.Entries[1].ExtractVersion, 45);

  // Without a central directory the extra field alone gives the sizes.
  layout = {};
  layout.Central = false;
  layout.End = false;
  const auto local = ExamineBytes(BuildZip({big, small}, layout));
  // Local headers alone end as aeTruncated, yet both sizes still come from the extra fields.
  EXPECT_EQ(local.Info.Error, aeTruncated);
  ASSERT_EQ(local.Entries.size(), 2u);
  EXPECT_EQ(local.Entries[0].Size, 70000);
}

TEST(ArchiveZip, WhatFollowsTheEndRecordIsNotRead) {
  const std::string zip = BuildZip({{"a", "aa"}});
  // The first tail begins with the descriptor signature and is 11 bytes long with its text.
  // Neither tail is read, so the result stays whole.
  for (const std::string& tail : {std::string("PK\x07\x08garbage", 11), std::string(100, '\xFF')}) {
    const auto result = ExamineBytes(zip + tail);
    EXPECT_TRUE(result.Returned);
    EXPECT_EQ(result.Info.Error, aeOK);
    EXPECT_EQ(result.Entries.size(), 1u);
  }
  // An archive comment cut short ends the walk as well.
  TZipLayout layout;
  layout.Comment = "a comment that the download lost the end of";
  std::string cut = BuildZip({{"a", "aa"}}, layout);
  // The comment length still claims all 43 bytes while only 33 remain, and the walk still returns
  // true.
  cut.resize(cut.size() - 10);
  const auto result = ExamineBytes(cut);
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Entries.size(), 1u);
}

TEST(ArchiveZip, DamagedArchives) {
  const std::vector<TZipMember> two = {{"one", "111"}, {"two", "2222"}};
  TZipLayout noEnd;
  noEnd.End = false;
  std::string hugeName = BuildZip({{"n", "x"}});
  // Offset 26 of the first local header is the low byte of its name length and 27 the high byte,
  // so the name now runs past the file's end.
  hugeName[26] = '\xFF';  // name length 0xFF01
  hugeName[27] = '\xFF';
  TZipLayout bare;
  bare.Central = false;
  bare.End = false;
  std::string hugeData = BuildZip(two, bare);
  // Bytes 18 to 21 of the first local header are its compressed size, now far beyond the file. The
  // first entry is reported before its data runs past the end.
  hugeData[18] = hugeData[19] = hugeData[20] = '\xFF';  // compressed size 0x7FFFFF03
  hugeData[21] = '\x7F';
  std::string pointsIntoData = BuildZip(two);
  // The second central header claims a local header inside the first entry's data.
  const std::size_t secondCentral = pointsIntoData.rfind(std::string("PK\x01\x02", 4));
  // Offset 42 of a central header is the low byte of the local header offset. The second member's
  // local header at 36 (30 + 3 + 3) is moved to 32, where no local header starts.
  pointsIntoData[secondCentral + 42] = 32;

  // A central directory without an end record, and local headers alone, both list every entry and
  // end truncated. A signature that matches no record ends as corrupted after the entry before it.
  const struct {
    const char* Name;
    std::string Bytes;
    std::uint8_t Error;
    std::size_t Entries;
  } cases[] = {
      {"central directory without end record", BuildZip(two, noEnd), aeTruncated, 2},
      {"local headers only", BuildZip(two, bare), aeTruncated, 2},
      {"local header cut short", BuildZip(two).substr(0, 20), aeTruncated, 0},
      {"name length beyond the end", hugeName, aeTruncated, 0},
      {"compressed size beyond the end", hugeData, aeTruncated, 1},
      {"unknown signature after an entry",
       BuildZip({{"one", "111"}}, bare) + "PK\x07\x09" + std::string(30, '\0'), aeCorrupted, 1},
      {"central directory points into data", pointsIntoData, aeCorrupted, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto result = ExamineBytes(c.Bytes);
    // Every case returns false but keeps kind Zip from the first signature.
    EXPECT_FALSE(result.Returned);
    EXPECT_EQ(result.Info.Kind, TArchiveKind::Zip);
    EXPECT_EQ(result.Info.Error, c.Error);
    EXPECT_EQ(result.Entries.size(), c.Entries);
  }
}

}  // namespace
}  // namespace drelm::services

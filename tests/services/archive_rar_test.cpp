// The RAR walk on archives built here block by block: the fields it reports,
// the block types it knows, and damaged headers of every kind.
#include <gtest/gtest.h>

#include <string>

#include "services/archive_viewer.h"
#include "tests/services/archive_test_support.h"

namespace drelm::services {
namespace {

using archive_test::ExamineBytes;
using archive_test::TBytes;

// Built with an explicit length of 7 because the marker ends in a NUL byte, and the constructor
// taking only a C string would stop before it. The damaged cases below also use this as a marker
// with nothing after it.
const std::string kMarker("Rar!\x1A\x07\x00", 7);

// The fields of one file header as File() writes them. The defaults describe a plain 100-byte file
// with ten stored data bytes, so a test sets only the fields it checks.
struct TRarFile {
  std::string Name = "file.txt";
  std::uint32_t Size = 100;
  std::uint8_t Host = 2;  // WIN
  std::uint32_t Attributes = 0x20;
  std::uint8_t Version = 29;
  // 0x8000 is the bit that Block() sets whenever a data size follows the header. File() always
  // writes its packed size field, whatever these flags say.
  std::uint16_t Flags = 0x8000;
  std::string Data = "0123456789";
  // Written only when Flags has 0x0100. The walk adds HighSize shifted left by 32 to Size, so
  // HighSize 1 with Size 5 is reported as 4294967301.
  std::uint32_t HighPacked = 0, HighSize = 0;  // with flag 0x0100
  // Added to the header size field without changing the bytes written, so a negative value makes
  // the header claim to end before its own name does.
  int HeaderSizeChange = 0;                    // makes the header size field lie
};

// Appends RAR blocks in call order after the marker and the archive header that the constructor
// writes. Str() gives the bytes so far, so a builder can be read, extended and read again.
class TRarBuilder {
 public:
  explicit TRarBuilder(std::uint16_t archiveFlags = 0) {
    // CRC 0, type 0x73, the caller's archive flags, and header size 13 (7 common bytes plus 6
    // reserved zeros). The marker and this header take 20 bytes, which is why the damaged cases
    // cut and patch at offset 20.
    bytes_.Text(kMarker).U16(0).U8(0x73).U16(archiveFlags).U16(13).Fill(6, '\0');
  }
  TRarBuilder& File(const TRarFile& file) {
    const bool large = file.Flags & 0x0100;
    // 32 fixed bytes, 8 more for the high size parts, then the name. The default name file.txt
    // gives 40, or 48 with flag 0x0100.
    const int headerSize = 32 + (large ? 8 : 0) + static_cast<int>(file.Name.size()) + file.HeaderSizeChange;
    // U16 keeps only the low 16 bits, so a size made negative by HeaderSizeChange wraps instead of
    // failing.
    bytes_.U16(0).U8(0x74).U16(file.Flags).U16(static_cast<unsigned>(headerSize));
    // The packed size is the length of Data, so skipping that many bytes after the header lands on
    // the next block.
    bytes_.U32(static_cast<std::uint32_t>(file.Data.size()));
    // Unpacked size, host, then fixed CRC and time values that no test here checks, then the
    // version and method bytes.
    bytes_.U32(file.Size).U8(file.Host).U32(0xCAFE).U32(0x5A2B3C4D).U8(file.Version).U8(0x33);
    bytes_.U16(static_cast<unsigned>(file.Name.size())).U32(file.Attributes);
    if (large) bytes_.U32(file.HighPacked).U32(file.HighSize);
    // The name follows the fixed fields and any high parts, with no terminator; its length comes
    // only from the name size field.
    bytes_.Text(file.Name).Text(file.Data);
    return *this;
  }
  // A block of any type with `body` bytes after its 7-byte header; with an
  // added size, that many data bytes follow.
  TRarBuilder& Block(std::uint8_t type, std::uint16_t flags = 0, std::string body = {},
                     std::string data = {}) {
    // Any data forces the added-size bit so that the size field is written. The bit alone with
    // empty data still writes a size of zero.
    if (!data.empty()) flags |= 0x8000;
    // 7 common bytes, 4 for the added size, then the body. A 5-byte body with data gives 16; the
    // data follows outside that count.
    const std::size_t headerSize = 7 + (flags & 0x8000 ? 4 : 0) + body.size();
    bytes_.U16(0).U8(type).U16(flags).U16(static_cast<unsigned>(headerSize));
    if (flags & 0x8000) bytes_.U32(static_cast<std::uint32_t>(data.size()));
    bytes_.Text(body).Text(data);
    return *this;
  }
  // A bare 7-byte end-of-archive block: type 0x7B, flags 0x4000 and no body.
  TRarBuilder& End() { return Block(0x7B, 0x4000); }
  // Appends bytes that form no block, for trailing junk or for content the walk must not parse.
  TRarBuilder& Raw(std::string_view bytes) {
    bytes_.Text(bytes);
    return *this;
  }
  const std::string& Str() const { return bytes_.Str(); }

 private:
  TBytes bytes_;
};

TEST(ArchiveRar, ReportsEveryFieldOfAFileHeader) {
  TRarFile file;
  file.Name = "dir\\Report 2024.TXT";
  file.Size = 123456;
  file.Version = 20;
  // Str() refers into the temporary builder, which lives to the end of this full expression, long
  // enough for ExamineBytes to write the bytes to a file.
  const auto result = ExamineBytes(TRarBuilder().File(file).End().Str());
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Kind, TArchiveKind::Rar);
  EXPECT_EQ(result.Info.Error, aeOK);
  ASSERT_EQ(result.Entries.size(), 1u);
  const TFileInfo& entry = result.Entries[0];
  EXPECT_EQ(entry.Filename, "dir\\Report 2024.TXT");
  EXPECT_EQ(entry.Size, 123456);
  EXPECT_FALSE(entry.IsDirectory);
  EXPECT_EQ(entry.Flags, 0);
  EXPECT_EQ(entry.HostOS, "WIN");
  EXPECT_EQ(entry.ExtractVersion, 20);
}

TEST(ArchiveRar, ArchiveFlags) {
  // Stored archive-header bits paired with the flags the viewer reports. 0x0010, 0x0040 and 0x0100
  // report nothing, and 0x002F, which is 0x01 + 0x02 + 0x04 + 0x08 + 0x20, reports all five.
  const struct {
    std::uint16_t Stored;
    std::uint8_t Reported;
  } cases[] = {
      {0x0001, kArchiveMultiVolume},
      {0x0002, kArchiveComment},
      {0x0004, kArchiveLocked},
      {0x0008, kArchiveSolid},
      {0x0020, kArchiveAuthenticity},
      {0x0010 | 0x0040 | 0x0100, 0},
      {0x002F, kArchiveMultiVolume | kArchiveComment | kArchiveLocked | kArchiveSolid | kArchiveAuthenticity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    // Each archive holds one default file and an end block, so the flag bits must not change what
    // the walk lists.
    const auto result = ExamineBytes(TRarBuilder(c.Stored).File({}).End().Str());
    EXPECT_TRUE(result.Returned);
    EXPECT_EQ(result.Info.Flags, c.Reported);
    EXPECT_EQ(result.Entries.size(), 1u);
  }
}

TEST(ArchiveRar, FileFlagsHostsAndFolders) {
  // Both 0x0001 and 0x0002 give kFileSplit, and hosts 0 to 3 have names while 4 and 255 do not. On
  // UNIX, 0100664 (0x81B4) and 0120777 (0xA1FF) have bit 0x10 set yet are no folders, while 040755
  // (0x41ED) lacks that bit and is one.
  const struct {
    std::uint16_t Flags;
    std::uint8_t Host;
    std::uint32_t Attributes;
    std::uint8_t WantFlags;
    const char* WantHost;
    bool WantFolder;
  } cases[] = {
      {0x8001, 0, 0x20, kFileSplit, "DOS", false},   // continued from the previous volume
      {0x8002, 1, 0x20, kFileSplit, "OS/2", false},  // continued in the next one
      {0x8004, 2, 0x20, kFileEncrypted, "WIN", false},
      {0x8007, 3, 0100644, kFileSplit | kFileEncrypted, "UNIX", false},
      {0x8000, 4, 0x10, 0, "Unknown", true},
      {0x8000, 255, 0x00, 0, "Unknown", false},
      {0x80E0, 2, 0x10, 0, "WIN", true},
      // A UNIX host stores a file mode: the type says folder, not bit 0x10.
      {0x80E0, 3, 040755, 0, "UNIX", true},
      {0x8000, 3, 0100664, 0, "UNIX", false},
      {0x8000, 3, 0120777, 0, "UNIX", false},
  };
  for (const auto& c : cases) {
    // The host is widened to int because a uint8_t would stream as a character.
    SCOPED_TRACE(::testing::Message() << std::hex << c.Flags << " host " << int(c.Host));
    TRarFile file;
    file.Flags = c.Flags;
    file.Host = c.Host;
    file.Attributes = c.Attributes;
    const auto result = ExamineBytes(TRarBuilder().File(file).End().Str());
    ASSERT_EQ(result.Entries.size(), 1u);
    EXPECT_EQ(result.Entries[0].Flags, c.WantFlags);
    EXPECT_EQ(result.Entries[0].HostOS, c.WantHost);
    EXPECT_EQ(result.Entries[0].IsDirectory, c.WantFolder);
  }
}

TEST(ArchiveRar, KnownBlocksAreSkippedWhole) {
  // Every type from 0x72 to 0x7A except the file type 0x74 gets a 5-byte body and five bytes of
  // added data. The second file is reached only if the walk skips header size plus added size each
  // time, including for a second archive header 0x73.
  const std::string body(5, 'b');
  TRarBuilder rar;
  rar.File({});
  for (std::uint8_t type : {0x72, 0x73, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A})
    rar.Block(type, 0, body, "data!");
  TRarFile second;
  second.Name = "second";
  rar.File(second).End();
  const auto result = ExamineBytes(rar.Str());
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Error, aeOK);
  ASSERT_EQ(result.Entries.size(), 2u);
  EXPECT_EQ(result.Entries[1].Filename, "second");
}

TEST(ArchiveRar, TheEndBlockEndsTheWalk) {
  // What follows the end-of-archive block is not part of the archive.
  const auto result = ExamineBytes(TRarBuilder().File({}).End().Raw("trailing bytes, no block").Str());
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Error, aeOK);
  EXPECT_EQ(result.Entries.size(), 1u);
}

TEST(ArchiveRar, WithoutEndBlockTheWalkEndsAtTheEndOfTheFile) {
  const auto whole = ExamineBytes(TRarBuilder().File({}).File({}).Str());
  EXPECT_TRUE(whole.Returned);
  EXPECT_EQ(whole.Info.Error, aeOK);
  EXPECT_EQ(whole.Entries.size(), 2u);

  // A marker and archive header with no block after them is an empty archive with error aeOK,
  // unlike the marker alone in DamagedArchives.
  const auto emptyArchive = ExamineBytes(TRarBuilder().Str());
  EXPECT_TRUE(emptyArchive.Returned);
  EXPECT_EQ(emptyArchive.Info.Error, aeOK);
  EXPECT_TRUE(emptyArchive.Entries.empty());
}

TEST(ArchiveRar, EncryptedHeadersListNothing) {
  // Archive flag 0x0080 stops the walk after the archive header, so the 64 filler bytes are never
  // parsed. Only the solid bit 0x0008 is reported; 0x0080 has no reported flag.
  const auto result = ExamineBytes(TRarBuilder(0x0080 | 0x0008).Raw(std::string(64, '\xA7')).Str());
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Kind, TArchiveKind::Rar);
  EXPECT_EQ(result.Info.Error, aeOK);
  EXPECT_EQ(result.Info.Flags, kArchiveSolid);
  EXPECT_TRUE(result.Entries.empty());
}

TEST(ArchiveRar, LargeFilesAddTheHighParts) {
  TRarFile file;
  file.Flags = 0x8000 | 0x0100;
  file.Size = 5;
  file.HighSize = 1;  // 4 GiB + 5
  TRarFile after;
  after.Name = "after";
  // The second file is found only if the 8 bytes of high parts are counted inside the first
  // header's size.
  const auto result = ExamineBytes(TRarBuilder().File(file).File(after).End().Str());
  EXPECT_TRUE(result.Returned);
  ASSERT_EQ(result.Entries.size(), 2u);
  EXPECT_EQ(result.Entries[0].Filename, "file.txt");
  EXPECT_EQ(result.Entries[0].Size, (std::int64_t{1} << 32) + 5);
  EXPECT_EQ(result.Entries[1].Filename, "after");

  // A high packed size puts the next block beyond the end of the file.
  file.HighPacked = 0xFFFFFFFF;
  // The data length becomes 0xFFFFFFFF shifted left by 32, plus 10. The first entry is still
  // reported before the skip runs past the end.
  const auto huge = ExamineBytes(TRarBuilder().File(file).File(after).End().Str());
  EXPECT_FALSE(huge.Returned);
  EXPECT_EQ(huge.Info.Error, aeTruncated);
  EXPECT_EQ(huge.Entries.size(), 1u);
}

// One damaged archive and how the walk must end: the error code and the number of entries reported
// before it stopped.
struct TDamage {
  const char* Name;
  std::string Bytes;
  std::uint8_t Error;
  std::size_t Entries;
};

TEST(ArchiveRar, DamagedArchives) {
  TRarFile first;
  first.Name = "first";
  // Marker, archive header and one file with no end block; the cases below append their damage to
  // it.
  const std::string good = TRarBuilder().File(first).Str();
  TRarFile longData;
  longData.Data = "short";
  std::string cutData = TRarBuilder().File(first).File(longData).Str();
  // The second file's data loses its last 2 bytes after both headers are complete, so both entries
  // are reported before the truncation.
  cutData.resize(cutData.size() - 2);
  // Its header size becomes 36, while the fixed fields plus the 8-byte name need 40.
  TRarFile shortHeader;
  shortHeader.HeaderSizeChange = -4;  // claims to end inside its own name
  TRarFile hugeName;
  hugeName.Name = "n";
  std::string hugeNameBytes = TRarBuilder().File(hugeName).Str();
  // The name size field comes after the 20-byte preamble, the 7 common bytes, the 4-byte packed
  // size and 15 bytes of unpacked size, host, CRC, time, version and method.
  hugeNameBytes[20 + 7 + 4 + 15] = '\xFF';  // name size 0xFF01, far beyond the file
  hugeNameBytes[20 + 7 + 4 + 16] = '\xFF';

  // Header sizes 0 and 6 fall below the 7 common bytes, so they count as corruption. The
  // near-4-GiB case is a type 0x75 block with flags 0x8000, header size 11 and added size
  // 0xFFFFFFF0. Three trailing zeros are too few for a block header, and substr(20, 20) keeps half
  // of a 40-byte file header.
  const TDamage cases[] = {
      {"marker only", kMarker, aeTruncated, 0},
      {"archive header cut short", kMarker + std::string("\x00\x00\x73\x00", 4), aeTruncated, 0},
      {"first block is no archive header",
       TRarBuilder().Str().substr(0, 7) + TRarBuilder().File({}).Str().substr(20), aeCorrupted, 0},
      {"unknown block type 0x7C", TRarBuilder().File(first).Block(0x7C).File({}).Str(), aeCorrupted, 1},
      {"unknown block type 0x71", TRarBuilder().File(first).Block(0x71).Str(), aeCorrupted, 1},
      {"unknown block type 0x80", TRarBuilder().File(first).Block(0x80).Str(), aeCorrupted, 1},
      {"block header size 0", good + std::string("\x00\x00\x74\x00\x00\x00\x00", 7) + "rest", aeCorrupted, 1},
      {"block header size 6", good + std::string("\x00\x00\x75\x00\x00\x06\x00", 7) + "rest", aeCorrupted, 1},
      {"header shorter than its fields", TRarBuilder().File(first).File(shortHeader).Str(), aeCorrupted, 1},
      {"file data runs past the end", cutData, aeTruncated, 2},
      {"name size beyond the end", hugeNameBytes, aeTruncated, 0},
      {"added size near 4 GiB", good + std::string("\x00\x00\x75\x00\x80\x0B\x00\xF0\xFF\xFF\xFF", 11),
       aeTruncated, 1},
      {"bytes after the last block", good + std::string(3, '\0'), aeTruncated, 1},
      {"file header cut in its fields", good + TRarBuilder().File({}).Str().substr(20, 20), aeTruncated, 1},
  };
  for (const TDamage& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto result = ExamineBytes(c.Bytes);
    // Every damaged case returns false, yet it is still identified as RAR because the marker was
    // read.
    EXPECT_FALSE(result.Returned);
    EXPECT_EQ(result.Info.Kind, TArchiveKind::Rar);
    EXPECT_EQ(result.Info.Error, c.Error);
    EXPECT_EQ(result.Entries.size(), c.Entries);
  }
}

}  // namespace
}  // namespace drelm::services

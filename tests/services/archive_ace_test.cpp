// The ACE walk on archives built here: the archive header's host and flags,
// file headers, recovery records with their 16-bit size, and damage.
#include <gtest/gtest.h>

#include <string>

#include "services/archive_viewer.h"
#include "tests/services/archive_test_support.h"

namespace drelm::services {
namespace {

using archive_test::ExamineBytes;
using archive_test::TBytes;

// Defaults describe a plain file entry, so a test sets only the fields it examines.
struct TAceFile {
  std::string Name = "file.txt";
  std::uint32_t Size = 1000;
  std::uint32_t Attributes = 0x20;
  std::uint16_t Flags = 0x0001;
  std::string Comment;  // stored when Flags has 0x0002
  std::string Data = "packed";
  std::int64_t PackedChange = 0;  // makes the packed size lie
};

class TAceBuilder {
 public:
  explicit TAceBuilder(std::uint16_t flags = 0, std::uint8_t host = 2, std::string authenticity = {},
                       std::string comment = {}) {
    // Writes the archive header: two zero words, header type 0, the flags, the "**ACE**" marker,
    // two version bytes, the host byte, a zero byte and a 32-bit time, then eight zero bytes.
    bytes_.U16(0).U16(0).U8(0).U16(flags).Text("**ACE**").U8(20).U8(20).U8(host).U8(0).U32(0x4A983126);
    bytes_.Fill(8, '\0');
    // Optional parts follow in this order: the authenticity text with a one-byte length, then the
    // comment with a two-byte length. The reader has to skip both by those lengths to reach the
    // first file.
    if (flags & 0x1000) bytes_.U8(static_cast<unsigned>(authenticity.size())).Text(authenticity);
    if (flags & 0x0002) bytes_.U16(static_cast<unsigned>(comment.size())).Text(comment);
  }
  TAceBuilder& File(const TAceFile& file) {
    bytes_.U16(0).U16(0).U8(1).U16(file.Flags);
    // The packed size is the data length plus PackedChange, cut to 32 bits, so a test can make it
    // claim more bytes than the file actually holds.
    bytes_.U32(static_cast<std::uint32_t>(static_cast<std::int64_t>(file.Data.size()) + file.PackedChange));
    bytes_.U32(file.Size).U32(0x4A983126).U32(file.Attributes).U32(0xDEADBEEF).U32(0x000A0302).U16(0x4554);
    bytes_.U16(static_cast<unsigned>(file.Name.size())).Text(file.Name);
    // A file comment is written only when its flag is set, just before the packed data.
    if (file.Flags & 0x0002) bytes_.U16(static_cast<unsigned>(file.Comment.size())).Text(file.Comment);
    bytes_.Text(file.Data);
    return *this;
  }
  // A recovery record with the stored value n and `skipped` bytes after it.
  TAceBuilder& Recovery(std::uint16_t n, std::size_t skipped) {
    // Header type 2 marks a recovery record. After the stored 16-bit value n come `skipped` filler
    // bytes.
    bytes_.U16(0).U16(0).U8(2).U16(0).U16(n).Fill(skipped, 'r');
    return *this;
  }
  TAceBuilder& Raw(std::string_view bytes) {
    bytes_.Text(bytes);
    return *this;
  }
  const std::string& Str() const { return bytes_.Str(); }

 private:
  TBytes bytes_;
};

TEST(ArchiveAce, ReportsEveryFieldOfAFileHeader) {
  TAceFile file;
  file.Name = "dir\\notes.txt";
  file.Size = 4321;
  TAceFile folder;
  folder.Name = "dir";
  folder.Size = 0;
  folder.Attributes = 0x10;
  folder.Data.clear();
  // An entry with attribute 0x10 on the default WIN host comes out as a directory.
  const auto result = ExamineBytes(TAceBuilder().File(folder).File(file).Str());
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Kind, TArchiveKind::Ace);
  EXPECT_EQ(result.Info.Error, aeOK);
  ASSERT_EQ(result.Entries.size(), 2u);
  EXPECT_EQ(result.Entries[0].Filename, "dir");
  EXPECT_TRUE(result.Entries[0].IsDirectory);
  EXPECT_EQ(result.Entries[1].Filename, "dir\\notes.txt");
  EXPECT_EQ(result.Entries[1].Size, 4321);
  EXPECT_FALSE(result.Entries[1].IsDirectory);
  EXPECT_EQ(result.Entries[1].Flags, 0);
  EXPECT_EQ(result.Entries[1].HostOS, "WIN");
  // ACE entries report extract version 0 and flags 0 here, while the host comes from the archive
  // header.
  EXPECT_EQ(result.Entries[1].ExtractVersion, 0);
}

TEST(ArchiveAce, ArchiveFlagsAndHosts) {
  const struct {
    std::uint16_t Stored;
    std::uint8_t Host;
    std::uint8_t Reported;
    const char* HostOS;
  } cases[] = {
      {0x0800, 0, kArchiveMultiVolume, "DOS"},
      {0x0002, 1, kArchiveComment, "OS/2"},
      {0x4000, 2, kArchiveLocked, "WIN"},
      {0x8000, 3, kArchiveSolid, "UNIX"},
      {0x1000, 4, kArchiveAuthenticity, "unknown"},
      {0x0001 | 0x0100 | 0x2000, 200, 0, "unknown"},
      {0xD802, 2,
       kArchiveMultiVolume | kArchiveComment | kArchiveLocked | kArchiveSolid | kArchiveAuthenticity, "WIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    // The authenticity text and the comment are skipped by their lengths.
    const auto result = ExamineBytes(
        TAceBuilder(c.Stored, c.Host, "*UNREGISTERED VERSION*", "archive comment").File({}).Str());
    EXPECT_TRUE(result.Returned);
    EXPECT_EQ(result.Info.Flags, c.Reported);
    ASSERT_EQ(result.Entries.size(), 1u);
    EXPECT_EQ(result.Entries[0].Filename, "file.txt");
    EXPECT_EQ(result.Entries[0].HostOS, c.HostOS);
  }
}

TEST(ArchiveAce, FileFlagsAreClearedForEveryEntry) {
  TAceFile locked;
  locked.Flags = 0x4001;
  TAceFile split;
  split.Flags = 0x1001;
  TAceFile commented;
  commented.Flags = 0x0003;
  commented.Comment = "a file comment";
  TAceFile plain;
  // Each entry's reported flags come from its own header: after an encrypted entry and a split
  // entry, the commented and plain entries report 0.
  const auto result = ExamineBytes(TAceBuilder().File(locked).File(split).File(commented).File(plain).Str());
  EXPECT_TRUE(result.Returned);
  ASSERT_EQ(result.Entries.size(), 4u);
  EXPECT_EQ(result.Entries[0].Flags, kFileEncrypted);
  EXPECT_EQ(result.Entries[1].Flags, kFileSplit);
  EXPECT_EQ(result.Entries[2].Flags, 0);
  EXPECT_EQ(result.Entries[3].Flags, 0);
}

TEST(ArchiveAce, UnixHostsStoreFileModes) {
  TAceFile folder;
  folder.Attributes = 040755;
  TAceFile file;
  file.Attributes = 0100664;  // bit 0x10 set: group may write
  // Host 3 is UNIX, where the file-type bits decide. 040755 is a directory, but 0100664 is not,
  // even though it has the 0x10 bit that marks a directory on WIN.
  const auto result = ExamineBytes(TAceBuilder(0, 3).File(folder).File(file).Str());
  ASSERT_EQ(result.Entries.size(), 2u);
  EXPECT_TRUE(result.Entries[0].IsDirectory);
  EXPECT_FALSE(result.Entries[1].IsDirectory);
}

TEST(ArchiveAce, RecoveryRecordsSkipTheirSizeIn16Bits) {
  const struct {
    std::uint16_t Stored;
    std::size_t Skipped;
  } cases[] = {{0, 23}, {100, 123}, {65512, 65535}, {65513, 0}, {65530, 17}, {65535, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    TAceFile after;
    after.Name = "after";
    const auto result = ExamineBytes(TAceBuilder().File({}).Recovery(c.Stored, c.Skipped).File(after).Str());
    EXPECT_TRUE(result.Returned);
    EXPECT_EQ(result.Info.Error, aeOK);
    ASSERT_EQ(result.Entries.size(), 2u);
    EXPECT_EQ(result.Entries[1].Filename, "after");
  }
}

TEST(ArchiveAce, DamagedArchives) {
  TAceFile first;
  first.Name = "first";
  TAceFile beyond;
  beyond.Name = "beyond";
  // The entry whose data does not fit is not listed, so only "first" counts.
  beyond.PackedChange = 1;  // one byte more than the file holds
  TAceFile farBeyond;
  // The packed size becomes 6 + 0xFFFFFF00 = 0xFFFFFF06, far beyond the file.
  farBeyond.PackedChange = 0xFFFFFF00;
  TAceFile hugeName;
  std::string hugeNameBytes = TAceBuilder().File(hugeName).Str();
  hugeNameBytes[31 + 7 + 26] = '\xFF';  // name length 0xFF08
  hugeNameBytes[31 + 7 + 27] = '\xFF';
  std::string longAuthenticity = TAceBuilder().Str();
  // Byte 6 is the high byte of the archive flags, so the flags become 0x1000. The appended length
  // byte 0xF0 claims 240 bytes, but only six follow.
  longAuthenticity[6] = 0x10;  // authenticity flag, its length 0xF0 follows
  longAuthenticity += "\xF0 short";

  const struct {
    const char* Name;
    std::string Bytes;
    std::uint8_t Error;
    std::size_t Entries;
  } cases[] = {
      {"packed data one byte past the end", TAceBuilder().File(first).File(beyond).Str(), aeTruncated, 1},
      {"packed size far past the end", TAceBuilder().File(farBeyond).Str(), aeTruncated, 0},
      {"unknown header type", TAceBuilder().File(first).Raw(std::string("\0\0\0\0\x03\0\0", 7)).Str(),
       aeCorrupted, 1},
      {"header cut short", TAceBuilder().File(first).Raw(std::string("\0\0\0\0\x01\0", 6)).Str(), aeTruncated,
       1},
      {"file header cut in its fields",
       TAceBuilder().File(first).Str() + TAceBuilder().File({}).Str().substr(31, 20), aeTruncated, 1},
      {"name length beyond the end", hugeNameBytes, aeTruncated, 0},
      {"archive header cut short", TAceBuilder().Str().substr(0, 20), aeTruncated, 0},
      {"authenticity text longer than the file", longAuthenticity, aeTruncated, 0},
      {"recovery record skips past the end", TAceBuilder().File(first).Recovery(1000, 10).Str(), aeTruncated,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto result = ExamineBytes(c.Bytes);
    // On damage Examine does not return normally. Entries read before the fault stay reported,
    // with the error code that stopped the walk.
    EXPECT_FALSE(result.Returned);
    EXPECT_EQ(result.Info.Kind, TArchiveKind::Ace);
    EXPECT_EQ(result.Info.Error, c.Error);
    EXPECT_EQ(result.Entries.size(), c.Entries);
  }
}

}  // namespace
}  // namespace drelm::services

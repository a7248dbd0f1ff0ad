// The archive viewer's examination around the walks: files that are no
// archives, files that cannot be read, the summary's reset, failing handlers
// and the error texts.
#include "services/archive_viewer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "tests/services/archive_test_support.h"
#include "tests/support/temp_folder.h"

namespace drelm::services {
namespace {

using archive_test::ExamineBytes;
using archive_test::ExamineFile;
using archive_test::TBytes;

// A stored ZIP entry with its central directory and end record.
std::string SmallZip() {
  // The local header has 30 fixed bytes; with the 5-byte name and 5 stored bytes (version 10,
  // method 0) it ends at 40, where the central directory starts.
  TBytes zip;
  zip.U32(0x04034B50)
      .U16(10)
      .U16(0)
      .U16(0)
      .U32(0)
      .U32(0)
      .U32(5)
      .U32(5)
      .U16(5)
      .U16(0)
      .Text("a.txt")
      .Text("hello");
  const std::size_t central = zip.Size();
  // The central header has 46 fixed bytes plus the 5-byte name, so it ends at offset 91.
  zip.U32(0x02014B50).U16(10).U16(10).U16(0).U16(0).U32(0).U32(0).U32(5).U32(5).U16(5).U16(0).U16(0);
  zip.U16(0).U16(0).U32(0).U32(0).Text("a.txt");
  const std::size_t end = zip.Size();
  // Directory size 91 - 40 = 51 and offset 40, with one entry on this disk and one in all.
  zip.U32(0x06054B50).U16(0).U16(0).U16(1).U16(1).U32(static_cast<std::uint32_t>(end - central));
  zip.U32(static_cast<std::uint32_t>(central)).U16(0);
  return zip.Str();
}

// The expected return value is a parameter because a missing file or a folder still gives true,
// while a file that cannot be opened gives false.
void ExpectNotAnArchive(const archive_test::TResult& result, bool returned) {
  EXPECT_EQ(result.Returned, returned);
  EXPECT_EQ(result.Info.Kind, TArchiveKind::None);
  EXPECT_EQ(result.Info.Error, aeNotAnArchive);
  EXPECT_EQ(result.Info.Flags, 0);
  EXPECT_TRUE(result.Entries.empty());
}

TEST(ArchiveViewer, FilesThatAreNoArchives) {
  testing::TTempFolder folder("drelm-archive");
  {
    SCOPED_TRACE("missing");
    const auto result = ExamineFile(folder / "missing.zip");
    ExpectNotAnArchive(result, true);
    // Even a missing file leaves its name in the summary, with size 0.
    EXPECT_EQ(result.Info.Filename, (folder / "missing.zip").string());
    EXPECT_EQ(result.Info.Size, 0);
  }
  {
    SCOPED_TRACE("folder");
    ExpectNotAnArchive(ExamineFile(folder.Path()), true);
  }
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  // Each signature must be whole and at its place. The RAR 5 marker differs in its seventh byte, a
  // ZIP end record is no local header, and the ACE text counts only at offset 7. The reported size
  // is still the file's length.
  const TCase cases[] = {
      {"empty", ""},
      {"text", "hello, this is no archive at all\n"},
      {"RAR marker cut short", std::string("Rar!\x1A\x07", 6)},
      {"RAR 5 marker", std::string("Rar!\x1A\x07\x01\x00\x33\x92\xB5\xE5\x0A\x01\x05\x06", 16)},
      {"ZIP end record only", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
      {"ACE signature cut short", std::string(7, '\0') + "**ACE*"},
      {"ACE signature at another place", std::string(8, '\0') + "**ACE**" + std::string(20, '\0')},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto result = ExamineBytes(c.Bytes);
    ExpectNotAnArchive(result, true);
    EXPECT_EQ(result.Info.Size, static_cast<std::int64_t>(c.Bytes.size()));
  }
}

TEST(ArchiveViewer, AFileThatCannotBeOpenedGivesFalse) {
  // A socket exists but cannot be opened for reading, for root as well.
  testing::TTempFolder folder("drelm-archive");
  const std::string path = (folder / "socket.zip").string();
  // bind() below creates a socket file at the path, which exists but cannot be opened as a file.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path; the assertion stops the test rather
  // than bind a shortened path.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  // Copies the terminating NUL as well.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const auto result = ExamineFile(path);
  close(fd);
  ExpectNotAnArchive(result, false);
}

TEST(ArchiveViewer, ZipSignatureWithoutHeaderIsTruncated) {
  // Four signature bytes are enough to set the kind to Zip. The two bytes after them are too few
  // for a local header, giving aeTruncated.
  const auto result = ExamineBytes(std::string("PK\x03\x04\x0A\x00", 6));
  EXPECT_FALSE(result.Returned);
  EXPECT_EQ(result.Info.Kind, TArchiveKind::Zip);
  EXPECT_EQ(result.Info.Error, aeTruncated);
}

TEST(ArchiveViewer, EachExaminationStartsFromAClearedSummary) {
  testing::TTempFolder folder("drelm-archive");
  testing::WriteFile(folder / "damaged.rar", std::string("Rar!\x1A\x07\x00", 7));
  testing::WriteFile(folder / "good.zip", SmallZip());
  // One viewer is reused for three files, so each result shows that nothing carries over from the
  // examination before it.
  TArchiveViewer viewer;
  int events = 0;
  // The handler receives the viewer itself as sender, and only the ZIP's a.txt should ever reach
  // it.
  viewer.OnFileInfo = [&](TArchiveViewer& sender, const TFileInfo& info) {
    EXPECT_EQ(&sender, &viewer);
    EXPECT_EQ(info.Filename, "a.txt");
    ++events;
  };
  viewer.Filename = (folder / "damaged.rar").string();
  EXPECT_FALSE(viewer.Examine());
  EXPECT_EQ(viewer.ArchiveInfo().Kind, TArchiveKind::Rar);
  EXPECT_EQ(viewer.ArchiveInfo().Error, aeTruncated);

  viewer.Filename = (folder / "good.zip").string();
  EXPECT_TRUE(viewer.Examine());
  EXPECT_EQ(viewer.ArchiveInfo().Kind, TArchiveKind::Zip);
  EXPECT_EQ(viewer.ArchiveInfo().Error, aeOK);
  EXPECT_EQ(viewer.ArchiveInfo().Filename, viewer.Filename);
  EXPECT_EQ(events, 1);

  // A missing file after a good one resets kind, error, name and size instead of keeping the ZIP's
  // values.
  viewer.Filename = (folder / "gone.zip").string();
  EXPECT_TRUE(viewer.Examine());
  EXPECT_EQ(viewer.ArchiveInfo().Kind, TArchiveKind::None);
  EXPECT_EQ(viewer.ArchiveInfo().Error, aeNotAnArchive);
  EXPECT_EQ(viewer.ArchiveInfo().Filename, viewer.Filename);
  EXPECT_EQ(viewer.ArchiveInfo().Size, 0);
  EXPECT_EQ(events, 1);
}

TEST(ArchiveViewer, AFailingHandlerStopsTheWalkWithErrorOne) {
  testing::TTempFolder folder("drelm-archive");
  TBytes rar;
  rar.Text(std::string("Rar!\x1A\x07\x00", 7)).U16(0).U8(0x73).U16(0).U16(13).Fill(6, '\0');
  for (const char* name : {"one", "two"}) {
    // Header size 35 is the 32 fixed bytes plus a 3-byte name. Packed size 0 means no data
    // follows, so the next header starts right after the name.
    rar.U16(0).U8(0x74).U16(0x8000).U16(32 + 3).U32(0);
    rar.U32(0).U8(2).U32(0).U32(0).U8(20).U8(0x30).U16(3).U32(0x20).Text(name);
  }
  testing::WriteFile(folder / "two.rar", rar.Str());
  TArchiveViewer viewer;
  viewer.Filename = (folder / "two.rar").string();
  int events = 0;
  // Throws on the first entry, so the second is never reported.
  viewer.OnFileInfo = [&](TArchiveViewer&, const TFileInfo&) {
    ++events;
    throw std::runtime_error("handler failed");
  };
  EXPECT_FALSE(viewer.Examine());
  EXPECT_EQ(events, 1);
  EXPECT_EQ(viewer.ArchiveInfo().Kind, TArchiveKind::Rar);
  // A handler exception ends the examination with false and error aeNotAnArchive, while the kind
  // stays Rar.
  EXPECT_EQ(viewer.ArchiveInfo().Error, aeNotAnArchive);

  // Without the failing handler the same file is whole.
  viewer.OnFileInfo = nullptr;
  EXPECT_TRUE(viewer.Examine());
  EXPECT_EQ(viewer.ArchiveInfo().Error, aeOK);
}

TEST(ArchiveViewer, ErrorTexts) {
  EXPECT_EQ(ArchiveErrorText(aeOK), "OK");
  EXPECT_EQ(ArchiveErrorText(aeNotAnArchive), "not an archive");
  EXPECT_EQ(ArchiveErrorText(aeCorrupted), "corrupted");
  EXPECT_EQ(ArchiveErrorText(aeTruncated), "truncated");
  // Codes beyond aeTruncated, whether 4 or 255, have no text.
  EXPECT_EQ(ArchiveErrorText(4), "");
  EXPECT_EQ(ArchiveErrorText(255), "");
}

}  // namespace
}  // namespace drelm::services

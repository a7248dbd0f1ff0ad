// The archive viewer on real archives made by the real packers (the shared
// fixtures folder; its README lists what each holds). Skipped when the folder
// is absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/archive_viewer_fuzz_body.h"
#include "services/archive_viewer.h"
#include "tests/services/archive_test_support.h"
#include "tests/support/temp_folder.h"

namespace drelm::services {
namespace {

using archive_test::ExamineFile;
using archive_test::FixtureFolder;

struct TEntry {
  std::string Name;
  std::int64_t Size;
  bool IsDirectory;
  std::uint8_t Flags;
  std::string HostOS;
  std::uint8_t ExtractVersion;
};

struct TFixture {
  const char* File;
  bool Returned;
  TArchiveKind Kind;
  std::uint8_t Error;
  std::uint8_t Flags;
  std::vector<TEntry> Entries;
};

constexpr auto Zip = TArchiveKind::Zip;
constexpr auto Rar = TArchiveKind::Rar;
constexpr auto Ace = TArchiveKind::Ace;
constexpr auto None = TArchiveKind::None;

// The files of the RAR 4 test archive that libarchive's suite uses in several
// forms; names keep the stored "\".
const std::vector<TEntry> kRarCompressNormal = {
    {"LibarchiveAddingTest.html", 20111, false, 0, "UNIX", 29},
    {"testlink", 25, false, 0, "UNIX", 20},
    {"testdir\\test.txt", 20, false, 0, "UNIX", 29},
    {"testdir\\LibarchiveAddingTest.html", 20111, false, 0, "UNIX", 29},
    {"testdir", 0, true, 0, "UNIX", 20},
    {"testemptydir", 0, true, 0, "UNIX", 20},
};

std::vector<TFixture> Fixtures() {
  const std::string big = "ppmd_lzss_conversion_test.txt";
  std::vector<TEntry> lastVolume = kRarCompressNormal;
  lastVolume[0].Flags = kFileSplit;  // continued from volume 3
  return {
      // ---- RAR 4 ----
      {"libarchive/test_read_format_rar.rar",
       true,
       Rar,
       aeOK,
       0,
       {{"test.txt", 20, false, 0, "UNIX", 20},
        {"testlink", 8, false, 0, "UNIX", 20},
        {"testdir\\test.txt", 20, false, 0, "UNIX", 20},
        {"testdir", 0, true, 0, "UNIX", 20},
        {"testemptydir", 0, true, 0, "UNIX", 20}}},
      {"libarchive/test_read_format_rar_compress_normal.rar", true, Rar, aeOK, 0, kRarCompressNormal},
      {"libarchive/test_read_format_rar_multivolume.part0001.rar",
       true,
       Rar,
       aeOK,
       kArchiveMultiVolume,
       {{big, 241647978, false, kFileSplit, "UNIX", 29}}},
      {"libarchive/test_read_format_rar_multivolume.part0002.rar",
       true,
       Rar,
       aeOK,
       kArchiveMultiVolume,
       {{big, 241647978, false, kFileSplit, "UNIX", 29}}},
      {"libarchive/test_read_format_rar_multivolume.part0003.rar",
       true,
       Rar,
       aeOK,
       kArchiveMultiVolume,
       {{big, 241647978, false, kFileSplit, "UNIX", 29},
        {"LibarchiveAddingTest.html", 20111, false, kFileSplit, "UNIX", 29}}},
      {"libarchive/test_read_format_rar_multivolume.part0004.rar", true, Rar, aeOK, kArchiveMultiVolume,
       lastVolume},
      {"libarchive/test_read_format_rar_encryption_data.rar",
       true,
       Rar,
       aeOK,
       0,
       {{"foo.txt", 16, false, kFileEncrypted, "UNIX", 29},
        {"bar.txt", 16, false, kFileEncrypted, "UNIX", 29}}},
      // Encrypted headers: nothing can be listed, and that is no damage.
      {"libarchive/test_read_format_rar_encryption_header.rar", true, Rar, aeOK, 0, {}},
      {"sflock/sflock_encrypted.rar", true, Rar, aeOK, 0, {}},
      // One header whose data runs past the end of the file.
      {"libarchive/test_read_format_rar_invalid1.rar",
       false,
       Rar,
       aeTruncated,
       0,
       {{"test", 3, false, 0, "UNIX", 29}}},
      {"libarchive/test_read_format_rar_noeof.rar",
       true,
       Rar,
       aeOK,
       0,
       {{"test.txt", 20, false, 0, "UNIX", 20}}},
      {"libarchive/test_read_format_rar_subblock.rar",
       true,
       Rar,
       aeOK,
       0,
       {{"test.txt", 20, false, 0, "UNIX", 20}}},
      // A self-extractor is a program: its archive does not start the file.
      {"libarchive/test_read_format_rar_sfx.exe", true, None, aeNotAnArchive, 0, {}},
      // RAR 5 has a marker of its own, which is not the RAR 1.5-4 one.
      {"libarchive/test_read_format_rar5_unicode.rar", true, None, aeNotAnArchive, 0, {}},
      {"sflock/rar_plain.rar", true, Rar, aeOK, 0, {{"bar.txt", 12, false, 0, "UNIX", 29}}},
      {"sflock/rar_garbage.rar", true, Rar, aeOK, 0, {{"garbage.rar", 1024, false, 0, "UNIX", 29}}},
      // Header CRCs are not checked; the link and the file both show.
      {"sflock/symlink.rar",
       true,
       Rar,
       aeOK,
       0,
       {{"world", 14, false, 0, "UNIX", 20}, {"world", 6, false, 0, "UNIX", 29}}},
      // ---- ZIP ----
      {"libarchive/test_compat_zip_1.zip",
       true,
       Zip,
       aeOK,
       0,
       {{"META-INF/MANIFEST.MF", 113, false, 0, "unknown", 20}, {"tmp.class", 118, false, 0, "unknown", 20}}},
      // Junk between the entries is stepped over by the central directory.
      {"libarchive/test_compat_zip_2.zip",
       true,
       Zip,
       aeOK,
       0,
       {{"file1", 0, false, 0, "unknown", 10}, {"file2", 6, false, 0, "unknown", 10}}},
      {"libarchive/test_compat_zip_6.zip",
       true,
       Zip,
       aeOK,
       0,
       {{"New Folder/New Folder/", 0, false, 0, "unknown", 10},
        {"New Folder/New Folder/New Text Document.txt", 11, false, 0, "unknown", 10}}},
      {"libarchive/test_read_format_zip.zip",
       true,
       Zip,
       aeOK,
       0,
       {{"dir/", 0, false, 0, "unknown", 10},
        {"file1", 18, false, 0, "unknown", 20},
        {"file2", 18, false, 0, "unknown", 20}}},
      // ZIP archives never set archive flags, the comment neither.
      {"libarchive/test_read_format_zip_comment_stored_1.zip",
       true,
       Zip,
       aeOK,
       0,
       {{"file0", 0, false, 0, "unknown", 10}, {"build.sh", 23, false, 0, "unknown", 10}}},
      {"libarchive/test_read_format_zip_zip64a.zip", true, Zip, aeOK, 0, {{"-", 6, false, 0, "unknown", 45}}},
      {"sflock/zip_plain.zip", true, Zip, aeOK, 0, {{"sflock.txt", 17, false, 0, "unknown", 10}}},
      {"sflock/zip_encrypted.zip",
       true,
       Zip,
       aeOK,
       0,
       {{"sflock.txt", 21, false, kFileEncrypted, "unknown", 10}}},
      {"sflock/zip_garbage.zip", true, Zip, aeOK, 0, {{"garbage.zip", 1024, false, 0, "unknown", 10}}},
      // ---- ACE ----
      {"sflock/ace_plain.ace",
       true,
       Ace,
       aeOK,
       kArchiveSolid | kArchiveAuthenticity,
       {{"ace.txt", 8, false, 0, "WIN", 0}}},
      {"sflock/ace_nested.ace",
       true,
       Ace,
       aeOK,
       kArchiveSolid | kArchiveAuthenticity,
       {{"b00", 0, true, 0, "WIN", 0}, {"b00\\ace.txt", 8, false, 0, "WIN", 0}}},
      {"sflock/ace_nested2.ace",
       true,
       Ace,
       aeOK,
       kArchiveSolid | kArchiveAuthenticity,
       {{"derp", 0, true, 0, "WIN", 0},
        {"derp\\b00", 0, true, 0, "WIN", 0},
        {"derp\\b00\\ace.txt", 8, false, 0, "WIN", 0}}},
      {"sflock/ace_doubledot.ace",
       true,
       Ace,
       aeOK,
       kArchiveSolid | kArchiveAuthenticity,
       {{"Procurement commercial terms & conditions..exe", 306016, false, 0, "WIN", 0}}},
  };
}

TEST(ArchiveFixtures, EachArchiveListsWhatThePackerStored) {
  const std::filesystem::path folder = FixtureFolder();
  if (folder.empty()) GTEST_SKIP() << "archive fixtures folder not present";
  for (const TFixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.File);
    const std::filesystem::path path = folder / fixture.File;
    const auto result = ExamineFile(path);
    EXPECT_EQ(result.Returned, fixture.Returned);
    EXPECT_EQ(result.Info.Kind, fixture.Kind);
    EXPECT_EQ(result.Info.Error, fixture.Error);
    EXPECT_EQ(result.Info.Flags, fixture.Flags);
    EXPECT_EQ(result.Info.Filename, path.string());
    EXPECT_EQ(result.Info.Size, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    ASSERT_EQ(result.Entries.size(), fixture.Entries.size());
    for (std::size_t i = 0; i < fixture.Entries.size(); ++i) {
      SCOPED_TRACE(i);
      const TEntry& want = fixture.Entries[i];
      const TFileInfo& got = result.Entries[i];
      EXPECT_EQ(got.Filename, want.Name);
      EXPECT_EQ(got.Size, want.Size);
      EXPECT_EQ(got.IsDirectory, want.IsDirectory);
      EXPECT_EQ(got.Flags, want.Flags);
      EXPECT_EQ(got.HostOS, want.HostOS);
      EXPECT_EQ(got.ExtractVersion, want.ExtractVersion);
    }
  }
}

// Names stored with their Unicode form keep the header's bytes as they are:
// the ANSI name, a zero byte, then the encoded Unicode name.
TEST(ArchiveFixtures, RarUnicodeNamesKeepTheStoredBytes) {
  const std::filesystem::path folder = FixtureFolder();
  if (folder.empty()) GTEST_SKIP() << "archive fixtures folder not present";
  const auto result = ExamineFile(folder / "libarchive/test_read_format_rar_unicode.rar");
  EXPECT_TRUE(result.Returned);
  EXPECT_EQ(result.Info.Error, aeOK);
  ASSERT_EQ(result.Entries.size(), 6u);
  const std::vector<std::int64_t> sizes = {0, 5, 0, 0, 54, 16};
  const std::vector<bool> folders = {false, false, true, true, false, false};
  const std::vector<std::string> hosts = {"WIN", "WIN", "WIN", "WIN", "UNIX", "UNIX"};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.Entries[i].Size, sizes[i]);
    EXPECT_EQ(result.Entries[i].IsDirectory, folders[i]);
    EXPECT_EQ(result.Entries[i].HostOS, hosts[i]);
  }
  // Shift-JIS "表だよ\新しいフォルダ" then the Unicode part.
  const std::string folderName = result.Entries[2].Filename;
  EXPECT_EQ(folderName.substr(0, folderName.find('\0')),
            "\x95\\\x82\xbe\x82\xe6\\\x90V\x82\xb5\x82\xa2\x83t\x83H\x83\x8b\x83_");
  EXPECT_NE(folderName.find('\0'), std::string::npos);
  EXPECT_EQ(result.Entries[5].Filename, "abcdefghijklmnopqrs\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt");
}

// A download that is cut short: every proper prefix of a real archive keeps
// the viewer's properties, reports no more than the whole, and ends as OK only
// where the walk cannot tell (a cut exactly at the end of a header or entry).
TEST(ArchiveFixtures, EveryCutOfARealArchiveEndsAsADamagedOne) {
  const std::filesystem::path folder = FixtureFolder();
  if (folder.empty()) GTEST_SKIP() << "archive fixtures folder not present";
  for (const char* name : {"libarchive/test_read_format_rar.rar", "sflock/ace_nested2.ace",
                           "libarchive/test_read_format_zip.zip"}) {
    SCOPED_TRACE(name);
    const std::string whole = testing::ReadFile(folder / name);
    const auto full = ExamineFile(folder / name);
    std::size_t okCuts = 0;
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
      fuzz::TExamination result;
      const char* broken = fuzz::CheckArchiveViewer(std::string_view(whole).substr(0, cut), &result);
      ASSERT_TRUE(broken == nullptr) << broken << " at " << cut;
      EXPECT_LE(result.Entries.size(), full.Entries.size()) << cut;
      if (result.Info.Error == aeOK) ++okCuts;
    }
    // At most after the archive header and after each entry.
    EXPECT_LE(okCuts, full.Entries.size() + 1);
  }
}

}  // namespace
}  // namespace drelm::services

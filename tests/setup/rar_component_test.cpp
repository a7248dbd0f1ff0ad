// The two passes over archives made by the test and, when the shared folder
// of real archives is there, over archives made by the real packers.
#include "setup/rar_component.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/setup/setup_test_support.h"

namespace drelm::setup {
namespace {

using testing::MakeArchive;
using testing::TMadeEntry;
using testing::TMadeKind;

// What the events said, one line each.
struct TEventLog {
  // Text of each list, extracting and extract event, in the order the events arrived.
  std::vector<std::string> Lines;
  // Codes passed to OnError, in order.
  std::vector<int> Errors;

  // Sets four callbacks; a test that assigns one of them afterwards replaces the logging one and
  // must push to Lines itself.
  void Attach(TRAR& rar) {
    rar.OnListFile = [this](const RARHeaderData& e) { Lines.push_back("list " + e.FileName); };
    rar.OnExtracting = [this](const RARHeaderData& e) { Lines.push_back("extracting " + e.FileName); };
    rar.OnExtract = [this](const RARHeaderData& e, bool ok) {
      Lines.push_back("extract " + e.FileName + (ok ? " ok" : " failed"));
    };
    rar.OnError = [this](int code) { Errors.push_back(code); };
  }
};

class RarComponent : public ::testing::Test {
 protected:
  drelm::testing::TTempFolder folder_{"rar-component"};
  // Named .tar.gz because MakeArchive makes a tar.gz unless told otherwise; TRAR is expected to
  // read it all the same.
  std::filesystem::path archive_ = folder_ / "test.tar.gz";
  std::filesystem::path target_ = folder_ / "target";

  // Extraction writes below target_, so it is made before each test; RarFixtures calls this too.
  void SetUp() override { drelm::testing::MakeFolder(target_); }
};

// Listing reports entries in archive order, folders included.
TEST_F(RarComponent, ListsEveryEntryInOrder) {
  MakeArchive(
      archive_,
      {{"dir/", TMadeKind::Folder}, {"dir/a.txt", TMadeKind::File, "aaa"}, {"b.txt", TMadeKind::File, "b"}});
  TRAR rar;
  rar.ArchiveName = archive_.string();
  TEventLog log;
  log.Attach(rar);
  std::vector<unsigned> attributes;
  rar.OnListFile = [&](const RARHeaderData& e) {
    log.Lines.push_back("list " + e.FileName);
    // Keeps only the folder bit, so each file gives 0.
    attributes.push_back(e.FileAttr & kRarAttrDirectory);
  };
  rar.List();
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"list dir/", "list dir/a.txt", "list b.txt"}));
  EXPECT_EQ(attributes, (std::vector<unsigned>{kRarAttrDirectory, 0, 0}));
  EXPECT_TRUE(log.Errors.empty());
}

TEST_F(RarComponent, ExtractsWithProgressAndFolderEntries) {
  // 300000 bytes, so the data can come in more than one OnProcessData call; the checks only
  // require the last position to equal the size and the positions never to go back.
  const std::string big(300000, 'x');
  MakeArchive(archive_, {{"dir/", TMadeKind::Folder},
                         {"dir/big.bin", TMadeKind::File, big, 0755},
                         {"empty/", TMadeKind::Folder}});
  TRAR rar;
  rar.ArchiveName = archive_.string();
  // TargetDir ends in a slash here, while the other tests pass it without one.
  rar.TargetDir = target_.string() + "/";
  TEventLog log;
  log.Attach(rar);
  std::vector<std::int64_t> positions;
  rar.OnProcessData = [&](const char*, int size, std::int64_t position) {
    EXPECT_GT(size, 0);
    positions.push_back(position);
    // Returning 1 lets unpacking go on; the cancel test below returns -1.
    return 1;
  };
  EXPECT_TRUE(rar.Extract());
  EXPECT_EQ(log.Lines,
            (std::vector<std::string>{"extracting dir/", "extract dir/ ok", "extracting dir/big.bin",
                                      "extract dir/big.bin ok", "extracting empty/", "extract empty/ ok"}));
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), static_cast<std::int64_t>(big.size()));
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(drelm::testing::ReadFile(target_ / "dir/big.bin"), big);
  EXPECT_TRUE(std::filesystem::is_directory(target_ / "empty"));
  // The 0755 mode stored in the archive survives as owner execute.
  EXPECT_EQ(
      std::filesystem::status(target_ / "dir/big.bin").permissions() & std::filesystem::perms::owner_exec,
      std::filesystem::perms::owner_exec);
}

TEST_F(RarComponent, EmptyArchiveNameIsNotAValidArchive) {
  TRAR rar;
  TEventLog log;
  log.Attach(rar);
  // With no ArchiveName set, Extract fails with the bad-archive code, reported once.
  EXPECT_FALSE(rar.Extract());
  EXPECT_EQ(log.Errors, std::vector<int>{kRarBadArchive});
  EXPECT_EQ(TRAR::ErrorText(log.Errors.front()), "File is not valid RAR archive");
}

TEST_F(RarComponent, OpenFailuresAreReportedOnce) {
  // 4096 bytes that are no archive at all.
  drelm::testing::WriteFile(folder_ / "noise.bin", std::string(4096, '\x5a'));
  // A missing file is an open error; noise and a folder are both a bad archive.
  const struct {
    std::filesystem::path Archive;
    int Code;
  } cases[] = {{folder_ / "missing.rar", kRarOpenError},
               {folder_ / "noise.bin", kRarBadArchive},
               {target_, kRarBadArchive}};
  for (const auto& c : cases) {
    TRAR rar;
    rar.ArchiveName = c.Archive.string();
    rar.TargetDir = target_.string();
    TEventLog log;
    log.Attach(rar);
    rar.List();
    EXPECT_FALSE(rar.Extract());
    // List and Extract each report the open failure once, which gives exactly two codes and no
    // entry event.
    EXPECT_EQ(log.Errors, (std::vector<int>{c.Code, c.Code})) << c.Archive;
    EXPECT_TRUE(log.Lines.empty());
  }
}

TEST_F(RarComponent, DamagedArchiveEndsWithTheDamageCode) {
  // Noise does not compress, so the cut falls into the first entry's data.
  std::string noise(100000, '\0');
  // A fixed seed makes the noise the same on every run; each byte is the top eight bits of the
  // next state.
  std::uint32_t state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  MakeArchive(archive_, {{"a.txt", TMadeKind::File, noise}, {"b.txt", TMadeKind::File, "b"}},
              testing::TMadeFormat::Zip);
  std::string bytes = drelm::testing::ReadFile(archive_);
  // Keeps only the first half of the archive.
  bytes.resize(bytes.size() / 2);
  drelm::testing::WriteFile(archive_, bytes);
  TRAR rar;
  rar.ArchiveName = archive_.string();
  rar.TargetDir = target_.string();
  TEventLog log;
  log.Attach(rar);
  EXPECT_FALSE(rar.Extract());
  ASSERT_FALSE(log.Errors.empty());
  // The first code reported is the damage code, whatever follows it.
  EXPECT_EQ(TRAR::ErrorText(log.Errors.front()), "CRC error, data damaged");
  EXPECT_FALSE(std::filesystem::exists(target_ / "a.txt")) << "a half-unpacked file is removed";
}

TEST_F(RarComponent, StopInListFileEndsTheListingAndIsCleared) {
  MakeArchive(archive_,
              {{"a", TMadeKind::File, "1"}, {"b", TMadeKind::File, "2"}, {"c", TMadeKind::File, "3"}});
  TRAR rar;
  rar.ArchiveName = archive_.string();
  TEventLog log;
  log.Attach(rar);
  bool stop_at_a = true;
  rar.OnListFile = [&](const RARHeaderData& e) {
    log.Lines.push_back(e.FileName);
    // Stop is set from inside the callback, on the first entry.
    if (e.FileName == "a" && stop_at_a) rar.Stop = true;
  };
  rar.List();
  EXPECT_EQ(log.Lines, std::vector<std::string>{"a"});
  stop_at_a = false;
  // List clears Stop when it returns, so the flag does not carry into the next call, which then
  // lists all three entries.
  EXPECT_FALSE(rar.Stop);
  log.Lines.clear();
  rar.List();
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RarComponent, FilesToExtractIgnoresLetterCase) {
  MakeArchive(archive_, {{"Readme.TXT", TMadeKind::File, "r"}, {"other", TMadeKind::File, "o"}});
  TRAR rar;
  rar.ArchiveName = archive_.string();
  rar.TargetDir = target_.string();
  // Only entries named here are extracted, and the name matches Readme.TXT though its letter case
  // differs.
  rar.FilesToExtract = {"README.txt"};
  TEventLog log;
  log.Attach(rar);
  EXPECT_TRUE(rar.Extract());
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"extracting Readme.TXT", "extract Readme.TXT ok"}));
  EXPECT_TRUE(std::filesystem::exists(target_ / "Readme.TXT"));
  EXPECT_FALSE(std::filesystem::exists(target_ / "other"));
}

TEST_F(RarComponent, ACancelFromTheDataCallbackRemovesThePartialFile) {
  MakeArchive(archive_, {{"big", TMadeKind::File, std::string(500000, 'b')}});
  TRAR rar;
  rar.ArchiveName = archive_.string();
  rar.TargetDir = target_.string();
  TEventLog log;
  log.Attach(rar);
  // A negative return asks to stop during the first entry's data.
  rar.OnProcessData = [](const char*, int, std::int64_t) { return -1; };
  EXPECT_FALSE(rar.Extract());
  // The stop is reported as kRarAborted alone, and the half-written file is removed.
  EXPECT_EQ(log.Errors, std::vector<int>{kRarAborted});
  EXPECT_FALSE(std::filesystem::exists(target_ / "big"));
}

// Hostile entries: none of them is written, each is reported as refused and
// the entries after them are still unpacked.
TEST_F(RarComponent, HostileEntriesAreRefusedAndNeverWritten) {
  const std::filesystem::path outside = folder_ / "outside";
  // Two entries aim outside, one by .. and one by an absolute path; two links point outside,
  // relatively and absolutely; inner is a link that stays inside; good.txt comes last to show that
  // unpacking goes on after the refusals.
  MakeArchive(archive_, {
                            {"../outside/dotdot.txt", TMadeKind::File, "evil"},
                            {outside.string() + "/absolute.txt", TMadeKind::File, "evil"},
                            {"up", TMadeKind::SymbolicLink, "../outside"},
                            {"abs", TMadeKind::SymbolicLink, outside.string()},
                            {"inner", TMadeKind::SymbolicLink, "good.txt"},
                            {"good.txt", TMadeKind::File, "good"},
                        });
  // outside exists when extraction runs, so anything written out of the target would land here and
  // fail the emptiness check.
  drelm::testing::MakeFolder(outside);
  // A link already in target_ leads outside, and the second archive tries to write through it.
  ASSERT_EQ(symlink(outside.c_str(), (target_ / "planted").c_str()), 0);
  MakeArchive(folder_ / "second.tar.gz", {{"planted/through.txt", TMadeKind::File, "evil"}});
  std::vector<std::string> refused;
  for (const auto& archive : {archive_, folder_ / "second.tar.gz"}) {
    TRAR rar;
    rar.ArchiveName = archive.string();
    rar.TargetDir = target_.string();
    rar.OnRefused = [&](const std::string& name, const std::string&) { refused.push_back(name); };
    TEventLog log;
    log.Attach(rar);
    // Extract returns false when an entry is refused, and every code reported is kRarCreateError.
    EXPECT_FALSE(rar.Extract());
    for (const int code : log.Errors) EXPECT_EQ(code, kRarCreateError);
  }
  // Refusals come in archive order, with the second archive's entry last.
  EXPECT_EQ(refused, (std::vector<std::string>{"../outside/dotdot.txt", outside.string() + "/absolute.txt",
                                               "up", "abs", "planted/through.txt"}));
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_EQ(drelm::testing::ReadFile(target_ / "good.txt"), "good");
  // The inside link is restored with its target as stored.
  EXPECT_EQ(std::filesystem::read_symlink(target_ / "inner"), "good.txt");
  // symlink_status looks at the link itself, so even a dangling link would be caught.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target_ / "up")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target_ / "abs")));
}

// Real archives: skipped when the shared folder is absent.
class RarFixtures : public RarComponent {
 protected:
  void SetUp() override {
    // Makes target_ first, then skips when no real archives are found.
    RarComponent::SetUp();
    fixtures_ = testing::FixtureFolder();
    if (fixtures_.empty()) GTEST_SKIP() << "the folder of real archives is absent";
  }
  std::filesystem::path fixtures_;
};

TEST_F(RarFixtures, Rar4ListsAndExtracts) {
  TRAR rar;
  rar.ArchiveName = (fixtures_ / "libarchive/test_read_format_rar.rar").string();
  rar.TargetDir = target_.string();
  TEventLog log;
  log.Attach(rar);
  rar.List();
  // The stored RAR4 order, with the folder testdir listed after its file.
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"list test.txt", "list testlink", "list testdir/test.txt",
                                                 "list testdir", "list testemptydir"}));
  EXPECT_TRUE(rar.Extract());
  EXPECT_TRUE(log.Errors.empty());
  EXPECT_EQ(std::filesystem::file_size(target_ / "test.txt"), 20u);
  // The link entry becomes a symbolic link, not a copy of its target.
  EXPECT_EQ(std::filesystem::read_symlink(target_ / "testlink"), "test.txt");
  EXPECT_TRUE(std::filesystem::is_directory(target_ / "testemptydir"));
}

TEST_F(RarFixtures, Rar5AndZipExtract) {
  // All three unpack into the same target_; the result of Extract is not checked, only that at
  // least one entry came out whole.
  for (const char* name : {"libarchive/test_read_format_rar5_unicode.rar",
                           "libarchive/test_read_format_zip.zip", "sflock/rar_plain.rar"}) {
    TRAR rar;
    rar.ArchiveName = (fixtures_ / name).string();
    rar.TargetDir = target_.string();
    int extracted = 0;
    rar.OnExtract = [&](const RARHeaderData&, bool ok) { extracted += ok ? 1 : 0; };
    rar.Extract();
    EXPECT_GE(extracted, 1) << name;
  }
  EXPECT_EQ(drelm::testing::ReadFile(target_ / "bar.txt").size(), 12u);
}

TEST_F(RarFixtures, DamagedAndEncryptedArchivesEndWithAnErrorText) {
  // Encrypted data or encrypted headers end with the same damage text as a broken archive; an ACE
  // file is not recognised as an archive at all.
  const struct {
    const char* Name;
    const char* Text;
  } cases[] = {
      {"libarchive/test_read_format_rar_invalid1.rar", "CRC error, data damaged"},
      {"libarchive/test_read_format_rar_encryption_data.rar", "CRC error, data damaged"},
      {"libarchive/test_read_format_rar_encryption_header.rar", "CRC error, data damaged"},
      {"sflock/partial.zip", "CRC error, data damaged"},
      {"sflock/ace_plain.ace", "File is not valid RAR archive"},
  };
  for (const auto& c : cases) {
    TRAR rar;
    rar.ArchiveName = (fixtures_ / c.Name).string();
    rar.TargetDir = target_.string();
    TEventLog log;
    log.Attach(rar);
    EXPECT_FALSE(rar.Extract()) << c.Name;
    ASSERT_FALSE(log.Errors.empty()) << c.Name;
    EXPECT_EQ(TRAR::ErrorText(log.Errors.front()), c.Text) << c.Name;
  }
  EXPECT_FALSE(std::filesystem::exists(target_ / "foo.txt"))
      << "an entry that could not be decrypted is not left";
}

TEST_F(RarFixtures, ALinkOutOfTheFolderIsRefused) {
  TRAR rar;
  rar.ArchiveName = (fixtures_ / "sflock/symlink.rar").string();
  rar.TargetDir = target_.string();
  std::vector<std::string> refused;
  rar.OnRefused = [&](const std::string& name, const std::string&) { refused.push_back(name); };
  rar.Extract();
  // The link named world points out of the folder and is refused, and nothing else is written to
  // target_ either.
  EXPECT_EQ(refused, std::vector<std::string>{"world"});
  EXPECT_TRUE(std::filesystem::is_empty(target_));
}

TEST_F(RarFixtures, MultiVolumeArchiveIsReadAcrossItsVolumes) {
  TRAR rar;
  rar.ArchiveName = (fixtures_ / "libarchive/test_read_format_rar_multivolume.part0001.rar").string();
  std::vector<std::string> volumes;
  // Called with the path of each next volume; returning 1 goes on to it. The first volume is
  // ArchiveName itself, so only parts 2 to 4 are reported.
  rar.OnVolumeChange = [&](const std::string& volume, int) {
    volumes.push_back(std::filesystem::path(volume).filename().string());
    return 1;
  };
  TEventLog log;
  log.Attach(rar);
  rar.List();
  EXPECT_EQ(volumes, (std::vector<std::string>{"test_read_format_rar_multivolume.part0002.rar",
                                               "test_read_format_rar_multivolume.part0003.rar",
                                               "test_read_format_rar_multivolume.part0004.rar"}));
  ASSERT_FALSE(log.Lines.empty());
  EXPECT_EQ(log.Lines.front(), "list ppmd_lzss_conversion_test.txt");
  // More than two entries are listed with no error, so the listing carries on across the volumes.
  EXPECT_GT(log.Lines.size(), 2u);
  EXPECT_TRUE(log.Errors.empty());
}

}  // namespace
}  // namespace drelm::setup

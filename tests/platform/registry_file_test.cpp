/*
 * Checks how a settings store reaches the disk and comes back. SaveStoreFile goes through a
 * temporary file, so a failed write keeps the old file and leaves no stray file behind.
 * LoadStoreFile treats a missing file as an empty store and refuses a file above
 * kMaxStoreFileBytes. TRegistry ties a root such as TRegRoot::CurrentUser to a file: CreateKey
 * writes a new key to disk at once, but holds its values until Close, which merges them into what
 * is on disk at that moment. The user's config folder is picked from environment variables in a
 * fixed order.
 */
#include "platform/registry_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/registry.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

using namespace drelm::platform;
using TTempDir = drelm::testing::TTempFolder;
using drelm::testing::TScopedEnv;

namespace {

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Permission bits do not bind root, so tests that rely on them are skipped when this is true.
bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace

TEST(RegistryFile, SaveWritesModeOwnerOnlyAndReadsBack) {
  TTempDir dir;
  // The folder "sub" does not exist yet, so the save has to create it.
  const auto file = dir / "sub" / "settings.store";  // the folder is made on demand
  TRegistryStore store;
  store.SetValue("Software\\DrelmFTP", "LocalDir", StringValue("/home/user/ftp"));
  store.SetValue("Software\\DrelmFTP", "ConTimeout", DwordValue(120));
  ASSERT_TRUE(SaveStoreFile(file, store));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  TRegistryStore back;
  ASSERT_TRUE(LoadStoreFile(file, back));
  EXPECT_EQ(back, store);
  // No temporary file is left behind.
  int entries = 0;
  // Counts everything in the folder: the store file must be the only entry.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(RegistryFile, FailedWriteKeepsTheOldFile) {
  TTempDir dir;
  const auto file = dir / "settings.store";
  TRegistryStore old;
  old.SetValue("K", "Value", StringValue("old"));
  ASSERT_TRUE(SaveStoreFile(file, old));
  const std::string before = ReadWhole(file);
  TRegistryStore changed;
  // At 4096 bytes, the new text is sure to pass the 1 KiB limit set below.
  changed.SetValue("K", "Value", StringValue(std::string(4096, 'n')));
  {
    // Files may not grow beyond 1 KiB for a moment (binds root too): the
    // temporary file cannot be written in full.
    signal(SIGXFSZ, SIG_IGN);
    // The old limit is kept so it can be restored right after the save, before any assertion could
    // end the test early.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    // With SIGXFSZ ignored, writing past 1024 bytes fails with an error instead of ending the
    // process, so SaveStoreFile sees the failure.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = SaveStoreFile(file, changed);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(saved_ok);
  }
  EXPECT_EQ(ReadWhole(file), before);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary file is removed";
}

TEST(RegistryFile, SaveIntoAFolderThatCannotBeWrittenKeepsTheOldFile) {
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind root; FailedWriteKeepsTheOldFile covers it";
  TTempDir dir;
  const auto file = dir / "settings.store";
  TRegistryStore old;
  old.SetValue("K", "Value", StringValue("old"));
  ASSERT_TRUE(SaveStoreFile(file, old));
  const std::string before = ReadWhole(file);
  // Mode 0500 takes write permission off the folder, so no new file can be made in it.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0500), 0);
  TRegistryStore changed;
  changed.SetValue("K", "Value", StringValue("new"));
  EXPECT_FALSE(SaveStoreFile(file, changed));
  // Write permission comes back so that TTempDir can remove the folder afterwards.
  chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(ReadWhole(file), before);
}

TEST(RegistryFile, MissingFileIsAnEmptyStoreAndAnUnreadableOneFails) {
  TTempDir dir;
  TRegistryStore store;
  // The stale value shows that loading a missing file empties the store rather than leaving it as
  // it was.
  store.SetValue("K", "stale", DwordValue(1));
  EXPECT_TRUE(LoadStoreFile(dir / "absent.store", store));
  EXPECT_TRUE(store.KeyNames().empty());
  // A folder in the file's place cannot be read as a file.
  std::filesystem::create_directory(dir / "folder.store");
  EXPECT_FALSE(LoadStoreFile(dir / "folder.store", store));
}

// A store text of exactly `size` bytes: a key, a value, a long padding value
// and a last line that a reader stopping at the limit would lose.
std::string StoreTextOfSize(std::size_t size) {
  const std::string head = "[Software\\DrelmFTP]\nKept=dword:00000001\nPad=sz:";
  const std::string tail = "\nTail=sz:last line\n";
  // The padding fills whatever the 47-byte head and the 19-byte tail leave over. For size 100,
  // that is 34 x's.
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// A settings file one byte above the limit is refused whole, with a text
// that names it, by every way in: reading it, opening a key, and closing a
// key when the file grew meanwhile. It is never written over. At the limit
// it is read to its last line.
TEST(RegistryFile, AFileAboveTheSizeLimitIsRefusedAndLeftAlone) {
  TTempDir dir;
  const auto file = dir / "settings.store";
  const std::string tooLarge = StoreTextOfSize(kMaxStoreFileBytes + 1);
  WriteWhole(file, tooLarge);

  TRegistryStore store;
  std::string refusal;
  EXPECT_FALSE(LoadStoreFile(file, store, &refusal));
  // The refusal quotes the file's path and states the 16 MiB bound.
  EXPECT_NE(refusal.find("\"" + file.string() + "\" is larger than 16 MiB"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("left as it is"), std::string::npos) << refusal;

  TRegistry registry;
  // Binds the current-user root to this file, so CreateKey reads it.
  registry.SetRootFile(TRegRoot::CurrentUser, file);
  std::string keyRefusal;
  EXPECT_FALSE(registry.CreateKey(TRegRoot::CurrentUser, "Software\\DrelmFTP", &keyRefusal));
  // Opening a key refuses with the very same text as loading the file.
  EXPECT_EQ(keyRefusal, refusal);
  EXPECT_TRUE(ReadWhole(file) == tooLarge) << "the file is untouched";

  // Opened while small; grown beyond the limit before the values are written.
  WriteWhole(file, "[Software\\DrelmFTP]\nKept=dword:00000001\n");
  // The file is small when the key opens; it grows past the limit only before Close.
  auto key = registry.CreateKey(TRegRoot::CurrentUser, "Software\\DrelmFTP");
  ASSERT_TRUE(key);
  key->SetValue("Late", DwordValue(7));
  WriteWhole(file, tooLarge);
  std::string closeRefusal;
  // Close reads the file again, meets the grown file and refuses, so the pending Late value never
  // reaches the disk.
  EXPECT_FALSE(key->Close(&closeRefusal));
  EXPECT_EQ(closeRefusal, refusal);
  EXPECT_TRUE(ReadWhole(file) == tooLarge) << "the file is untouched";

  // Exactly the limit is allowed, and reading Tail proves the reader did not stop short of the
  // last line.
  WriteWhole(file, StoreTextOfSize(kMaxStoreFileBytes));
  ASSERT_TRUE(LoadStoreFile(file, store));
  EXPECT_EQ(store.Value("Software\\DrelmFTP", "Tail"), StringValue("last line"));
  EXPECT_EQ(store.Value("Software\\DrelmFTP", "Kept"), DwordValue(1));
}

TEST(RegistryFile, ConfigFolderFollowsTheOverrideThenXdgThenHome) {
  {
    // The explicit override wins even when XDG_CONFIG_HOME is set, and the store file is
    // settings.store inside it.
    TScopedEnv config("DRELMFTP_CONFIG_DIR", "/tmp/drelm-config-test");
    TScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(UserConfigFolder(), "/tmp/drelm-config-test");
    EXPECT_EQ(UserStoreFile(), "/tmp/drelm-config-test/settings.store");
  }
  {
    TScopedEnv config("DRELMFTP_CONFIG_DIR", nullptr);
    TScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    // Without the override, the program's folder is placed under XDG_CONFIG_HOME.
    EXPECT_EQ(UserConfigFolder(), "/xdg/drelmftp");
  }
  {
    TScopedEnv config("DRELMFTP_CONFIG_DIR", nullptr);
    // A relative XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
    TScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    TScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(UserConfigFolder(), "/home/someone/.config/drelmftp");
  }
}

TEST(Registry, CreateKeyWritesANewKeyAtOnceAndValuesAtClose) {
  TTempDir dir;
  TRegistry registry;
  const auto file = dir / "settings.store";
  registry.SetRootFile(TRegRoot::CurrentUser, file);
  {
    auto key = registry.CreateKey(TRegRoot::CurrentUser, "Software\\DrelmFTP");
    ASSERT_TRUE(key);
    TRegistryStore onDisk;
    ASSERT_TRUE(LoadStoreFile(file, onDisk));
    // The new key is already on disk before any value is set.
    EXPECT_TRUE(onDisk.HasKey("Software\\DrelmFTP"));
    EXPECT_TRUE(key->SetValue("ConTimeout", DwordValue(90)));
    EXPECT_EQ(key->QueryValue("ConTimeout"), DwordValue(90));  // visible through the key at once
    ASSERT_TRUE(LoadStoreFile(file, onDisk));
    EXPECT_FALSE(onDisk.Value("Software\\DrelmFTP", "ConTimeout"));  // not yet written
    EXPECT_TRUE(key->Close());
    // Once closed, the key takes no more values.
    EXPECT_FALSE(key->SetValue("Late", DwordValue(1)));
    ASSERT_TRUE(LoadStoreFile(file, onDisk));
    EXPECT_EQ(onDisk.Value("Software\\DrelmFTP", "ConTimeout"), DwordValue(90));
  }
  // A root without a file cannot be opened.
  EXPECT_FALSE(registry.CreateKey(TRegRoot::LocalMachine, "Software\\DrelmFTP"));
}

TEST(Registry, CloseKeepsValuesAnotherWriterStoredMeanwhile) {
  TTempDir dir;
  TRegistry registry;
  const auto file = dir / "settings.store";
  registry.SetRootFile(TRegRoot::CurrentUser, file);
  // This key opens first; a second handle on the same key then writes and closes before it.
  auto key = registry.CreateKey(TRegRoot::CurrentUser, "Software\\DrelmFTP");
  ASSERT_TRUE(key);
  {
    auto other = registry.CreateKey(TRegRoot::CurrentUser, "Software\\DrelmFTP");
    other->SetValue("FromOther", StringValue("kept"));
    other->SetValue("Both", StringValue("other"));
    ASSERT_TRUE(other->Close());
  }
  key->SetValue("Both", StringValue("mine"));
  // On Close, values set through this key replace the same names on disk, while names only the
  // other writer stored are kept.
  ASSERT_TRUE(key->Close());
  TRegistryStore onDisk;
  ASSERT_TRUE(LoadStoreFile(file, onDisk));
  EXPECT_EQ(onDisk.Value("Software\\DrelmFTP", "FromOther"), StringValue("kept"));
  EXPECT_EQ(onDisk.Value("Software\\DrelmFTP", "Both"), StringValue("mine"));
}

TEST(Registry, DamagedFileStillOpensAndKeepsItsGoodLines) {
  TTempDir dir;
  const auto file = dir / "settings.store";
  // The middle lines hold control bytes and a dword that is not hex; the good line before them
  // must still load.
  WriteWhole(file, "[Software\\DrelmFTP]\nGood=dword:00000005\n\x01garbage\xff\nBad=dword:xyz\n");
  TRegistry registry;
  registry.SetRootFile(TRegRoot::CurrentUser, file);
  auto key = registry.CreateKey(TRegRoot::CurrentUser, "Software\\DrelmFTP");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryValue("Good"), DwordValue(5));
  // The bad dword is dropped, and the key still opens.
  EXPECT_FALSE(key->QueryValue("Bad"));
}

TEST(Registry, NewKeyWhereNoFolderCanBeMadeFails) {
  TTempDir dir;
  WriteWhole(dir / "plain-file", "not a folder");
  TRegistry registry;
  registry.SetRootFile(TRegRoot::CurrentUser, dir / "plain-file" / "settings.store");
  // A regular file stands where the store's folder would go, so the folder cannot be made and
  // CreateKey fails.
  EXPECT_FALSE(registry.CreateKey(TRegRoot::CurrentUser, "Software\\DrelmFTP"));
}

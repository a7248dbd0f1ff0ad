// The store of certificates trusted for good: one fingerprint per host and
// port, kept across a save and a load, written atomically with mode 0600,
// damaged lines dropped, and its place in the user's data folder.
#include "client/tls_trust_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

using namespace drelm::client;
using drelm::testing::ReadFile;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

// A fingerprint in the form the store writes: upper-case "SHA256:" and 32 colon-separated pairs,
// each "AB" here.
const std::string kA = "SHA256:" + [] {
  std::string pairs;
  for (int i = 0; i < 32; ++i) pairs += std::string(i ? ":" : "") + "AB";
  return pairs;
}();
// The same kind of fingerprint given loosely, with a lower-case prefix and 64 digits without
// colons. The store accepts it and keeps it as kBNormal.
const std::string kB = "sha256:" + std::string(64, '1');
// kB as the store writes it back: upper-case prefix and the digits grouped into 32 colon-separated
// pairs.
const std::string kBNormal = [] {
  std::string text = "SHA256:";
  for (int i = 0; i < 32; ++i) text += std::string(i ? ":" : "") + "11";
  return text;
}();

TEST(TlsTrustStore, KeepsOneFingerprintPerHostAndPortAcrossSaveAndLoad) {
  TTempFolder folder("drelm-trust");
  const auto file = folder.Path() / "data" / "trusted-certificates";
  TTlsTrustStore store;
  // A missing file loads as an empty store and still counts as success.
  ASSERT_TRUE(store.Load(file));  // missing: empty
  EXPECT_EQ(store.Count(), 0u);
  // The host is compared without regard to case and stored in lower case. Ports 990 and 21 are
  // separate entries, and the second Trust for port 21 replaces the first.
  EXPECT_TRUE(store.Trust("Files.Example.com", 990, kA));
  EXPECT_TRUE(store.Trust("files.example.com", 21, kA));
  EXPECT_TRUE(store.Trust("files.example.com", 21, kB));  // replaces
  std::string error;
  ASSERT_TRUE(store.Save(file, &error)) << error;

  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The permission bits, with the file type masked off, must be exactly owner read and write.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // One "host:port fingerprint" line per entry, port 21's first, each fingerprint normalised.
  EXPECT_EQ(ReadFile(file), "files.example.com:21 " + kBNormal + "\nfiles.example.com:990 " + kA + "\n");

  TTlsTrustStore loaded;
  ASSERT_TRUE(loaded.Load(file));
  EXPECT_EQ(loaded.Count(), 2u);
  EXPECT_EQ(loaded.Find("FILES.example.com", 990), kA);
  EXPECT_EQ(loaded.Find("files.example.com", 21), kBNormal);
  EXPECT_EQ(loaded.Find("files.example.com", 2121), "");
  EXPECT_EQ(loaded.Find("other.example.com", 21), "");
}

TEST(TlsTrustStore, RefusesWhatCannotBeKeptAndDropsDamagedLines) {
  TTlsTrustStore store;
  // Refused: an empty host, port 0, a host containing a space, a line break or a colon (any of
  // which would break the line format), and a fingerprint that is too short.
  EXPECT_FALSE(store.Trust("", 21, kA));
  EXPECT_FALSE(store.Trust("host", 0, kA));
  EXPECT_FALSE(store.Trust("host with space", 21, kA));
  EXPECT_FALSE(store.Trust("host\r\nevil 1", 21, kA));
  EXPECT_FALSE(store.Trust("host:21", 21, kA));
  EXPECT_FALSE(store.Trust("host", 21, "SHA256:12"));
  EXPECT_EQ(store.Count(), 0u);

  TTempFolder folder("drelm-trust");
  const auto file = folder.Path() / "trusted-certificates";
  WriteFile(file, "good:21 " + kA + "\n" +        // kept
                      "noport " + kA + "\n" +     // no port
                      "big:70000 " + kA + "\n" +  // port out of range
                      "neg:-1 " + kA + "\n" +     // not a number
                      "short:21 SHA256:AB\n" +    // not a fingerprint
                      "\n" + std::string("nul\0x:21 ", 9) + kA + "\n" + "tail:22 " +
                      kA);  // no final line end
  // Of the lines written, only "good" and "tail" survive. The NUL in a host name drops that line,
  // and a last line without its line end is still read.
  TTlsTrustStore loaded;
  ASSERT_TRUE(loaded.Load(file));
  EXPECT_EQ(loaded.Count(), 2u);
  EXPECT_EQ(loaded.Find("good", 21), kA);
  EXPECT_EQ(loaded.Find("tail", 22), kA);

  // A file one byte over kMostBytes fails to load and leaves the store empty, even though it held
  // two entries before.
  WriteFile(file, std::string(TTlsTrustStore::kMostBytes + 1, 'x'));
  EXPECT_FALSE(loaded.Load(file));
  EXPECT_EQ(loaded.Count(), 0u);
}

TEST(TlsTrustStore, AFailedSaveReportsWhyAndLeavesTheOldFile) {
  TTempFolder folder("drelm-trust");
  const auto file = folder.Path() / "trusted-certificates";
  TTlsTrustStore store;
  ASSERT_TRUE(store.Trust("host", 21, kA));
  ASSERT_TRUE(store.Save(file));
  ASSERT_TRUE(store.Trust("host", 21, kB));
  // A folder that cannot be made (a file stands in its place), even for root.
  WriteFile(folder.Path() / "blocker", "a file");
  std::string error;
  EXPECT_FALSE(store.Save(folder.Path() / "blocker" / "trusted-certificates", &error));
  EXPECT_FALSE(error.empty());
  // The target is a folder: the rename over it fails, the folder stays.
  std::filesystem::create_directory(folder.Path() / "taken");
  error.clear();
  EXPECT_FALSE(store.Save(folder.Path() / "taken", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "taken"));
  EXPECT_EQ(ReadFile(file), "host:21 " + kA + "\n");
  // The folder holds trusted-certificates, blocker and taken; a fourth entry would be a leftover
  // temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);  // no temporary left
}

TEST(TlsTrustStore, LivesInTheUserDataFolder) {
  TTempFolder folder("drelm-trust");
  // The variable is saved so it can be restored at the end, leaving the environment as other tests
  // expect.
  const char* before = std::getenv("DRELMFTP_HOME");
  const std::string saved = before ? before : "";
  setenv("DRELMFTP_HOME", folder.Path().c_str(), 1);
  // The store's file follows DRELMFTP_HOME.
  EXPECT_EQ(TrustStoreFile(), folder.Path() / "trusted-certificates");
  TTlsTrustStore store;
  ASSERT_TRUE(store.Trust("host", 990, kA));
  ASSERT_TRUE(store.Save(TrustStoreFile()));
  // StoredCertificate reads the file saved at that place, keyed by host and port.
  EXPECT_EQ(StoredCertificate("host", 990), kA);
  EXPECT_EQ(StoredCertificate("host", 21), "");
  if (before)
    setenv("DRELMFTP_HOME", saved.c_str(), 1);
  else
    unsetenv("DRELMFTP_HOME");
}

}  // namespace

// File URLs of a drop from the desktop's file manager become local paths;
// everything that is not a file of this machine, or that would smuggle a
// character a path must not hold, is refused.
#include "platform/file_uri.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using drelm::platform::kMostUriListPaths;
using drelm::platform::kMostUriPathBytes;
using drelm::platform::LocalPathOfFileUri;
using drelm::platform::LocalPathsOfUriList;
using ::testing::ElementsAre;

namespace {

// The expected path, or nullopt where the URL must be refused.
struct TUriCase {
  const char* Uri;
  std::optional<std::string> Path;
};

TEST(FileUri, LocalFileUrlsGiveTheirDecodedPathAndEverythingElseNone) {
  const TUriCase cases[] = {
      {"file:///home/user/a.txt", "/home/user/a.txt"},
      {"FILE:///home/user/a.txt", "/home/user/a.txt"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"file://LocalHost/tmp/x", "/tmp/x"},
      {"file://desk.example/tmp/x", "/tmp/x"},  // this machine's own name
      {"file://DESK.example/tmp/x", "/tmp/x"},
      {"file:/tmp/x", "/tmp/x"},
      {"file:///home/user/my%20file%25.txt", "/home/user/my file%.txt"},
      {"file:///home/user/%C3%BCber",
       "/home/user/\xC3\xBC"
       "ber"},
      {"file:///", "/"},
      // Another machine's files, or no file at all.
      {"file://other.example/tmp/x", std::nullopt},
      {"file://127.0.0.1/tmp/x", std::nullopt},
      {"http://localhost/tmp/x", std::nullopt},
      {"smb://server/share/x", std::nullopt},
      {"/tmp/x", std::nullopt},
      {"file:", std::nullopt},
      {"file://", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:relative/x", std::nullopt},
      // Broken escapes, and characters a path never holds.
      {"file:///tmp/a%", std::nullopt},
      {"file:///tmp/a%2", std::nullopt},
      {"file:///tmp/a%zz", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"file:///tmp/a%0Db", std::nullopt},
      {"file:///tmp/a%0ab", std::nullopt},
      {"file:///tmp/a?b", std::nullopt},
      {"file:///tmp/a#b", std::nullopt},
  };
  for (const TUriCase& c : cases) EXPECT_EQ(LocalPathOfFileUri(c.Uri, "desk.example"), c.Path) << c.Uri;
}

// With an empty machine name, only an empty host or localhost is accepted.
TEST(FileUri, AMachineWithoutNameTakesOnlyLocalhostAndEmptyHosts) {
  EXPECT_EQ(LocalPathOfFileUri("file:///tmp/x", ""), "/tmp/x");
  EXPECT_EQ(LocalPathOfFileUri("file://localhost/tmp/x", ""), "/tmp/x");
  EXPECT_EQ(LocalPathOfFileUri("file://x/tmp/x", ""), std::nullopt);
}

// The bound counts the decoded path including its leading slash. kMostUriPathBytes - 1 letters
// plus "/" fit exactly. One more byte is refused whether written raw or as the escape %41, so the
// limit applies after decoding.
TEST(FileUri, PathsLongerThanAPathCanBeAreRefused) {
  const std::string longest(kMostUriPathBytes - 1, 'a');
  EXPECT_EQ(LocalPathOfFileUri("file:///" + longest, ""), "/" + longest);
  EXPECT_EQ(LocalPathOfFileUri("file:///" + longest + "a", ""), std::nullopt);
  EXPECT_EQ(LocalPathOfFileUri("file:///" + longest + "%41", ""), std::nullopt);
}

// Lines may end in CRLF or LF, and the last line needs no ending. Lines starting with '#', blank
// lines and non-local URLs are skipped without stopping the list. The explicit length 13 keeps the
// NUL in the string, and that entry gives no path.
TEST(FileUri, AListGivesItsLocalPathsInOrder) {
  const std::string list =
      "# a comment\r\nfile:///a/one\r\n\r\nhttp://example.org/x\r\nfile://other/two\nfile:///a/thr%65e\n"
      "file:///a/four";
  EXPECT_THAT(LocalPathsOfUriList(list, "desk"), ElementsAre("/a/one", "/a/three", "/a/four"));
  EXPECT_TRUE(LocalPathsOfUriList("", "desk").empty());
  EXPECT_TRUE(LocalPathsOfUriList(std::string("file:///a\0b\r\n", 13), "desk").empty());
}

// Entries past kMostUriListPaths are dropped, so five extra give exactly the bound.
TEST(FileUri, AListGivesAtMostItsBoundOfPaths) {
  std::string list;
  for (std::size_t i = 0; i < kMostUriListPaths + 5; ++i) list += "file:///f\r\n";
  EXPECT_EQ(LocalPathsOfUriList(list, "").size(), kMostUriListPaths);
}

}  // namespace

// Space, '#', '?', quotes, '<', '&', '>', control bytes and high bytes are all escaped. Decoding
// the URL gives the original path back byte for byte.
TEST(FileUri, AnyPathBecomesAUrlThatGivesItBack) {
  for (const std::string& path : {std::string("/home/user/a.txt"), std::string("/a b/100% #1?.txt"),
                                  std::string("/x/\xC3\xBC\xFF\x01\"<&>'"), std::string("/")}) {
    const std::string uri = drelm::platform::FileUriOfPath(path);
    EXPECT_EQ(uri.find_first_of(" #?\"<>&'\x01\xFF"), std::string::npos) << uri;
    EXPECT_EQ(LocalPathOfFileUri(uri, ""), path) << uri;
  }
  // A space becomes %20 and a lone '%' becomes %25.
  EXPECT_EQ(drelm::platform::FileUriOfPath("/a b/%"), "file:///a%20b/%25");
  // Characters a path must not hold are escaped in the URL, never written raw.
  EXPECT_EQ(drelm::platform::FileUriOfPath(std::string("/a\r\n\0b", 6)), "file:///a%0D%0A%00b");
}

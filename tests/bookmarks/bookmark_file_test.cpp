// The bookmark file: its bytes against files built by hand, the versions,
// the rebuilding of the tree from levels, damaged and hostile files, and
// saves that fail part-way.
#include "bookmarks/bookmark_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/bookmarks/bookmark_file_bytes.h"
#include "tests/support/temp_folder.h"

using namespace drelm::bookmarks;
using namespace drelm::testing;

namespace {

// The values a load puts in RetryDelay and Idletimeout when the file's version lacks them. They
// differ from anything the tests write, so a filled-in default is recognisable.
constexpr TBookmarkDefaults kDefaults{77, 555};

// Every field is set away from its default, so a round trip that dropped any field would fail the
// comparison.
TBookmarkData Bookmark(const std::string& host, const std::string& description) {
  TBookmarkData b;
  b.Hostname = host;
  b.Username = "anna";
  b.Password = "secret";
  b.Description = description;
  b.LocalDir = "/home/anna";
  b.RemoteDir = "/pub";
  b.Port = 2121;
  b.ConRetries = 3;
  b.RetryDelay = 30;
  b.Timeout = 60;
  b.Idletimeout = 120;
  b.MaxLogin = 2;
  b.UsagePassword = "guard";
  b.UseProxy = true;
  return b;
}

// The order must follow TBookmarkEntryBytes: the seven strings, then Port, ConRetries, Timeout
// before RetryDelay, Idletimeout, MaxLogin, and UseProxy as 0 or 1.
TBookmarkEntryBytes EntryOf(const TBookmarkData& b) {
  return {b.Hostname,      b.Username,
          b.Password,      b.Description,
          b.LocalDir,      b.RemoteDir,
          b.UsagePassword, b.Port,
          b.ConRetries,    b.Timeout,
          b.RetryDelay,    b.Idletimeout,
          b.MaxLogin,      static_cast<std::uint8_t>(b.UseProxy ? 1 : 0)};
}

// Folder names in pre-order, each prefixed by one dot per level.
std::vector<std::string> Shape(const TBookmarkTree& tree) {
  std::vector<std::string> out;
  // A folder "Empty" at level 1 comes out as ".Empty".
  for (const TBookmarkFolder* f : tree.PreOrder()) out.push_back(std::string(f->Level(), '.') + f->Name);
  return out;
}

class BookmarkFile : public ::testing::Test {
 protected:
  TTempFolder folder_{"drelm-bookmarks"};
  // Built from folder_, which is declared and therefore initialised first.
  std::string file_ = (folder_ / kBookmarkFileName).string();
};

TEST_F(BookmarkFile, EmptyTreeIsTheHeaderAlone) {
  TBookmarkTree tree;
  SaveBookmarkFile(file_, tree);
  EXPECT_EQ(ReadFile(file_), TBookmarkFileBytes().Text());
  // 1 length byte + 23 title bytes + 1 end byte + 2 version bytes.
  EXPECT_EQ(ReadFile(file_).size(), 27u);
  tree.AddTopLevel("stale");
  // The tree held a stale folder before the load, so loading replaces the tree's contents rather
  // than adding to them.
  const TBookmarkLoadResult result = LoadBookmarkFile(file_, tree, kDefaults);
  EXPECT_TRUE(result.Opened);
  EXPECT_TRUE(tree.Empty());
}

TEST_F(BookmarkFile, TreeIsWrittenByteForByteAndReadBack) {
  TBookmarkTree tree;
  TBookmarkFolder& work = tree.AddTopLevel("Work");
  work.Bookmarks.push_back(Bookmark("ftp.example.org", "Example"));
  TBookmarkData plain = Bookmark("files.example.net", "Files");
  plain.UsagePassword.clear();
  plain.UseProxy = false;
  work.Bookmarks.push_back(plain);
  work.AddChild("Empty");
  tree.AddTopLevel("Home").Bookmarks.push_back(Bookmark("nas.example", "NAS"));
  SaveBookmarkFile(file_, tree);

  TBookmarkFileBytes expected;
  // Folders are written in pre-order, each followed directly by its own entries. "Empty" therefore
  // comes after Work's two entries, with level 1 and count 0.
  expected.Folder("Work", 0, 2).Entry(EntryOf(work.Bookmarks[0])).Entry(EntryOf(plain));
  expected.Folder("Empty", 1, 0);
  expected.Folder("Home", 0, 1).Entry(EntryOf(Bookmark("nas.example", "NAS")));
  EXPECT_EQ(ReadFile(file_), expected.Text());

  TBookmarkTree loaded;
  LoadBookmarkFile(file_, loaded, kDefaults);
  EXPECT_EQ(Shape(loaded), (std::vector<std::string>{"Work", ".Empty", "Home"}));
  const auto folders = loaded.PreOrder();
  ASSERT_EQ(folders[0]->Bookmarks.size(), 2u);
  EXPECT_EQ(folders[0]->Bookmarks[0], work.Bookmarks[0]);
  EXPECT_EQ(folders[0]->Bookmarks[1], plain);
  EXPECT_EQ(folders[2]->Bookmarks.at(0), Bookmark("nas.example", "NAS"));
}

TEST_F(BookmarkFile, SavedFileIsPrivateToTheUser) {
  TBookmarkTree tree;
  tree.AddTopLevel("A").Bookmarks.push_back(Bookmark("h", "d"));
  SaveBookmarkFile(file_, tree);
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  // Only the permission bits are compared: owner read and write, nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(BookmarkFile, LongFolderNameIsCutTo255) {
  TBookmarkTree tree;
  tree.AddTopLevel(std::string(300, 'n'));
  SaveBookmarkFile(file_, tree);
  // The single length byte limits the name, so 300 characters come back as 255.
  EXPECT_EQ(ReadFile(file_), TBookmarkFileBytes().Folder(std::string(255, 'n'), 0, 0).Text());
  LoadBookmarkFile(file_, tree, kDefaults);
  EXPECT_EQ(tree.Root().Children.at(0)->Name, std::string(255, 'n'));
}

TEST_F(BookmarkFile, LevelsRebuildTheTree) {
  struct Case {
    std::vector<std::int32_t> levels;
    std::vector<std::string> shape;
  };
  // A folder never goes more than one level below the folder before it. In {0, 5, 5, 0}, B asks
  // for 5 and gets 1, then C asks for 5 and gets 2, one below B's real level. In the last case, E
  // at level 1 returns under A after D at 3.
  const Case cases[] = {
      {{0, 1, 1, 0, 2}, {"A", ".B", ".C", "D", ".E"}},
      {{0, 1, 2, 1, 0}, {"A", ".B", "..C", ".D", "E"}},
      {{0, 5, 5, 0}, {"A", ".B", "..C", "D"}},         // compared with the levels really built
      {{3, 1}, {"A", ".B"}},                           // the first folder is top-level whatever its level
      {{0, -4, 1, INT32_MIN}, {"A", "B", ".C", "D"}},  // a negative level is the top level
      {{0, 1, 2, 3, 1}, {"A", ".B", "..C", "...D", ".E"}},
  };
  for (const Case& c : cases) {
    TBookmarkFileBytes bytes;
    for (std::size_t i = 0; i < c.levels.size(); ++i)
      bytes.Folder(std::string(1, static_cast<char>('A' + i)), c.levels[i], 0);
    WriteFile(file_, bytes.Text());
    TBookmarkTree tree;
    LoadBookmarkFile(file_, tree, kDefaults);
    EXPECT_EQ(Shape(tree), c.shape) << ::testing::PrintToString(c.levels);
  }
}

TEST_F(BookmarkFile, NestingStopsAtTheDeepestLevel) {
  TBookmarkFileBytes bytes;
  // Folder i asks for level i. Once kMaxFolderLevel is reached, every deeper folder becomes a
  // sibling under the folder at kMaxFolderLevel - 1, so all 200 folders are still kept.
  for (int i = 0; i < 200; ++i) bytes.Folder("f" + std::to_string(i), i, 0);
  WriteFile(file_, bytes.Text());
  TBookmarkTree tree;
  LoadBookmarkFile(file_, tree, kDefaults);
  const auto folders = tree.PreOrder();
  ASSERT_EQ(folders.size(), 200u);
  EXPECT_EQ(folders[kMaxFolderLevel]->Level(), kMaxFolderLevel);
  EXPECT_EQ(folders.back()->Level(), kMaxFolderLevel);
  EXPECT_EQ(folders.back()->Parent, folders[kMaxFolderLevel - 1]);
}

TEST_F(BookmarkFile, OldVersionsTakeTheMissingFields) {
  struct Case {
    std::uint16_t version;
    std::uint16_t retryDelay, idletimeout, maxLogin;
    bool useProxy;
  };
  // Written: RetryDelay 30, Idletimeout 120, MaxLogin 2, UseProxy false.
  const Case cases[] = {
      {4096, 77, 555, 0, true},  {4097, 30, 555, 0, true}, {4098, 30, 120, 0, true},
      {4099, 30, 120, 2, true},  {4100, 30, 120, 2, true}, {4101, 30, 120, 2, false},
      {4200, 30, 120, 2, false},
  };
  for (const Case& c : cases) {
    TBookmarkEntryBytes entry{"h.example", "u", "p", "d", "/l", "/r", "", 21, 3, 60, 30, 120, 2, 0};
    // Two entries, so the second one's values show that the reader took exactly the fields the
    // version has.
    WriteFile(file_, TBookmarkFileBytes(c.version).Folder("F", 0, 2).Entry(entry).Entry(entry).Text());
    TBookmarkTree tree;
    LoadBookmarkFile(file_, tree, kDefaults);
    ASSERT_EQ(tree.BookmarkCount(), 2) << c.version;
    for (const TBookmarkData& b : tree.Root().Children[0]->Bookmarks) {
      EXPECT_EQ(b.Hostname, "h.example");
      EXPECT_EQ(b.Timeout, 60);
      EXPECT_EQ(b.RetryDelay, c.retryDelay) << c.version;
      EXPECT_EQ(b.Idletimeout, c.idletimeout) << c.version;
      EXPECT_EQ(b.MaxLogin, c.maxLogin) << c.version;
      EXPECT_EQ(b.UseProxy, c.useProxy) << c.version;
    }
  }
}

TEST_F(BookmarkFile, OldFileIsSavedAgainWithTheCurrentVersion) {
  TBookmarkEntryBytes entry{"h", "u", "p", "d", "", "/r", "", 21, 3, 60};
  WriteFile(file_, TBookmarkFileBytes(4096).Folder("F", 0, 1).Entry(entry).Text());
  TBookmarkTree tree;
  LoadBookmarkFile(file_, tree, kDefaults);
  SaveBookmarkFile(file_, tree);
  // The values the load filled in for the fields 4096 lacks, which the save then writes out in
  // full under 4101.
  entry.RetryDelay = 77;
  entry.Idletimeout = 555;
  entry.MaxLogin = 0;
  entry.UseProxy = 1;
  EXPECT_EQ(ReadFile(file_), TBookmarkFileBytes(4101).Folder("F", 0, 1).Entry(entry).Text());
}

TEST_F(BookmarkFile, ForeignHeaderIsRefusedWithNothingLoaded) {
  // Three refusals: an end byte of 0x1B, a header cut to 20 of its 27 bytes, and a title changed
  // at byte 3.
  std::string shortFile = TBookmarkFileBytes().Text().substr(0, 20);
  std::string wrongTitle = TBookmarkFileBytes().Folder("A", 0, 0).Text();
  wrongTitle[3] = 'x';
  const std::string files[] = {TBookmarkFileBytes(4101, 0x1B).Folder("A", 0, 0).Text(), shortFile,
                               wrongTitle};
  for (const std::string& bytes : files) {
    WriteFile(file_, bytes);
    TBookmarkTree tree;
    tree.AddTopLevel("old");
    try {
      LoadBookmarkFile(file_, tree, kDefaults);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(bytes);
    } catch (const EBookMarkException& e) {
      EXPECT_STREQ(e.what(), "bookmark file corrupt");
    }
    // Even when refused, the load empties the tree, so "old" is gone.
    EXPECT_TRUE(tree.Empty());
  }
}

TEST_F(BookmarkFile, CutEntryKeepsWhatCameBefore) {
  TBookmarkEntryBytes entry{"h1", "u", "p", "d", "", "/r", ""};
  std::string bytes =
      TBookmarkFileBytes().Folder("A", 0, 1).Entry(entry).Folder("B", 0, 2).Entry(entry).Text();
  // B promises two entries but holds one, and the bytes appended are fewer than a string length
  // field, so reading the second entry ends in eof.
  WriteFile(file_, bytes + "\x05\x00");
  TBookmarkTree tree;
  try {
    LoadBookmarkFile(file_, tree, kDefaults);
    ADD_FAILURE() << "no error for the cut entry";
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "eof");
  }
  // Folders and entries read before the failure stay in the tree.
  EXPECT_EQ(Shape(tree), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(tree.BookmarkCount(), 2);
}

TEST_F(BookmarkFile, HostileLengthsEndInEofWithoutAllocating) {
  TBookmarkEntryBytes entry{"h1", "u", "p", "d", "", "/r", ""};
  // The cases are a count of INT32_MAX with one entry, a string length of INT32_MAX with 3 bytes,
  // and a length just under INT32_MAX with 5000 bytes. Each must end in EStreamError with folder A
  // kept.
  const std::string cases[] = {
      TBookmarkFileBytes().Folder("A", 0, INT32_MAX).Entry(entry).Text(),
      TBookmarkFileBytes().Folder("A", 0, 1).RawString(INT32_MAX, "abc").Text(),
      TBookmarkFileBytes().Folder("A", 0, 1).RawString(0x7ffffff0, std::string(5000, 'x')).Text(),
  };
  for (const std::string& bytes : cases) {
    WriteFile(file_, bytes);
    TBookmarkTree tree;
    EXPECT_THROW(LoadBookmarkFile(file_, tree, kDefaults), EStreamError);
    EXPECT_EQ(Shape(tree), (std::vector<std::string>{"A"}));
  }
}

TEST_F(BookmarkFile, NegativeCountsAndShortTailsReadAsNothing) {
  // Negative counts, INT32_MIN included, mean no entries. The 263 trailing bytes are one short of
  // a folder block, so they end the load without an error.
  const std::string bytes = TBookmarkFileBytes().Folder("A", 0, -5).Folder("B", 0, INT32_MIN).Text();
  WriteFile(file_, bytes + std::string(263, 'z'));  // a remainder shorter than a block
  TBookmarkTree tree;
  LoadBookmarkFile(file_, tree, kDefaults);
  EXPECT_EQ(Shape(tree), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(tree.BookmarkCount(), 0);
}

TEST_F(BookmarkFile, EntriesWithLineBreaksForTheServerAreLeftOut) {
  const TBookmarkEntryBytes good{"ok.example", "u", "p", "Good", "", "/r", ""};
  // 4 fields × 3 breaks gives 12 files, each with the hostile entry between two good ones. One
  // refusal and two kept entries show that a refused entry's bytes are still read past, so the
  // next entry is found.
  const std::string breaks[] = {"\r\nDELE x", "\n", std::string(1, '\0')};
  for (int field = 0; field < 4; ++field) {
    for (const std::string& bad : breaks) {
      TBookmarkEntryBytes hostile = good;
      // Description, LocalDir and UsagePassword are not among the fields checked here.
      std::string* fields[] = {&hostile.Hostname, &hostile.Username, &hostile.Password, &hostile.RemoteDir};
      *fields[field] += bad;
      WriteFile(file_, TBookmarkFileBytes().Folder("A", 0, 3).Entry(good).Entry(hostile).Entry(good).Text());
      TBookmarkTree tree;
      const TBookmarkLoadResult result = LoadBookmarkFile(file_, tree, kDefaults);
      EXPECT_EQ(result.Refused, 1);
      EXPECT_EQ(tree.BookmarkCount(), 2);
    }
  }
}

TEST_F(BookmarkFile, MissingFileGivesAnEmptyTree) {
  TBookmarkTree tree;
  tree.AddTopLevel("old");
  // A missing file throws nothing; it reports Opened false and leaves the tree cleared.
  const TBookmarkLoadResult result = LoadBookmarkFile(file_, tree, kDefaults);
  EXPECT_FALSE(result.Opened);
  EXPECT_TRUE(tree.Empty());
}

TEST_F(BookmarkFile, FailedSaveLeavesTheOldFile) {
  TBookmarkTree old;
  old.AddTopLevel("Old").Bookmarks.push_back(Bookmark("old.example", "Old"));
  SaveBookmarkFile(file_, old);
  const std::string before = ReadFile(file_);

  TBookmarkTree bigger;
  // Fifty folders, so a save that stopped part-way would differ visibly from the old file.
  for (int i = 0; i < 50; ++i)
    bigger.AddTopLevel("N" + std::to_string(i)).Bookmarks.push_back(Bookmark("n", "n"));
  for (TSaveStep failing : {TSaveStep::CreateTemporary, TSaveStep::Write, TSaveStep::Flush, TSaveStep::Sync,
                            TSaveStep::Close, TSaveStep::Rename}) {
    // The hook returns true only at the step under test, making the save fail there.
    EXPECT_THROW(SaveBookmarkFile(file_, bigger, [failing](TSaveStep step) { return step == failing; }),
                 EStreamError)
        << static_cast<int>(failing);
    EXPECT_EQ(ReadFile(file_), before) << static_cast<int>(failing);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path())) ++files;
    // The folder must hold only the bookmark file, so a temporary file made before the failure has
    // been removed.
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
  }
}

}  // namespace

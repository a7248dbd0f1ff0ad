// The bookmark file keeps each bookmark's FTP over TLS choice: plain
// bookmarks are written as before, byte for byte; every choice comes back;
// and a reader that knows nothing of it (played here by a reader of the
// layout alone, which never looks at a folder name's unused bytes and
// refuses a host holding NUL) takes "TLS if offered" as plain and refuses
// the bookmarks that must not be reached without TLS.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/enh_file_stream.h"
#include "tests/bookmarks/bookmark_file_bytes.h"
#include "tests/support/temp_folder.h"

using namespace drelm::bookmarks;
using namespace drelm::testing;

namespace {

constexpr TBookmarkDefaults kDefaults{77, 555};
constexpr TBookmarkTls kModes[] = {btPlain, btExplicitIfOffered, btExplicitRequired, btImplicit};

TBookmarkData Bookmark(const std::string& host, TBookmarkTls tls) {
  TBookmarkData b;
  b.Hostname = host;
  b.Username = "anna";
  b.Password = "secret";
  b.Description = host;
  b.RemoteDir = "/pub";
  b.Port = 21;
  b.Tls = tls;
  return b;
}

std::string HostOf(TBookmarkTls tls, const std::string& where) {
  return where + "-" + std::to_string(static_cast<int>(tls)) + ".example";
}

// What a reader of the layout without the TLS choice makes of a file: the
// host names it takes, in order; a host holding CR, LF or NUL is refused.
struct TOlderReading {
  std::vector<std::string> Hosts;
  int Refused = 0;
};

TOlderReading ReadAsOlderReader(const std::string& file) {
  TOlderReading reading;
  TEnhFileStream stream(file, TFileMode::OpenRead);
  std::array<std::uint8_t, kBookmarkHeaderSize> header{};
  stream.Read(header.data(), header.size());
  std::array<std::uint8_t, kFolderBlockSize> block{};
  while (stream.Read(block.data(), block.size()) == block.size()) {
    std::int32_t count = 0;
    std::memcpy(&count, &block[260], 4);
    for (std::int32_t i = 0; i < count; ++i) {
      std::vector<std::string> texts;
      for (int field = 0; field < 7; ++field) texts.push_back(stream.ReadString());
      std::uint16_t word = 0;
      for (int field = 0; field < 6; ++field) stream.ReadWord(word);
      std::uint8_t useProxy = 0;
      stream.ReadByte(useProxy);
      if (HoldsLineBreak(texts[0]))
        ++reading.Refused;
      else
        reading.Hosts.push_back(texts[0]);
    }
  }
  return reading;
}

class BookmarkFileTls : public ::testing::Test {
 protected:
  // A folder with one bookmark of each choice, and one whose 255-byte name
  // leaves no room for the marks after it.
  void SaveEveryChoice() {
    TBookmarkTree tree;
    TBookmarkFolder& work = tree.AddTopLevel("Work");
    TBookmarkFolder& full = tree.AddTopLevel(std::string(kFolderNameMax, 'n'));
    for (const TBookmarkTls tls : kModes) {
      work.Bookmarks.push_back(Bookmark(HostOf(tls, "work"), tls));
      full.Bookmarks.push_back(Bookmark(HostOf(tls, "full"), tls));
    }
    SaveBookmarkFile(file_, tree);
  }

  TTempFolder folder_{"drelm-bookmarks-tls"};
  std::string file_ = (folder_ / kBookmarkFileName).string();
};

TEST_F(BookmarkFileTls, PlainBookmarksAreWrittenAsBefore) {
  TBookmarkTree tree;
  tree.AddTopLevel("Work").Bookmarks.push_back(Bookmark("plain.example", btPlain));
  SaveBookmarkFile(file_, tree);
  TBookmarkEntryBytes entry{"plain.example", "anna", "secret", "plain.example", "", "/pub", ""};
  entry.Port = 21;
  entry.ConRetries = entry.Timeout = entry.RetryDelay = entry.Idletimeout = entry.MaxLogin = 0;
  EXPECT_EQ(ReadFile(file_), TBookmarkFileBytes().Folder("Work", 0, 1).Entry(entry).Text());
}

TEST_F(BookmarkFileTls, EveryChoiceComesBackWhereverItIsKept) {
  SaveEveryChoice();
  TBookmarkTree loaded;
  const TBookmarkLoadResult result = LoadBookmarkFile(file_, loaded, kDefaults);
  EXPECT_EQ(result.Refused, 0);
  const auto folders = loaded.PreOrder();
  ASSERT_EQ(folders.size(), 2u);
  for (const auto* folder : folders) {
    const std::string where = folder->Name == "Work" ? "work" : "full";
    ASSERT_EQ(folder->Bookmarks.size(), 4u) << where;
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(folder->Bookmarks[i], Bookmark(HostOf(kModes[i], where), kModes[i]));
  }
}

TEST_F(BookmarkFileTls, AnOlderReaderTakesTlsIfOfferedAsPlainAndRefusesWhatNeedsTls) {
  SaveEveryChoice();
  const TOlderReading reading = ReadAsOlderReader(file_);
  // "Work": plain and "if offered" as plain bookmarks with their own host
  // names; the full folder's "if offered" had to go after its host name.
  EXPECT_EQ(reading.Hosts,
            (std::vector<std::string>{HostOf(btPlain, "work"), HostOf(btExplicitIfOffered, "work"),
                                      HostOf(btPlain, "full")}));
  EXPECT_EQ(reading.Refused, 5);
}

TEST_F(BookmarkFileTls, HostileMarksNeitherBreakTheReadNorLowerTheChoice) {
  TBookmarkEntryBytes unknown{std::string("odd.example\0bogus", 17), "u", "p", "", "", "/", ""};
  TBookmarkEntryBytes broken{std::string("evil.example\r\0implicit", 22), "u", "p", "", "", "/", ""};
  TBookmarkEntryBytes implicit{std::string("tls.example\0implicit", 20), "u", "p", "", "", "/", ""};
  TBookmarkEntryBytes plain{"old.example", "u", "p", "", "", "/", ""};
  TBookmarkFileBytes bytes;
  bytes.Folder("F", 0, 4).Entry(unknown).Entry(broken).Entry(implicit).Entry(plain);
  // A folder whose unused name bytes say "TL" with every bit set, for more
  // bookmarks than it has.
  std::string text = bytes.Text();
  const std::size_t block = kBookmarkHeaderSize;
  text[block + 2] = 'T';
  text[block + 3] = 'L';
  for (std::size_t at = block + 4; at < block + 256; ++at) text[at] = static_cast<char>(0xFF);
  WriteFile(file_, text);

  TBookmarkTree loaded;
  const TBookmarkLoadResult result = LoadBookmarkFile(file_, loaded, kDefaults);
  EXPECT_EQ(result.Refused, 2);
  const auto& kept = loaded.PreOrder().at(0)->Bookmarks;
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Hostname, "tls.example");
  EXPECT_EQ(kept[0].Tls, btImplicit);  // the host's mark wins over the folder's bit
  EXPECT_EQ(kept[1].Hostname, "old.example");
  EXPECT_EQ(kept[1].Tls, btExplicitIfOffered);
}

}  // namespace

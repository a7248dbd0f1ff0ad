// The file panes' rows: icons, texts, the arrangement of a fresh listing and
// the sort orders with ".." on top and directories optionally first.
#include "client/pane_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/display_name.h"
#include "client/pane_sort.h"

using namespace drelm::client;
using drelm::engine::dkDirectory;
using drelm::engine::dkFile;
using drelm::engine::dkLink;
using drelm::engine::TDirListEntry;

namespace {

TDirListEntry Entry(std::uint8_t kind, std::string name, std::int64_t size = 0, double date = 0) {
  TDirListEntry entry;
  entry.Kind = kind;
  entry.Name = std::move(name);
  entry.Size = size;
  entry.Date = date;
  return entry;
}

std::vector<std::string> Captions(const TPaneModel& pane) {
  std::vector<std::string> captions;
  for (int row = 0; row < pane.RowCount(); ++row) captions.push_back(pane.Text(row, 0));
  return captions;
}

// A listing in server order: files and directories mixed, ".." not first.
const std::vector<TDirListEntry> kListing = {
    Entry(dkFile, "small.txt", 10, 45000.5), Entry(dkDirectory, "zeta", 4096, 44000.0),
    Entry(dkFile, "Big.iso", 9000, 44500.0), Entry(dkDirectory, "..", 4096, 46000.0),
    Entry(dkLink, "alpha", 8, 45500.0),      Entry(dkFile, "medium.zip", 500, 46000.0),
};

}  // namespace

TEST(PaneIcons, FollowKindAndTheExtensionCutToFourCharacters) {
  const struct {
    std::uint8_t kind;
    const char* name;
    int icon;
  } cases[] = {
      {dkDirectory, "..", kIconParent},      {dkDirectory, "pub", kIconDirectory},
      {dkLink, "latest", kIconLink},         {dkFile, "readme.nfo", kIconText},
      {dkFile, "FILE_ID.DIZ", kIconText},    {dkFile, "a.txt", kIconText},
      {dkFile, "a.doc", kIconText},          {dkFile, "a.docx", kIconText},  // ".DOC" after the cut
      {dkFile, "a.tar.rar", kIconArchive},   {dkFile, "a.Zip", kIconArchive},
      {dkFile, "archive.rar.gz", kIconFile}, {dkFile, "noextension", kIconFile},
      {dkFile, "a.txtx", kIconText},         {dkFile, ".txt", kIconText},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryIcon(Entry(c.kind, c.name)), c.icon) << c.name;
}

TEST(PaneRows, AFreshListingShowsDirectoriesAndLinksFirstInListingOrder) {
  TPaneModel pane(true);
  pane.Show(kListing, kSortNone, true);
  EXPECT_EQ(Captions(pane),
            (std::vector<std::string>{"zeta", "..", "alpha", "small.txt", "Big.iso", "medium.zip"}));
  EXPECT_EQ(pane.ColumnCount(), 4);
  EXPECT_TRUE(pane.RightAligned(1));
  EXPECT_EQ(pane.Text(4, 1), "9,000");
  EXPECT_EQ(pane.Text(4, 2).substr(pane.Text(4, 2).size() - 7), "  00:00");
  EXPECT_EQ(pane.Text(3, 2).substr(pane.Text(3, 2).size() - 7), "  12:00");
  TPaneModel local(false);
  local.Show(kListing, kSortNone, true);
  EXPECT_EQ(local.ColumnCount(), 3);
  EXPECT_EQ(local.Text(0, 3), "");
}

TEST(PaneRows, SortOrdersKeepDotDotOnTopAndDirectoriesFirstWhenAsked) {
  const struct {
    int code;
    bool dirsFirst;
    std::vector<std::string> rows;
  } cases[] = {
      {kSortName, true, {"..", "alpha", "zeta", "Big.iso", "medium.zip", "small.txt"}},
      {-kSortName, true, {"..", "zeta", "alpha", "small.txt", "medium.zip", "Big.iso"}},
      {kSortName, false, {"..", "alpha", "Big.iso", "medium.zip", "small.txt", "zeta"}},
      {kSortSize, true, {"..", "alpha", "zeta", "small.txt", "medium.zip", "Big.iso"}},
      // Descending size with directories first: directories, then the largest file first.
      {-kSortSize, true, {"..", "zeta", "alpha", "Big.iso", "medium.zip", "small.txt"}},
      {-kSortSize, false, {"..", "Big.iso", "zeta", "medium.zip", "small.txt", "alpha"}},
      {kSortDate, false, {"..", "zeta", "Big.iso", "small.txt", "alpha", "medium.zip"}},
      {-kSortDate, true, {"..", "alpha", "zeta", "medium.zip", "small.txt", "Big.iso"}},
  };
  for (const auto& c : cases) {
    TPaneModel pane(true);
    pane.Show(kListing, c.code, c.dirsFirst);
    EXPECT_EQ(Captions(pane), c.rows) << "code " << c.code << " dirs first " << c.dirsFirst;
  }
}

TEST(PaneRows, ResortingKeepsTheSelectionOnItsEntries) {
  TPaneModel pane(false);
  pane.Show(kListing, kSortName, true);
  pane.ViewSelected({3, 5}, 3);  // Big.iso, small.txt
  pane.Sort(-kSortName, true);
  std::vector<std::string> selected;
  for (const TDirListEntry* entry : pane.SelectedEntries()) selected.push_back(entry->Name);
  EXPECT_EQ(selected, (std::vector<std::string>{"small.txt", "Big.iso"}));
}

TEST(PaneRows, AHundredThousandEntriesSortByNameAndSize) {
  std::vector<TDirListEntry> many;
  for (int i = 0; i < 100000; ++i)
    many.push_back(Entry(i % 10 == 0 ? dkDirectory : dkFile, "f" + std::to_string((i * 7919) % 100000), i));
  TPaneModel pane(true);
  pane.Show(many, kSortName, true);
  ASSERT_EQ(pane.RowCount(), 100000);
  for (int row = 1; row < pane.RowCount(); ++row) {
    const bool dirBefore = IsDirectoryIcon(pane.Icon(row - 1));
    const bool dirHere = IsDirectoryIcon(pane.Icon(row));
    ASSERT_TRUE(dirBefore || !dirHere) << row;
    if (dirBefore == dirHere) {
      ASSERT_LE(pane.Entry(row - 1)->Name, pane.Entry(row)->Name) << row;
    }
  }
  pane.Sort(-kSortSize, false);
  for (int row = 1; row < pane.RowCount(); ++row) ASSERT_GE(pane.Entry(row - 1)->Size, pane.Entry(row)->Size);
}

TEST(DisplayNames, ValidUtf8StaysAndOtherBytesReadAsLatin1) {
  EXPECT_EQ(DisplayName("plain.txt"), "plain.txt");
  EXPECT_EQ(DisplayName("gr\xC3\xBC\xC3\x9F"), "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(DisplayName("gr\xFC\xDF"), "gr\xC3\xBC\xC3\x9F");
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));         // overlong "/"
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));         // cut short
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));  // four bytes
  EXPECT_EQ(DisplayName("\xE2\x82"), "\xC3\xA2\xC2\x82");
}

// The import of other clients' XML site lists into bookmark folders: nested
// folders, base64 and plain passwords, unknown elements, hostile fields and
// broken files refused with their line number.
#include "gui/bookmark_import.h"

#include <gtest/gtest.h>

#include <QFile>

#include "tests/gui/qt_app.h"
#include "tests/support/temp_folder.h"

using namespace drelm;

namespace {

// One server outside any folder, Work with one server and the nested Mirrors, and an empty Home.
// One password is base64 and one plain, and Mirrors' server has an impossible port and no Name.
constexpr char kSample[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<SiteExport version="3">
  <Servers>
    <Server>
      <Host>loose.example</Host>
      <Port>21</Port>
      <Protocol>0</Protocol>
      <User>anonymous</User>
      <Name>Loose</Name>
    </Server>
    <Folder expanded="1">Work
      <Server>
        <Host>ftp.example.org</Host>
        <Port>2121</Port>
        <User>anna</User>
        <Pass encoding="base64">c2VjcmV0</Pass>
        <Logontype>1</Logontype>
        <RemoteDir>/pub</RemoteDir>
        <Name>Example</Name>
      </Server>
      <Folder>Mirrors
        <Server><Host>m1.example</Host><Port>99999</Port><User>u</User><Pass>plain</Pass></Server>
      </Folder>
    </Folder>
    <Folder>Home</Folder>
  </Servers>
</SiteExport>
)";

// Each folder in pre-order becomes one dot per level, its name and its bookmark count, e.g.
// ".Mirrors(1)" for a folder at level 1 with one bookmark.
std::vector<std::string> Shape(const bookmarks::TBookmarkTree& tree) {
  std::vector<std::string> out;
  for (const bookmarks::TBookmarkFolder* f : tree.PreOrder())
    out.push_back(std::string(f->Level(), '.') + f->Name + "(" + std::to_string(f->Bookmarks.size()) + ")");
  return out;
}

TEST(BookmarkImport, FoldersBecomeBookmarkFolders) {
  gui::test::App();
  drelm::testing::TTempFolder folder("drelm-import");
  drelm::testing::WriteFile(folder / "sites.xml", kSample);
  bookmarks::TBookmarkTree tree;
  // An existing folder keeps its place; the server outside any folder lands in a new "Imported"
  // folder after it.
  tree.AddTopLevel("Mine");
  const gui::TImportResult result =
      gui::ImportSiteManagerFile(QString::fromStdString((folder / "sites.xml").string()), tree);
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Servers, 3);
  EXPECT_EQ(Shape(tree),
            (std::vector<std::string>{"Mine(0)", "Imported(1)", "Work(1)", ".Mirrors(1)", "Home(0)"}));
  const auto folders = tree.PreOrder();
  // Pre-order is Mine, Imported, Work, Mirrors, Home, so index 2 is Work and 3 is Mirrors.
  const bookmarks::TBookmarkData& example = folders[2]->Bookmarks.at(0);
  EXPECT_EQ(example.Hostname, "ftp.example.org");
  EXPECT_EQ(example.Port, 2121);
  EXPECT_EQ(example.Username, "anna");
  EXPECT_EQ(example.Password, "secret");
  EXPECT_EQ(example.RemoteDir, "/pub");
  EXPECT_EQ(example.Description, "Example");
  const bookmarks::TBookmarkData& mirror = folders[3]->Bookmarks.at(0);
  EXPECT_EQ(mirror.Password, "plain");
  EXPECT_EQ(mirror.Port, 21);  // an impossible port takes the default
  // Without a Name, the description takes the host name.
  EXPECT_EQ(mirror.Description, "m1.example");
  EXPECT_EQ(folders[3]->Parent, folders[2]);
}

TEST(BookmarkImport, BrokenFileIsRefusedWithItsLineAndAddsNothing) {
  gui::test::App();
  const char* broken = "<Servers>\n<Folder>A\n<Server><Host>h</Host></Server>\n</Servers>\n";
  bookmarks::TBookmarkTree tree;
  const gui::TImportResult result = gui::ImportSiteManagerXml(broken, tree);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Error.rfind("line 4:", 0), 0u) << result.Error;
  EXPECT_TRUE(tree.Empty());
}

TEST(BookmarkImport, ServersThatWouldBreakACommandAreLeftOut) {
  gui::test::App();
  // Only ok.example is kept. The user with CR and LF character references, the base64 password and
  // the server with no host are counted as refused.
  const char* xml =
      "<Servers><Server><Host>ok.example</Host></Server>"
      "<Server><Host>bad.example</Host><User>u&#13;&#10;DELE x</User></Server>"
      "<Server><Host>b64.example</Host><Pass encoding=\"base64\">cA1x</Pass></Server>"
      "<Server><Port>21</Port></Server></Servers>";
  bookmarks::TBookmarkTree tree;
  const gui::TImportResult result = gui::ImportSiteManagerXml(xml, tree);
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Servers, 1);
  EXPECT_EQ(result.Refused, 3);
  EXPECT_EQ(tree.BookmarkCount(), 1);
}

}  // namespace

// The Downloads tab: "Clear List", "Show Archive Details" and the member list
// of the selected download, with archives built here and real ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/archive_member_list.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "engine/worker.h"
#include "platform/text_format.h"
#include "tests/client/browsing_harness.h"
#include "tests/services/archive_test_support.h"

using namespace drelm::client;
using namespace drelm::client::test;
using drelm::engine::TDrelm;
using drelm::services::archive_test::TBytes;
using drelm::testing::WriteFile;
using ::testing::ElementsAre;

namespace {

using TMemberRow = std::pair<std::string, std::string>;  // caption, "Size"

// A ZIP archive of stored members with its central directory and end record.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  // The buffer is built in three passes: each member's header, name and data, then one central
  // entry per member, then the end record. For the three members of the first test, each header is
  // 30 bytes plus name plus data. So the members start at 0, 35 and 1309, and the central part
  // starts at 1345.
  TBytes zip;
  // Each entry is the offset where that member's header starts, so its central entry can point
  // back to it.
  std::vector<std::uint32_t> offsets;
  for (const auto& [name, data] : members) {
    offsets.push_back(static_cast<std::uint32_t>(zip.Size()));
    const auto size = static_cast<std::uint32_t>(data.size());
    // Members are stored unpacked, so the same size goes into both size fields.
    zip.U32(0x04034B50).U16(20).U16(0).U16(0).U32(0).U32(0).U32(size).U32(size);
    zip.U16(static_cast<unsigned>(name.size())).U16(0).Text(name).Text(data);
  }
  // Central entries start right after the last member's data; this offset and the central part's
  // length both go into the end record.
  const auto centralStart = static_cast<std::uint32_t>(zip.Size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto& [name, data] = members[i];
    const auto size = static_cast<std::uint32_t>(data.size());
    zip.U32(0x02014B50).U16(20).U16(20).U16(0).U16(0).U32(0).U32(0).U32(size).U32(size);
    // Each central entry is 46 bytes before its name and carries the offset saved in the first
    // pass.
    zip.U16(static_cast<unsigned>(name.size())).U16(0).U16(0).U16(0).U16(0).U32(0).U32(offsets[i]).Text(name);
  }
  const auto centralSize = static_cast<std::uint32_t>(zip.Size() - centralStart);
  const auto count = static_cast<unsigned>(members.size());
  // The 22-byte end record gives the member count twice, then the central part's size and start.
  zip.U32(0x06054B50).U16(0).U16(0).U16(count).U16(count).U32(centralSize).U32(centralStart).U16(0);
  return zip.Str();
}

// Counts the two notifications the tests check, whole-list resets and inserted rows; removals,
// changes and selection are ignored.
class TResetCounter : public TListModelListener {
 public:
  // Resets counts RowsReset calls; Inserted sums the row counts passed to RowsInserted, not the
  // number of calls.
  int Resets = 0, Inserted = 0;
  void RowsReset() override { ++Resets; }
  void RowsInserted(int, int count) override { Inserted += count; }
  void RowsRemoved(int, int) override {}
  void RowsChanged(int, int) override {}
  void SelectionChanged() override {}
};

class DownloadsTab : public TBrowsingTest {
 protected:
  // Downloads are written here, and the folder goes away with the fixture.
  TTempFolder local{"drelm-downloads-tab"};
  // Set by StartWindow from what AddServerInfo returns; every worker that Completed builds reports
  // for this account.
  drelm::engine::TFTPServerInfo* account = nullptr;

  std::string LocalDir() const { return local.Path().string() + "/"; }
  // Registers one account after the harness starts the window, so completed downloads have a host
  // to name.
  TMainForm& StartWindow() {
    TMainForm& form = Start();
    auto info = std::make_unique<drelm::engine::TFTPServerInfo>();
    info->Hostname = "files.example.org";
    account = form.DrelmControl1.AddServerInfo(std::move(info));
    return form;
  }
  // A worker that never runs reports the download of `path` as completed.
  void Completed(TMainForm& form, const std::filesystem::path& path) {
    // The worker lives on the stack only for this call and is handed straight to OnEndDownload, so
    // the form sees a finished download without any transfer.
    TDrelm worker(account, &form.DrelmControl1);
    worker.Job.Kind = drelm::engine::jkDownload;
    worker.Job.RemoteDir = "/pub/";
    worker.Job.LocalDir = path.parent_path().string() + "/";
    worker.Job.FileName = path.filename().string();
    form.DrelmControl1.OnEndDownload(worker);
  }
  // The user selects a row of the Downloads list.
  void Choose(TMainForm& form, int row) {
    // Both steps are needed: first the list's selection changes, then the form is told which list
    // changed. Only a change of the Downloads list examines the selected file.
    form.Downloads().ViewSelected({row}, row);
    form.ListSelectionChange(main_names::kDownloadList);
  }
  // Reads the member list as caption and size pairs, and checks on the way that every row carries
  // the archive member icon.
  std::vector<TMemberRow> Members(TMainForm& form) {
    TArchiveMemberList& members = form.ArchiveMembers();
    std::vector<TMemberRow> rows;
    for (int row = 0; row < members.RowCount(); ++row) {
      EXPECT_EQ(members.Icon(row), kArchiveMemberIcon);
      rows.emplace_back(members.Text(row, 0), members.Text(row, 1));
    }
    return rows;
  }
};

TEST_F(DownloadsTab, TheSelectedArchivesMembersAreListedWhileShowArchiveDetailsIsDown) {
  // The ZIP holds a folder entry of size 0, a 1,234-byte member and a 5-byte one; sizes show with
  // thousands separators.
  WriteFile(local / "two.zip",
            StoredZip({{"docs/", ""}, {"docs/a.txt", std::string(1234, 'a')}, {"b", "12345"}}));
  WriteFile(local / "notes.txt", "plain");
  TMainForm& form = StartWindow();
  // The archive details list shows the form's own member list, so Members reads exactly what the
  // view shows.
  ASSERT_EQ(form.ListModel(main_names::kArchiveDetailsList), &form.ArchiveMembers());
  EXPECT_TRUE(form.Element(main_names::kShowArchiveButton).Down) << "down at start";
  EXPECT_TRUE(form.Element(main_names::kShowArchiveButton).Toggle);
  EXPECT_TRUE(form.Element(main_names::kArchiveDetailsList).Visible);
  Completed(form, local / "two.zip");
  Completed(form, local / "notes.txt");
  ASSERT_EQ(form.Downloads().RowCount(), 2);
  // Completing downloads fills only the Downloads list; nothing is selected yet, so no archive is
  // examined.
  EXPECT_TRUE(Members(form).empty()) << "the download check lists no members";

  // The listener is attached after the downloads, so only the fill caused by the selection is
  // counted.
  TResetCounter listener;
  form.ArchiveMembers().SetListener(&listener);
  Choose(form, 0);
  EXPECT_THAT(Members(form),
              ElementsAre(TMemberRow{"docs/", "0"}, TMemberRow{"docs/a.txt", "1,234"}, TMemberRow{"b", "5"}));
  // One reset and no inserts: all three members arrive in one batch rather than row by row.
  EXPECT_EQ(listener.Resets, 1) << "the list is filled in one batch";
  EXPECT_EQ(listener.Inserted, 0);
  // Row 1 is notes.txt, which empties the list; choosing row 0 again lists the three members anew.
  Choose(form, 1);
  EXPECT_TRUE(Members(form).empty()) << "a plain file has no members";
  Choose(form, 0);
  ASSERT_EQ(Members(form).size(), 3u);

  // Up: the list hides and a selection leaves it as it is.
  form.Click(main_names::kShowArchiveButton);
  EXPECT_FALSE(form.Element(main_names::kShowArchiveButton).Down);
  EXPECT_FALSE(form.Element(main_names::kArchiveDetailsList).Visible);
  EXPECT_FALSE(form.ArchiveDetailsVisible()) << "the setting \"ShowArchives\" follows the button";
  // With the button up, selecting notes.txt does not examine it, so the zip's three members stay
  // listed.
  Choose(form, 1);
  EXPECT_EQ(Members(form).size(), 3u);
  form.Click(main_names::kShowArchiveButton);
  EXPECT_TRUE(form.Element(main_names::kArchiveDetailsList).Visible);
  EXPECT_TRUE(form.ArchiveDetailsVisible());
  // Pressing the button down again does not refresh the list by itself; the next selection does.
  Choose(form, 1);
  EXPECT_TRUE(Members(form).empty());

  // A selection change of another list, or none at all, does not examine.
  Choose(form, 0);
  // An empty selection is given with -1 as the focused row.
  form.Downloads().ViewSelected({}, -1);
  form.ListSelectionChange(main_names::kDownloadList);
  form.ListSelectionChange(main_names::kFailureList);
  EXPECT_EQ(Members(form).size(), 3u);

  // Clearing the Downloads list also empties the member list.
  form.Click(main_names::kClearDownloadsButton);
  EXPECT_EQ(form.Downloads().RowCount(), 0);
  EXPECT_TRUE(Members(form).empty());
  // The listener is local and the list belongs to the form, so it is detached before the listener
  // goes out of scope.
  form.ArchiveMembers().SetListener(nullptr);
}

TEST_F(DownloadsTab, TheShowArchivesSettingSetsTheButtonAndTheList) {
  // Off is tried first, then on, each with a new window.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "ShowArchives on" : "ShowArchives off");
    // Ending the previous window makes StartWindow build a new one that reads the setting just
    // stored.
    program.reset();
    Store("ShowArchives", on ? 1 : 0);
    TMainForm& form = StartWindow();
    EXPECT_EQ(form.Element(main_names::kShowArchiveButton).Down, on);
    EXPECT_EQ(form.Element(main_names::kArchiveDetailsList).Visible, on);
    // The archive is rewritten on each pass; with the setting off the selection lists nothing,
    // even though the file is a valid archive.
    WriteFile(local / "one.zip", StoredZip({{"only.txt", "1"}}));
    Completed(form, local / "one.zip");
    Choose(form, 0);
    EXPECT_EQ(Members(form).size(), on ? 1u : 0u);
  }
}

TEST_F(DownloadsTab, RealArchivesListWhatTheArchiveViewerReports) {
  // An empty path means the real archives are not available, and the test is skipped rather than
  // failed.
  const std::filesystem::path fixtures = drelm::services::archive_test::FixtureFolder();
  if (fixtures.empty()) GTEST_SKIP() << "the folder of real archives is absent";
  TMainForm& form = StartWindow();
  const char* archives[] = {"libarchive/test_read_format_zip.zip", "libarchive/test_read_format_rar.rar",
                            "sflock/ace_plain.ace"};
  for (const char* relative : archives) {
    SCOPED_TRACE(relative);
    const std::filesystem::path path = fixtures / relative;
    Completed(form, path);
    // Each completed download is appended, so the newest one is the last row.
    Choose(form, form.Downloads().RowCount() - 1);
    std::vector<TMemberRow> expected;
    // The expected rows come straight from the archive examiner, with sizes in the same "%.0n"
    // number format the list uses.
    for (const drelm::services::TFileInfo& entry : drelm::services::archive_test::ExamineFile(path).Entries)
      expected.emplace_back(entry.Filename,
                            drelm::platform::FormatText("%.0n", {static_cast<double>(entry.Size)}));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Members(form), expected);
  }
  // Row 0 is the ZIP fixture; selecting it again lists its three members, with the folder entry at
  // size 0.
  Choose(form, 0);
  EXPECT_THAT(Members(form),
              ElementsAre(TMemberRow{"dir/", "0"}, TMemberRow{"file1", "18"}, TMemberRow{"file2", "18"}));
}

TEST_F(DownloadsTab, CompletedDownloadsGoToTheRecentFilesWhenTheSettingIsOn) {
  for (const bool on : {true, false}) {
    // Each pass writes to its own path, so the off pass cannot see what the on pass wrote.
    recentFiles = local / (on ? "on.xbel" : "off.xbel");
    Store("AddToRecent", on ? 1 : 0);
    TMainForm& form = StartWindow();
    Completed(form, local / "a.zip");
    Completed(form, local / "b c.txt");
    program.reset();  // what is gathered is written when the window goes
    // With the setting off no file is written at all, not even an empty one.
    ASSERT_EQ(std::filesystem::exists(recentFiles), on);
    if (!on) continue;
    const std::string list = drelm::testing::ReadFile(recentFiles);
    EXPECT_NE(list.find("href=\"file://" + LocalDir() + "a.zip\""), std::string::npos) << list;
    // The space in "b c.txt" is percent-encoded as %20 in the file link.
    EXPECT_NE(list.find("href=\"file://" + LocalDir() + "b%20c.txt\""), std::string::npos) << list;
  }
}

// Three members more than the limit are added inside one update batch.
TEST(ArchiveMemberList, KeepsAtMostItsLimitOfRows) {
  TArchiveMemberList list;
  TResetCounter listener;
  list.SetListener(&listener);
  list.BeginUpdate();
  // 1 << 20 is 1,048,576 bytes, which the size column shows with separators.
  for (std::size_t i = 0; i < TArchiveMemberList::kMostRows + 3; ++i)
    list.Add("m" + std::to_string(i), 1 << 20);
  list.EndUpdate();
  // The first kMostRows members are kept and the three extra ones are dropped, so the last row is
  // member kMostRows - 1.
  ASSERT_EQ(list.RowCount(), static_cast<int>(TArchiveMemberList::kMostRows));
  EXPECT_EQ(list.Text(list.RowCount() - 1, 0), "m" + std::to_string(TArchiveMemberList::kMostRows - 1));
  EXPECT_EQ(list.Text(0, 1), "1,048,576");
  // Column 2 has no text, and a row past the end gets icon -1.
  EXPECT_EQ(list.Text(0, 2), "");
  EXPECT_EQ(list.Icon(list.RowCount()), -1);
  // The whole batch is reported as a single reset.
  EXPECT_EQ(listener.Resets, 1);
  // Outside a batch, an Add to the full list is dropped without any insert notification.
  list.Add("after", 1);
  EXPECT_EQ(listener.Inserted, 0) << "a full list takes no more";
  list.Clear();
  // After Clear the list has room again, and one Add outside a batch reports one inserted row.
  list.Add("after", 1);
  EXPECT_EQ(listener.Inserted, 1);
  EXPECT_EQ(list.RowCount(), 1);
}

}  // namespace

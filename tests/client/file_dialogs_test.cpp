// The permission dialog, the folder sums and the comparison of the panes.
#include <gtest/gtest.h>

#include "client/attrib_form.h"
#include "client/dir_compare.h"
#include "client/dir_info.h"
#include "client/info_forms.h"
#include "client/pane_sort.h"

using namespace drelm::client;

namespace {

// A flags text as a listing shows it, and the octal mode the form should derive from it.
struct TFlagsCase {
  const char* Flags;
  const char* Mode;
};

class PermissionTexts : public ::testing::TestWithParam<TFlagsCase> {};

// Fill reads characters 1 to 9 after the type letter. A box is checked when its character is
// anything but "-", and kBoxes runs owner, group, other, each as read, write, execute.
TEST_P(PermissionTexts, FillTheBoxesAndTheOctalField) {
  TAttribForm form;
  ASSERT_TRUE(form.Fill(GetParam().Flags));
  EXPECT_EQ(form.Mode(), GetParam().Mode);
  const std::string flags = GetParam().Flags;
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(form.Checked(attrib_names::kBoxes[i]), flags[static_cast<std::size_t>(i) + 1] != '-') << i;
}

// For example, "drwxr-x---" gives owner rwx = 7, group r-x = 5, other --- = 0, so "750". In
// "-rwsr-S--T" the s, S and T count as execute bits: 7, 4+1, 1, so "751". Text after the tenth
// character is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionTexts,
                         ::testing::Values(TFlagsCase{"drwxr-x---", "750"}, TFlagsCase{"-rw-r--r--", "644"},
                                           TFlagsCase{"-rwxr-xr-x", "755"}, TFlagsCase{"----------", "000"},
                                           TFlagsCase{"lrwxrwxrwx", "777"},
                                           // Any letter but "-" sets its box.
                                           TFlagsCase{"-rwsr-S--T", "751"},
                                           TFlagsCase{"-rw-r--r--+ extra", "644"}));

// With fewer than ten characters Fill returns false and leaves a fresh form's mode at "0".
TEST(PermissionDialog, ATextShorterThanTenCharactersFillsNothing) {
  TAttribForm form;
  EXPECT_FALSE(form.Fill("rwxr-xr-x"));
  EXPECT_FALSE(form.Fill(""));
  EXPECT_EQ(form.Mode(), "0");
}

// Starting from 644, checking owner execute adds 100 to give 744, and group write adds 20 to give
// 764. A number typed into the field is shown as typed, not recomputed from the boxes.
TEST(PermissionDialog, ABoxClickRecomputesTheFieldAndAHandEditStands) {
  TAttribForm form;
  ASSERT_TRUE(form.Fill("-rw-r--r--"));
  form.UserSetChecked(attrib_names::kBoxes[2], true);  // owner execute
  EXPECT_EQ(form.Mode(), "744");
  form.UserSetChecked(attrib_names::kBoxes[4], true);  // group write
  EXPECT_EQ(form.Mode(), "764");
  form.UserSetText(attrib_names::kNumberField, "1777");
  EXPECT_EQ(form.Mode(), "1777");
  form.UserClick(attrib_names::kSetButton);
}

// ---- folder information -------------------------------------------------------------------------

TEST(DirInfo, ThreeFilesOfAThousandBytesOneSelected) {
  // Only file rows count toward sizes and file totals. The plain, text and archive icons all count
  // as files, so three files make 3000 bytes. The 4096 of "sub" is not added, and ".." and the
  // link count as neither files nor directories. Selected rows are "sub" and "a".
  const TDirInfoSums sums = SumDirInfo({{"..", kIconParent, 0, false},
                                        {"sub", kIconDirectory, 4096, true},
                                        {"link", kIconLink, 0, false},
                                        {"a", kIconFile, 1000, true},
                                        {"b.txt", kIconText, 1000, false},
                                        {"c.zip", kIconArchive, 1000, false}});
  EXPECT_EQ(sums.TotalSize, 3000);
  EXPECT_EQ(sums.TotalFiles, 3);
  EXPECT_EQ(sums.TotalDirectories, 2);
  EXPECT_EQ(sums.SelectedSize, 1000);
  EXPECT_EQ(sums.SelectedFiles, 1);
  EXPECT_EQ(sums.SelectedDirectories, 1);

  TDirInfoForm form;
  form.Show("Local Directory Info", "/home/", sums);
  // Sizes of 1024 or more are shown in units with two decimals, followed by the grouped byte
  // count: 3000 / 1024 = 2.93 KB. The selected 1000 is below 1024, so only bytes are shown.
  EXPECT_EQ(form.Text(dir_info_names::kTotalSize), "2.93 KB (3,000 Bytes)");
  EXPECT_EQ(form.Text(dir_info_names::kSelectedSize), "1000 Bytes");
  EXPECT_EQ(form.Text(dir_info_names::kTotalFiles), "3");
  EXPECT_EQ(form.Text(dir_info_names::kTotalDirectories), "2");
  EXPECT_EQ(form.Element(dir_info_names::kPathLabel).Caption, "/home/");
  EXPECT_EQ(form.Element(form.Name()).Caption, "Local Directory Info");
}

// Sizes are 64-bit: 2 × 3 GiB = 6,442,450,944 bytes, which shows as 6.00 GB. Two INT64_MAX sizes
// must stop at INT64_MAX rather than wrap, and the -5 size does not pull the total below it.
TEST(DirInfo, SumsBeyondTwoGibibytesNeitherWrapNorOverflow) {
  const std::int64_t big = std::int64_t{3} * 1024 * 1024 * 1024;  // 3 GiB
  TDirInfoSums sums = SumDirInfo({{"a", kIconFile, big, false}, {"b", kIconFile, big, false}});
  EXPECT_EQ(sums.TotalSize, 2 * big);
  TDirInfoForm form;
  form.Show("x", "", sums);
  EXPECT_EQ(form.Text(dir_info_names::kTotalSize), "6.00 GB (6,442,450,944 Bytes)");
  sums = SumDirInfo(
      {{"a", kIconFile, INT64_MAX, false}, {"b", kIconFile, INT64_MAX, false}, {"c", kIconFile, -5, false}});
  EXPECT_EQ(sums.TotalSize, INT64_MAX);
}

TEST(ServerInfo, ShowsTheFourFields) {
  // Before Show, a new form's resume field reads "yes". Show then puts each text into its field
  // exactly as given.
  TInfoForm form;
  EXPECT_EQ(form.Text(server_info_names::kResumeField), "yes");
  form.Show("ftp.example.org", "127.0.0.1", "UNIX Type: L8", "No");
  EXPECT_EQ(form.Text(server_info_names::kHostField), "ftp.example.org");
  EXPECT_EQ(form.Text(server_info_names::kAddressField), "127.0.0.1");
  EXPECT_EQ(form.Text(server_info_names::kSystemField), "UNIX Type: L8");
  EXPECT_EQ(form.Text(server_info_names::kResumeField), "No");
}

// ---- comparing ----------------------------------------------------------------------------------

TEST(CompareRows, SelectsRowsMissingOrDifferentInSizeIgnoringCase) {
  // A source row is selected when no target row has its name (ignoring letter case) or the sizes
  // differ. ".." is never selected. "dir" is selected because "0" and "4,096" differ, and
  // "missing" because the target lacks it.
  const std::vector<TCompareRow> source = {{"..", ""},      {"same", "10"},   {"CASE.txt", "5"},
                                           {"bigger", "7"}, {"missing", "1"}, {"dir", "0"}};
  const std::vector<TCompareRow> target = {
      {"..", "0"}, {"same", "10"}, {"case.TXT", "5"}, {"bigger", "8"}, {"dir", "4,096"}};
  EXPECT_EQ(CompareRows(source, target), (std::vector<bool>{false, false, false, true, true, true}));
}

// A ".." target row does not count as a match for "x", so "x" is selected. The result has one
// entry per source row, so an empty source gives an empty result whatever the target holds.
TEST(CompareRows, TheTargetsParentRowMatchesNothing) {
  EXPECT_EQ(CompareRows({{"x", "1"}}, {{"..", "1"}}), std::vector<bool>{true});
  EXPECT_EQ(CompareRows({}, {{"x", "1"}}), std::vector<bool>{});
}

}  // namespace

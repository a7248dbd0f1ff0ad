#include "setup/uninstall_info.h"

#include <gtest/gtest.h>

#include "setup/entry_path.h"

namespace drelm::setup {
namespace {

TEST(UninstallInfo, WritesElevenCharacterKeywordsAndCrLf) {
  TUninstallInfo info;
  info.TargetDir = "/opt/app/";
  info.AppName = "App";
  info.Lines = {{TUninstallLineKind::File, "/opt/app/a"}, {TUninstallLineKind::Directory, "/opt/app/d"}};
  EXPECT_EQ(FormatUninstallInfo(info),
            "TARGETDIR: /opt/app/\r\n"
            "APPNAME:   App\r\n"
            "FIL:       /opt/app/a\r\n"
            "DIR:       /opt/app/d\r\n");
  const TUninstallInfo read = ParseUninstallInfo(FormatUninstallInfo(info));
  EXPECT_EQ(read.TargetDir, info.TargetDir);
  EXPECT_EQ(read.AppName, info.AppName);
  EXPECT_EQ(read.Lines, info.Lines);
}

TEST(UninstallInfo, ReadingRules) {
  const TUninstallInfo info = ParseUninstallInfo(
      "XXXXXXXXXX /t/\n"      // first line by position, keyword not checked
      "short\n"               // second line shorter than the field: empty name
      "FILE MISSP /t/a\r\n"   // starts with F: a file line
      "\r\n"                  // empty: ignored
      "Xother      /t/b\r\n"  // neither D nor F: ignored
      "Dx         /t/c\r\n"   // starts with D: a folder line
      "F\r\n");               // a file line without a value
  EXPECT_EQ(info.TargetDir, "/t/");
  EXPECT_EQ(info.AppName, "");
  EXPECT_EQ(info.Lines, (std::vector<TUninstallLine>{{TUninstallLineKind::File, "/t/a"},
                                                     {TUninstallLineKind::Directory, "/t/c"},
                                                     {TUninstallLineKind::File, ""}}));
  EXPECT_FALSE(info.HasOverlongLine);
}

TEST(UninstallInfo, AnOverlongLineIsNotTakenCutShort) {
  const std::string path = "/t/" + std::string(kMaxRecordedPathBytes, 'a');
  const TUninstallInfo info =
      ParseUninstallInfo("TARGETDIR: /t/\r\nAPPNAME:   A\r\nFIL:       " + path + "\r\nFIL:       /t/b\r\n");
  EXPECT_TRUE(info.HasOverlongLine);
  EXPECT_EQ(info.Lines, (std::vector<TUninstallLine>{{TUninstallLineKind::File, "/t/b"}}));
}

TEST(UninstallInfo, OnlyTheTwoHeaderLines) {
  const TUninstallInfo info = ParseUninstallInfo("TARGETDIR: /t/\r\nAPPNAME:   A\r\n");
  EXPECT_EQ(info.TargetDir, "/t/");
  EXPECT_EQ(info.AppName, "A");
  EXPECT_TRUE(info.Lines.empty());
}

}  // namespace
}  // namespace drelm::setup

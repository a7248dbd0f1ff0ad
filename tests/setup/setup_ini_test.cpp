/*
 * Checks the INI reader's rules for strings and integers, and how ReadSetupDescription builds a
 * description from SETUP.INI or refuses a folder with no usable AppName. String lookups ignore the
 * letter case of section and key, trim blanks, unwrap quotes, skip comment lines and keep the
 * first of duplicate keys.
 */
#include "setup/setup_ini.h"

#include <gtest/gtest.h>

#include "setup/setup_description.h"
#include "tests/support/temp_folder.h"

namespace drelm::setup {
namespace {

// One lookup: a label for the test name, the INI text, the section and key asked for, and the
// expected string, which is empty when nothing matches.
struct TIniCase {
  const char* Name;
  const char* Text;
  const char* Section;
  const char* Key;
  const char* Expected;
};

class IniString : public ::testing::TestWithParam<TIniCase> {};

TEST_P(IniString, ReadsWithTheUsualRules) {
  const TIniCase& c = GetParam();
  EXPECT_EQ(TIniFile::Parse(c.Text).ReadString(c.Section, c.Key), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniString,
    ::testing::Values(TIniCase{"plain", "[Setup]\nAppName=Drelm\n", "Setup", "AppName", "Drelm"},
                      TIniCase{"case", "[setup]\nappname=Drelm\n", "SETUP", "APPNAME", "Drelm"},
                      TIniCase{"blanks", "[ Setup ]\r\n  AppName =  Drelm FTP  \r\n", "Setup", "AppName",
                               "Drelm FTP"},
                      TIniCase{"quotes", "[Setup]\nAppName=\"  Drelm \"\n", "Setup", "AppName", "  Drelm "},
                      TIniCase{"missing", "[Setup]\nAppName=Drelm\n", "Setup", "MainExe", ""},
                      TIniCase{"other section", "[Other]\nAppName=X\n[Setup]\n", "Setup", "AppName", ""},
                      TIniCase{"first wins", "[Setup]\nAppName=A\nAppName=B\n", "Setup", "AppName", "A"},
                      TIniCase{"comment", "[Setup]\n;AppName=A\nAppName=B\n", "Setup", "AppName", "B"},
                      TIniCase{"equals in value", "[Setup]\nMainExe=a=b\n", "Setup", "MainExe", "a=b"},
                      TIniCase{"before any section", "AppName=A\n[Setup]\n", "Setup", "AppName", ""}),
    [](const auto& test) {
      // Test names may not hold spaces, so each becomes an underscore, as in other_section.
      std::string name = test.param.Name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// ReadInteger takes a section, a key, a default, a minimum and a maximum.
TEST(IniInteger, ParsesClampsAndFallsBack) {
  const TIniFile ini = TIniFile::Parse(
      "[Uninstall]\nfiles=3\nhuge=99999999999999999999999\nnegative=-5\nword=three\nlead=12abc\n");
  EXPECT_EQ(ini.ReadInteger("uninstall", "FILES", 0, 0, 100), 3);
  // Out-of-range values are clamped, the huge number to the maximum 100 and -5 to the minimum 0.
  EXPECT_EQ(ini.ReadInteger("Uninstall", "huge", 0, 0, 100), 100);
  EXPECT_EQ(ini.ReadInteger("Uninstall", "negative", 0, 0, 100), 0);
  // "three" gives 0, which is both the default and the minimum here; "12abc" gives its leading
  // digits.
  EXPECT_EQ(ini.ReadInteger("Uninstall", "word", 0, 0, 100), 0);
  EXPECT_EQ(ini.ReadInteger("Uninstall", "lead", 0, 0, 100), 12);
  // An absent key gives the default, 7.
  EXPECT_EQ(ini.ReadInteger("Uninstall", "absent", 7, 0, 100), 7);
}

TEST(SetupDescription, ReadsTheFourValuesAndTheExtraFiles) {
  drelm::testing::TTempFolder folder("setup-ini");
  // files=2 bounds the list, so file3 is never read.
  drelm::testing::WriteFile(folder / "SETUP.INI",
                            "[Setup]\nAppName=Drelm\nAppVersion=2.0\nFolderName=DrelmFTP\nMainExe=drelmftp\n"
                            "[Uninstall]\nfiles=2\nfile1=a.txt\nfile2=logs/b.log\nfile3=never.txt\n");
  const auto description = ReadSetupDescription(folder.Path());
  ASSERT_TRUE(description);
  EXPECT_EQ(description->AppName, "Drelm");
  EXPECT_EQ(CaptionOf(*description), "Drelm 2.0");
  EXPECT_EQ(description->FolderName, "DrelmFTP");
  EXPECT_EQ(description->MainExe, "drelmftp");
  EXPECT_EQ(description->ExtraFiles, (std::vector<std::string>{"a.txt", "logs/b.log"}));
}

TEST(SetupDescription, NoUsableAppNameMeansNoSetup) {
  drelm::testing::TTempFolder folder("setup-ini");
  EXPECT_FALSE(ReadSetupDescription(folder.Path())) << "no SETUP.INI at all";
  // No AppName, an empty one, or one holding a backslash each mean no setup.
  for (const char* text : {"[Setup]\nAppVersion=1\n", "[Setup]\nAppName=\n", "[Setup]\nAppName=a\\b\n"}) {
    drelm::testing::WriteFile(folder / "SETUP.INI", text);
    EXPECT_FALSE(ReadSetupDescription(folder.Path())) << text;
  }
}

TEST(SetupDescription, AMissingUninstallSectionNamesNoExtraFiles) {
  drelm::testing::TTempFolder folder("setup-ini");
  // files=0 names no extra files even though file1 is present; with no [Uninstall] section there
  // are none either.
  drelm::testing::WriteFile(folder / "SETUP.INI", "[Setup]\nAppName=Drelm\n[Uninstall]\nfiles=0\nfile1=x\n");
  EXPECT_TRUE(ReadSetupDescription(folder.Path())->ExtraFiles.empty());
  drelm::testing::WriteFile(folder / "SETUP.INI", "[Setup]\nAppName=Drelm\n");
  EXPECT_TRUE(ReadSetupDescription(folder.Path())->ExtraFiles.empty());
}

}  // namespace
}  // namespace drelm::setup

// The settings table: defaults, encodings and handlers, the module's
// creation (load, statistics, update check) and the store at close.
#include "settings/data_module.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/drelm_control.h"
#include "settings/settings_table.h"
#include "tests/settings/fake_settings_window.h"
#include "tests/settings/settings_fixture.h"

using namespace drelm::settings;
using namespace drelm::settings::test;
using drelm::platform::DwordValue;
using drelm::platform::StringValue;

namespace {

// tick and now are the clocks the module reads, so tests move time by changing them; errors
// collects ShowError texts so that no dialog is needed.
class SettingsModule : public ::testing::Test {
 protected:
  TStoreFolder folder;
  TFakeSettingsWindow window;
  TOptionsForm options;
  drelm::engine::TDrelmControl control;
  std::int64_t tick = 1'000'000;
  TLocalDateTime now{2026, 3, 14, 12, 0, 0};
  std::vector<std::string> errors;

  // Builds the module without Create and points its registry at the test file; for tests that only
  // store.
  std::unique_ptr<TDataModule1> Module() {
    TSettingsClock clock{[this] { return tick; }, [this] { return now; }};
    auto module = std::make_unique<TDataModule1>(window, options, control, clock);
    module->RegSource1.Registry.SetRootFile(drelm::platform::TRegRoot::CurrentUser, folder.File());
    module->ShowError = [this](const std::string& text) { errors.push_back(text); };
    return module;
  }
  // Create loads every setting, counts the start and may run the update check.
  std::unique_ptr<TDataModule1> Started() {
    auto module = Module();
    module->Create();
    return module;
  }
  void Store(const std::string& name, drelm::platform::TRegValue value) {
    StoreRaw(folder.File(), name, value);
  }
  // Stored strings end in a terminating byte, which is cut off; a missing or zero-length value
  // reads as "(absent)".
  std::string StoredText(const std::string& name) {
    auto value = StoredRaw(folder.File(), name);
    if (!value || value->Data.empty()) return "(absent)";
    return value->Data.substr(0, value->Data.size() - 1);
  }
  // Assembles a 4-byte little-endian DWORD, for example bytes 78 00 00 00 give 120; any other size
  // gives -1.
  std::int64_t StoredNumber(const std::string& name) {
    auto value = StoredRaw(folder.File(), name);
    if (!value || value->Data.size() != 4) return -1;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(value->Data[i]);
    return n;
  }
};

// Positions are fixed, so index checks catch reordering; a key that repeats fails its insert and
// is named.
TEST_F(SettingsModule, TableListsEverySettingOnceInRegistrationOrder) {
  auto table = drelm::settings::SettingsTable();
  ASSERT_EQ(table.size(), 52u);
  EXPECT_STREQ(table.front().Key, "ConTimeout");
  EXPECT_STREQ(table[18].Key, "ListColumns");
  EXPECT_STREQ(table[48].Key, "Statistics");
  // Where the web services are: our own, after the program's 49.
  EXPECT_STREQ(table[49].Key, "FTPSearchServer");
  EXPECT_STREQ(table[50].Key, "UpdateServer");
  EXPECT_STREQ(table.back().Key, "UpdatePath");
  std::set<std::string> keys;
  for (const auto& entry : table) EXPECT_TRUE(keys.insert(entry.Key).second) << entry.Key;
}

TEST_F(SettingsModule, FirstStartTakesEveryDefaultCountsOneStartAndChecksForUpdateAtOnce) {
  auto module = Started();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(control.Timeout, 120);
  EXPECT_EQ(control.ConRetries, 50);
  EXPECT_EQ(control.RetryDelay, 5);
  EXPECT_EQ(control.Idletimeout, 30);
  EXPECT_EQ(control.LISTcmd, "LIST");
  EXPECT_EQ(control.Mode, drelm::engine::pmNone);
  EXPECT_EQ(options.Value(options_names::kTimeoutEdit), 120);
  EXPECT_EQ(options.Value(options_names::kLoginAttemptsEdit), 50);
  EXPECT_EQ(options.Text(options_names::kSnatchIgnoreEdit), ".html.htm")
      << "the URL snatcher field shows lower case";
  EXPECT_EQ(options.Text(options_names::kAsciiTypesEdit), ".txt.htm.html.nfo.diz");
  EXPECT_TRUE(options.Checked(options_names::kUpdateCheckBox));
  EXPECT_TRUE(window.Hints);
  EXPECT_EQ(window.Threads, 5);
  EXPECT_EQ(window.Attempts, 3);
  EXPECT_TRUE(window.Archives);
  EXPECT_EQ(window.Local, ".");
  EXPECT_EQ(window.SizeChanges, 0);
  EXPECT_TRUE(window.Fonts.empty());
  EXPECT_TRUE(window.ColorChanges.empty()) << "an empty Gradient keeps the built-in colours";

  EXPECT_EQ(module->Starts(), 1);
  EXPECT_EQ(module->Uptime(), 0);
  EXPECT_EQ(module->Since(), "20260314");
  EXPECT_EQ(window.UpdateChecks, 1);
  EXPECT_EQ(window.Log, (std::vector<std::string>{"Checking for program update..."}));

  // 90500 ms counts as 90 whole seconds, so the stored uptime is 90.
  tick += 90'500;
  module->CloseStatistics();
  module->WriteAll();
  EXPECT_EQ(StoredText("Statistics"), "1,90,20260314");
  EXPECT_EQ(StoredText("LastUpdateCheck"), "20260314");
  EXPECT_EQ(StoredText("LISTCmd"), "LIST");
  EXPECT_EQ(StoredText("AppDir"), "/opt/drelm/");
  EXPECT_EQ(StoredNumber("ConTimeout"), 120);
  EXPECT_EQ(StoredText("ProxyServer"), "") << "empty proxy fields store the empty value";
  EXPECT_EQ(StoredText("ListColumns"), "120,60,90,120,60,90,");
}

// The stored 41 starts plus this one make 42; 3600 s plus 90 s of running make 3690.
TEST_F(SettingsModule, StoredStatisticsCountOnFromWhereTheyWere) {
  Store("Statistics", StringValue("41,3600,20250101"));
  auto module = Started();
  EXPECT_EQ(module->Starts(), 42);
  EXPECT_EQ(module->Uptime(), 3600);
  EXPECT_EQ(module->Since(), "20250101");
  tick += 90'000;
  module->CloseStatistics();
  module->WriteAll();
  EXPECT_EQ(StoredText("Statistics"), "42,3690,20250101");
}

// Stored counts at the edges of 32 bits: a start and a long run count on
// without wrapping round (the largest values stay), and negative counts
// count as none.
TEST_F(SettingsModule, ExtremeStoredStatisticsNeitherWrapNorGoNegative) {
  struct TCase {
    const char* Stored;
    std::int64_t RunMs;
    int Starts;
    int Uptime;
    const char* Since;
    const char* Written;
  } const cases[] = {
      {"2147483647,2147483647,20250101", 90'000, 2147483647, 2147483647, "20250101",
       "2147483647,2147483647,20250101"},
      {"2147483646,2147483600,20250101", 3'600'000, 2147483647, 2147483600, "20250101",
       "2147483647,2147483647,20250101"},
      {"-5,-2147483648,20250101", 90'000, 1, 0, "20260314", "1,90,20260314"},
      {"$FFFFFFFF,$80000000,20250101", 1'000, 1, 0, "20260314", "1,1,20260314"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    Store("Statistics", StringValue(c.Stored));
    auto module = Started();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(module->Starts(), c.Starts);
    EXPECT_EQ(module->Uptime(), c.Uptime);
    EXPECT_EQ(module->Since(), c.Since);
    tick += c.RunMs;
    module->CloseStatistics();
    module->WriteAll();
    EXPECT_EQ(StoredText("Statistics"), c.Written);
  }
}

// Empty statistics count no start and are written back empty.
TEST_F(SettingsModule, EmptyStatisticsCountNothingAndStayEmpty) {
  Store("Statistics", StringValue(""));
  auto module = Started();
  EXPECT_EQ(module->Starts(), 0);
  tick += 5'000;
  module->CloseStatistics();
  module->WriteAll();
  EXPECT_EQ(StoredText("Statistics"), "");
}

// Parsing stops at the bad field and reports it, and the error also ends the creation before its
// update check.
TEST_F(SettingsModule, DamagedStatisticsAreReportedAndSkipTheUpdateCheck) {
  Store("Statistics", StringValue("7,lots,20250101"));
  auto module = Started();
  EXPECT_EQ(errors, (std::vector<std::string>{"'lots' is not a valid integer value"}));
  EXPECT_EQ(module->Starts(), 7) << "what was parsed before the error stays";
  EXPECT_EQ(window.UpdateChecks, 0);
}

TEST_F(SettingsModule, WindowSizeEncodesWidthHeightAndTheMaximizedBit) {
  struct TCase {
    std::uint32_t Stored;
    int Width, Height;
    bool Maximized;
    int Changes;
  };
  // Bit 31 means maximized, bits 16 to 30 the width and the low 16 bits the height; when
  // maximized, only the maximized state is applied and the 640x480 default stays.
  const TCase cases[] = {
      {0x80000000u | (800u << 16) | 600u, 640, 480, true, 1},  // maximized: sizes not applied
      {(800u << 16) | 600u, 800, 600, false, 1},
      {(800u << 16), 640, 480, false, 0},  // height 0 changes nothing
      {0, 640, 480, false, 0},
  };
  for (const TCase& c : cases) {
    window = TFakeSettingsWindow();
    Store("WindowSize", DwordValue(c.Stored));
    auto module = Started();
    EXPECT_EQ(window.Size.Width, c.Width) << c.Stored;
    EXPECT_EQ(window.Size.Height, c.Height) << c.Stored;
    EXPECT_EQ(window.Size.Maximized, c.Maximized) << c.Stored;
    EXPECT_EQ(window.SizeChanges, c.Changes) << c.Stored;
  }
  window = TFakeSettingsWindow();
  window.Size = {800, 600, false};
  auto module = Module();
  module->WriteAll();
  // 800 * 65536 + 600 = 52429400, with bit 31 clear while the window is not maximized.
  EXPECT_EQ(StoredNumber("WindowSize"), 800 * 65536 + 600);
  window.Size.Maximized = true;
  module->WriteAll();
  EXPECT_EQ(StoredNumber("WindowSize"), 0x80000000u | (800u << 16) | 600u);
}

TEST_F(SettingsModule, MainFormFontTakesAtMostTwoDigitsOfTheSize) {
  // "Arial, 100" yields size 10, since only two digits of the size are read.
  for (const char* stored : {"Arial, 10", "Arial, 100"}) {
    window = TFakeSettingsWindow();
    Store("MainFormFont", StringValue(stored));
    auto module = Started();
    ASSERT_EQ(window.Fonts.size(), 1u) << stored;
    EXPECT_EQ(window.Fonts[0].Name, "Arial");
    EXPECT_EQ(window.Fonts[0].Size, 10) << stored;
    EXPECT_EQ(options.Element(options_names::kFontSample).Caption, "Arial, 10");
  }
  window = TFakeSettingsWindow();
  Store("MainFormFont", StringValue("Arial"));
  auto module = Started();
  EXPECT_TRUE(window.Fonts.empty()) << "a value without a size is ignored";
  EXPECT_TRUE(errors.empty());
}

// Reading stops at "blue" without an error, so only the first colour is applied.
TEST_F(SettingsModule, GradientStopsAtItsFirstBadFieldWithoutAMessage) {
  Store("Gradient", StringValue("$000000FF,blue,$00FFFFFF"));
  auto module = Started();
  EXPECT_EQ(window.ColorChanges, (std::vector<int>{0}));
  EXPECT_EQ(window.Colors.First, 0x000000FFu);
  EXPECT_EQ(window.Colors.Second, 0x003E1F00u);
  EXPECT_TRUE(errors.empty());
  window.Colors = {0x00123456, 0x00ABCDEF, 0x00000000};
  module->WriteAll();
  // Stored as $ plus eight hex digits per colour, separated by commas, taken from the window at
  // store time.
  EXPECT_EQ(StoredText("Gradient"), "$00123456,$00ABCDEF,$00000000");
}

TEST_F(SettingsModule, AnEmptyListCommandLoadsAndStoresAsLIST) {
  // An empty list command is replaced by LIST in the controller, in the field and in the store.
  Store("LISTCmd", StringValue(""));
  auto module = Started();
  EXPECT_EQ(control.LISTcmd, "LIST");
  EXPECT_EQ(options.Text(options_names::kListCommandEdit), "LIST");
  module->WriteAll();
  EXPECT_EQ(StoredText("LISTCmd"), "LIST");
}

TEST_F(SettingsModule, UpdateCheckRunsOnlyOnceSevenDaysHavePassedSinceMidnightOfTheLastCheck) {
  struct TCase {
    TLocalDateTime Now;
    int Checks;
  };
  // A check is due only strictly after midnight of the stored day plus seven days; at exactly that
  // midnight, or one second before it, nothing runs.
  const TCase cases[] = {
      {{2026, 5, 8, 9, 0, 0}, 1},
      {{2026, 5, 8, 0, 0, 0}, 0},
      {{2026, 5, 7, 23, 59, 59}, 0},
  };
  for (const TCase& c : cases) {
    window = TFakeSettingsWindow();
    now = c.Now;
    Store("LastUpdateCheck", StringValue("20260501"));
    auto module = Started();
    EXPECT_EQ(window.UpdateChecks, c.Checks) << c.Now.Day << " " << c.Now.Hour;
    // A check that runs moves the stored date to today in eight digits.
    EXPECT_EQ(module->Str("LastUpdateCheck").Value(), c.Checks ? EightDigitDate(c.Now) : "20260501");
  }
}

TEST_F(SettingsModule, BadLastUpdateCheckIsSetToTodayWithoutACheckAndOldFormsAreRewritten) {
  Store("LastUpdateCheck", StringValue("2026XX01"));
  auto module = Started();
  EXPECT_EQ(window.UpdateChecks, 0);
  EXPECT_EQ(module->Str("LastUpdateCheck").Value(), "20260314");

  // A month/day/year value is read and stored back in the eight-digit form.
  Store("LastUpdateCheck", StringValue("03/10/2026"));
  module = Started();
  EXPECT_EQ(module->Str("LastUpdateCheck").Value(), "20260310") << "older form read and rewritten";
}

TEST_F(SettingsModule, AnUpdateCheckThatCannotStartLeavesTheDateForTheNextStart) {
  // When the check cannot start, its log line still appears, but the date is kept so the next
  // start tries again.
  window.CheckStarts = false;
  Store("LastUpdateCheck", StringValue("20260101"));
  auto module = Started();
  EXPECT_EQ(window.UpdateChecks, 1);
  EXPECT_EQ(window.Log, (std::vector<std::string>{"Checking for program update..."}));
  EXPECT_EQ(module->Str("LastUpdateCheck").Value(), "20260101");
}

// 4 stored starts plus this one make 5; 100 s plus 30.9 s, cut to whole seconds, gives 130.
TEST_F(SettingsModule, TheUsageReportTakesTheRunningTimeAndStartsTheCountersAgain) {
  Store("Statistics", StringValue("4,100,20260101"));
  auto module = Started();
  tick += 30'900;
  const TUsageStatistics counters = module->UsageCounters();
  EXPECT_EQ(counters.Starts, 5);
  EXPECT_EQ(counters.Uptime, 130);
  EXPECT_EQ(counters.Since, "20260101");
  now = {2026, 3, 15, 8, 0, 0};
  // The sent report restarts the counters: one start, only the 10 s that follow, and the report's
  // day as the start date.
  module->UsageReportSent();
  tick += 10'000;
  module->CloseStatistics();
  module->WriteAll();
  EXPECT_EQ(StoredText("Statistics"), "1,10,20260315");
}

TEST_F(SettingsModule, ProxyModeOutsideTheFourModesChecksNoButtonButReachesTheController) {
  // Mode 7 matches none of the four radio buttons, yet it still reaches control.Mode unchanged.
  Store("ProxyMode", DwordValue(7));
  auto module = Started();
  for (const char* radio : {options_names::kUserAtHostRadio, options_names::kPassiveModeRadio,
                            options_names::kNoProxyRadio, options_names::kUserAtHostLoginRadio}) {
    EXPECT_FALSE(options.Checked(radio)) << radio;
  }
  EXPECT_EQ(static_cast<int>(control.Mode), 7);
}

TEST_F(SettingsModule, ProxyModeAndServerFillTheFirewallPageAndComeBackFromIt) {
  Store("ProxyMode", DwordValue(3));
  // The colon-separated value fills host:port, user and password, while the controller receives
  // the whole string.
  Store("ProxyServer", StringValue("proxy.lan:8021:bob:secret"));
  auto module = Started();
  EXPECT_TRUE(options.Checked(options_names::kUserAtHostLoginRadio));
  EXPECT_EQ(options.Text(options_names::kProxyHostEdit), "proxy.lan:8021");
  EXPECT_EQ(options.Text(options_names::kProxyUserEdit), "bob");
  EXPECT_EQ(options.Text(options_names::kProxyPasswordEdit), "secret");
  EXPECT_TRUE(options.Enabled(options_names::kProxyUserEdit));
  EXPECT_EQ(control.Mode, drelm::engine::pmUSERLogin);
  EXPECT_EQ(control.ProxyServer, "proxy.lan:8021:bob:secret");

  // Choosing passive disables the proxy host field; storing then writes mode 1 and rebuilds the
  // server string with the new user.
  options.UserSetChecked(options_names::kPassiveModeRadio, true);
  EXPECT_FALSE(options.Enabled(options_names::kProxyHostEdit));
  options.UserSetText(options_names::kProxyUserEdit, "alice");
  module->WriteAll();
  EXPECT_EQ(StoredNumber("ProxyMode"), 1);
  EXPECT_EQ(StoredText("ProxyServer"), "proxy.lan:8021:alice:secret");
  EXPECT_EQ(control.Mode, drelm::engine::pmPASV);
}

TEST_F(SettingsModule, ListColumnsWithALetterEndsTheLoadPassAndLaterValuesKeepTheirDefaults) {
  // The letter ends the load pass with an error, so settings read after it keep their defaults and
  // the update check is skipped.
  Store("ListColumns", StringValue("100,80,x,110,70,95,"));
  Store("LocalDir", StringValue("/srv/files"));
  Store("IdleTimeout", DwordValue(99));
  auto module = Started();
  EXPECT_EQ(errors, (std::vector<std::string>{"'x' is not a valid integer value"}));
  EXPECT_EQ(window.Columns[0][0], 100);
  EXPECT_EQ(window.Columns[1][0], 110);
  EXPECT_EQ(module->Str("LocalDir").Value(), ".");
  EXPECT_EQ(module->Int("IdleTimeout").Value(), 30);
  EXPECT_EQ(window.UpdateChecks, 0) << "the rest of the creation is skipped";
}

TEST_F(SettingsModule, SplittersApplyUntilTheFirstBadField) {
  // Only the first three splitter values reach the window, and storing writes the window's values
  // back, so the fourth is stored as the window's zero.
  Store("Splitters", StringValue("250,400,9,120"));
  auto module = Started();
  EXPECT_EQ(window.SplittersApplied, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(window.Splitters[2], 9);
  EXPECT_TRUE(errors.empty());
  module->WriteAll();
  EXPECT_EQ(StoredText("Splitters"), "250,400,9,0");
}

TEST_F(SettingsModule, BoundControlsShowLoadedValuesAndAreCollectedWhenStoring) {
  Store("wavDownload", DwordValue(1));
  Store("wavDownloadFilename", StringValue("/snd/done.wav"));
  Store("ClipboardIgnore", StringValue(".ZIP"));
  auto module = Started();
  EXPECT_TRUE(options.Checked(options_names::kDownloadSoundCheckBox));
  // Checking a sound box enables that sound's edit field and button, and no other sound row.
  EXPECT_TRUE(options.Enabled(options_names::kDownloadSoundEdit)) << "a sound check box enables its row";
  EXPECT_TRUE(options.Enabled(options_names::kDownloadSoundButton));
  EXPECT_FALSE(options.Enabled(options_names::kConnectSoundEdit));
  EXPECT_EQ(options.Text(options_names::kDownloadSoundEdit), "/snd/done.wav");
  EXPECT_EQ(options.Text(options_names::kSnatchIgnoreEdit), ".zip");

  options.UserSetText(options_names::kUrlFolderEdit, "/downloads");
  options.UserSetText(options_names::kSnatchIgnoreEdit, ".Html.EXE");
  options.UserSetValue(options_names::kTimeoutEdit, 45);
  module->WriteAll();
  // Storing adds a trailing separator to the folder, lower-cases the ignore list and hands the new
  // timeout to the controller as well.
  EXPECT_EQ(StoredText("URLLocalDir"), "/downloads/") << "a stored folder ends in the separator";
  EXPECT_EQ(StoredText("ClipboardIgnore"), ".html.exe");
  EXPECT_EQ(StoredNumber("ConTimeout"), 45);
  EXPECT_EQ(control.Timeout, 45);
}

TEST_F(SettingsModule, ConRetriesReachTheControllerInSixteenBits) {
  // 65543 keeps only its low 16 bits, 7, in the controller; the options field shows the full
  // value.
  Store("ConRetries", DwordValue(65536 + 7));
  auto module = Started();
  EXPECT_EQ(control.ConRetries, 7);
  EXPECT_EQ(options.Value(options_names::kLoginAttemptsEdit), 65536 + 7);
}

TEST_F(SettingsModule, BytesDrelmedStartsAgainAtZeroPastTheLargestCount) {
  auto module = Started();
  module->AddBytesDrelmed(2'000'000'000);
  EXPECT_EQ(module->Int("BytesDrelmed").Value(), 2'000'000'000);
  // 2000000000 plus 200000000 passes 2147483647, so the counter starts again at zero.
  module->AddBytesDrelmed(200'000'000);
  EXPECT_EQ(module->Int("BytesDrelmed").Value(), 0);
  // Sizes a server may claim, at the edges of 64 bits.
  module->AddBytesDrelmed(1000);
  // Adding values at the 64-bit edges must not overflow; each one resets the counter to zero.
  module->AddBytesDrelmed(INT64_MAX);
  EXPECT_EQ(module->Int("BytesDrelmed").Value(), 0);
  module->AddBytesDrelmed(1000);
  module->AddBytesDrelmed(INT64_MIN);
  EXPECT_EQ(module->Int("BytesDrelmed").Value(), 0);
  Store("BytesDrelmed", DwordValue(0x7FFFFFFF));
  auto stored = Started();
  // A stored maximum plus a near-maximum 64-bit size also gives zero.
  stored->AddBytesDrelmed(INT64_MAX - 5);
  EXPECT_EQ(stored->Int("BytesDrelmed").Value(), 0);
}

}  // namespace

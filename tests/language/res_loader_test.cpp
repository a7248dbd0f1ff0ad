/*
 * Tests TResLoader, which reads a language.dat file written into a temporary folder. The VerInfo
 * section sets the file's version. Only a file at least kRequiredLanguageVersion new replaces the
 * message table and translates windows; older files still fill the registered text lists. A fake
 * translation target records each text it is given, so form and menu translation are checked call
 * by call. Missing sections throw ELanguageFileError, and the global dialog captions are restored
 * after each test.
 */
#include "language/res_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "language/dialog_captions.h"
#include "language/message_table.h"
#include "language/text_lists.h"
#include "platform/replaceable_texts.h"
#include "tests/support/temp_folder.h"

using namespace drelm::language;
using drelm::platform::TReplaceableTexts;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

// Builds a VerInfo section with CR LF line ends like a real file; only the version varies between
// tests.
std::string VerInfo(const std::string& version) {
  return "<VerInfo>\r\nVersion=" + version +
         "\r\nLanguage=Deutsch\r\nAuthorName=Jo\r\nAuthorMail=jo@example.org\r\n</VerInfo>\r\n";
}

// A two-line Strings table, far shorter than the built-in one, so fallbacks past its end can be
// seen.
const char* const kStrings = "<Strings>\r\n%d Eintraege.\r\nAnmeldung fertig.\r\n</Strings>\r\n";

// A window with a few components of each kind, recording every text set.
class TFakeWindow : public TTranslationTarget {
 public:
  // The number is how many columns, tabs or items a component has; fields past it are not set, so
  // PageControl1 gets 4 of its 5. The unnamed part and NoValue check that an empty name or value
  // sets nothing.
  std::vector<TTranslatableComponent> Parts = {
      {"Mainform", TComponentKind::Caption, 0},         {"ConnectButton", TComponentKind::Caption, 0},
      {"Label1", TComponentKind::Caption, 0},           {"QueueList", TComponentKind::ListView, 4},
      {"PageControl1", TComponentKind::PageControl, 4}, {"SortBox", TComponentKind::ComboBox, 2},
      {"HostEdit", TComponentKind::Other, 0},           {"", TComponentKind::Caption, 0},
      {"NoValue", TComponentKind::Caption, 0},
  };
  // Calls are kept in order, so the expectations check the order of SetText calls as well as their
  // values.
  std::vector<std::tuple<std::string, TTextProperty, int, std::string>> Set;

  std::vector<TTranslatableComponent> Components() const override { return Parts; }
  void SetText(const std::string& name, TTextProperty property, int index, const std::string& text) override {
    Set.emplace_back(name, property, index, text);
  }
};

class ResLoader : public ::testing::Test {
 protected:
  // The registration order is the order LoadTextLists reads in; a missing section stops the lists
  // registered after it.
  void SetUp() override {
    lists.Register("DrelmDisplay", display);
    lists.Register("FTPStrings", ftp);
    lists.Register("Sockets", sockets);
    lists.Register("DialogCaptions", DialogCaptions());
  }
  // DialogCaptions() is shared by all tests, so captions a test loaded would otherwise leak into
  // later tests.
  void TearDown() override { DialogCaptions().Restore(); }
  void Write(const std::string& content) {
    WriteFile(folder / "language.dat", content);
    loader.Filename = (folder / "language.dat").string();
  }
  // The built-in table and required version set here are what LoadStrings compares against and
  // replaces.
  TResLoader MainWindowLoader() {
    TResLoader l;
    l.StrRes = DefaultMessages();
    l.RequiredVersion = kRequiredLanguageVersion;
    return l;
  }

  TTempFolder folder{"drelm-lang"};
  TResLoader loader = MainWindowLoader();
  // Lists of the kind other layers register, read in this order.
  TReplaceableTexts display{{"Host: %s\r\nError: %s", "Host: %s\r\nConnecting ..."}};
  TReplaceableTexts ftp{{"terminated", "PASV failed"}};
  TReplaceableTexts sockets{{"connection reset by peer", "no connection"}};
  TTextListRegistry lists;
};

}  // namespace

// Without a file, the preset Version 5 becomes kNoLanguageVersion and Language becomes "None".
// Every other call leaves its target untouched and throws nothing.
TEST_F(ResLoader, NoFileChangesNothing) {
  loader.Filename = (folder / "language.dat").string();
  loader.Version = 5;
  loader.LoadStrings();
  EXPECT_EQ(loader.Version, kNoLanguageVersion);
  EXPECT_EQ(loader.Language, "None");
  EXPECT_EQ(loader.StrRes, DefaultMessages());
  std::vector<std::string> texts = {"keep"};
  loader.LoadArray(texts, 0, "Anything");
  EXPECT_EQ(texts, std::vector<std::string>{"keep"});
  TFakeWindow window;
  loader.TranslateForm(window, "Mainform");
  EXPECT_TRUE(window.Set.empty());
  EXPECT_NO_THROW(LoadTextLists(loader, lists));
  EXPECT_EQ(display.All(), display.Defaults());
  EXPECT_EQ(DialogCaptions().All(), DialogCaptions().Defaults());
}

// Version 13207 counts as new enough here, while 13146 in the next test does not, so the whole
// table is swapped for the file's two lines.
TEST_F(ResLoader, NewEnoughFileReplacesTheVersionDataAndTheWholeTable) {
  Write(VerInfo("13207") + kStrings);
  loader.LoadStrings();
  EXPECT_EQ(loader.Version, 13207);
  EXPECT_EQ(loader.Language, "Deutsch");
  EXPECT_EQ(loader.AuthorName, "Jo");
  EXPECT_EQ(loader.AuthorMail, "jo@example.org");
  EXPECT_EQ(loader.StrRes, (std::vector<std::string>{"%d Eintraege.", "Anmeldung fertig."}));
  EXPECT_EQ(loader.Message(0), "%d Eintraege.");
  // A short table: the missing messages fall back to the built-in texts.
  EXPECT_EQ(loader.Message(47), "Are you sure you want to delete the selected files ?");
  EXPECT_EQ(loader.Message(127), "Timer disabled");
  // 128 lies past both the file's table and the built-in one, so "" is returned.
  EXPECT_EQ(loader.Message(128), "");
}

// An older file leaves the message table and forms alone, yet each list still takes as many lines
// as the file holds. "#13#10" turns into CR LF, and the texts after those lines keep their
// defaults.
TEST_F(ResLoader, OlderFileKeepsTablesAndCaptionsButReplacesTheLists) {
  Write(VerInfo("13146") + kStrings + "<Mainform>\r\nConnectButton=Verbinden\r\n</Mainform>\r\n" +
        "<DialogCaptions>\r\nWarnung\r\nFehler\r\n</DialogCaptions>\r\n" +
        "<DrelmDisplay>\r\nRechner: %s#13#10Fehler: %s\r\n</DrelmDisplay>\r\n" +
        "<FTPStrings>\r\nabgebrochen\r\n</FTPStrings>\r\n<Sockets>\r\nVerbindung "
        "zurueckgesetzt\r\n</Sockets>\r\n");
  loader.LoadStrings();
  EXPECT_EQ(loader.Version, 13146);
  EXPECT_EQ(loader.StrRes, DefaultMessages());
  TFakeWindow window;
  loader.TranslateForm(window, "Mainform");
  EXPECT_TRUE(window.Set.empty());
  LoadTextLists(loader, lists);
  EXPECT_EQ(DialogCaption(mkWarning), "Warnung");
  EXPECT_EQ(DialogCaption(mkError), "Fehler");
  EXPECT_EQ(DialogCaption(mkInformation), "Information");
  EXPECT_EQ(DialogCaption(mkConfirmation), "Confirmation");
  EXPECT_EQ(display.Text(0), "Rechner: %s\r\nFehler: %s");
  EXPECT_EQ(display.Text(1), "Host: %s\r\nConnecting ...");
  EXPECT_EQ(ftp.Text(0), "abgebrochen");
  EXPECT_EQ(ftp.Text(1), "PASV failed");
  EXPECT_EQ(sockets.Text(0), "Verbindung zurueckgesetzt");
  EXPECT_EQ(sockets.Text(1), "no connection");
}

TEST_F(ResLoader, VersionThatIsNotANumberCountsAsNewEnoughAndStopsTheAssignments) {
  // Text, an empty value and a number too large for an int all leave Version and Language at their
  // "no file" values. The two-entry table shows the Strings section was still taken.
  for (const char* version : {"abc", "", "99999999999"}) {
    // A fresh loader each round, so one round's result cannot carry into the next.
    TResLoader l = MainWindowLoader();
    WriteFile(folder / "language.dat", VerInfo(version) + kStrings);
    l.Filename = (folder / "language.dat").string();
    l.LoadStrings();
    EXPECT_EQ(l.Version, kNoLanguageVersion) << version;
    EXPECT_EQ(l.Language, "None") << version;
    EXPECT_EQ(l.StrRes.size(), 2u) << version;
  }
}

TEST_F(ResLoader, MissingSectionsRaiseSectionNotFound) {
  Write(kStrings);
  try {
    loader.LoadStrings();
    FAIL() << "no error";
  } catch (const ELanguageFileError& error) {
    EXPECT_EQ(std::string(error.what()), "section not found");
  }
  Write(VerInfo("13207"));
  EXPECT_THROW(loader.LoadStrings(), ELanguageFileError);
  EXPECT_EQ(loader.StrRes, DefaultMessages());
  std::vector<std::string> texts;
  EXPECT_THROW(loader.LoadArray(texts, 3, "DialogCaptions"), ELanguageFileError);
  TFakeWindow window;
  // Version is set by hand so TranslateForm treats the file as new enough and reaches the section
  // lookup, instead of skipping the form as for an older file.
  loader.Version = 13207;
  EXPECT_THROW(loader.TranslateForm(window, "OptionsForm"), ELanguageFileError);
  // A missing list section stops the lists after it.
  Write(VerInfo("13207") + "<FTPStrings>\r\nabgebrochen\r\n</FTPStrings>\r\n");
  EXPECT_THROW(LoadTextLists(loader, lists), ELanguageFileError);
  EXPECT_EQ(ftp.Text(0), "terminated");
}

// The second argument is the highest index filled. With 2, indexes 0 to 2 take "a" to "c". With 5
// and only four lines, "d" lands at 3 and indexes 4 and 5 keep their values.
TEST_F(ResLoader, LoadArrayStopsAtTheHighestIndexOrTheLastLine) {
  Write("<List>\r\na\r\nb\r\nc\r\nd\r\n</List>\r\n");
  std::vector<std::string> texts = {"0", "1", "2", "3", "4", "5"};
  loader.LoadArray(texts, 2, "List");
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "3", "4", "5"}));
  texts = {"0", "1", "2", "3", "4", "5"};
  loader.LoadArray(texts, 5, "List");
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d", "4", "5"}));
}

// "mainform=" matches the component "Mainform" ignoring case. HostEdit is of kind Other, so it
// gets nothing. Empty fields, such as QueueList's column 1 and SortBox's item 1, are skipped.
TEST_F(ResLoader, TranslateFormSetsCaptionsAndFieldsByComponentName) {
  Write(VerInfo("13207") + kStrings +
        "<Mainform>\r\n"
        "mainform=DrelmFTP deutsch\r\n"
        "ConnectButton=Verbinden\r\n"
        "Label1=zwei#13#10Zeilen\r\n"
        "QueueList=Name@@Groesse\r\n"
        "PageControl1=Warteschlange@Threads@Downloads@Fehler@Zuviel\r\n"
        "SortBox=@zweiter\r\n"
        "HostEdit=not for edit fields\r\n"
        "NoValue=\r\n"
        "=unnamed\r\n"
        "</Mainform>\r\n");
  loader.LoadStrings();
  TFakeWindow window;
  loader.TranslateForm(window, "Mainform");
  using P = TTextProperty;
  const std::vector<std::tuple<std::string, TTextProperty, int, std::string>> expected = {
      {"Mainform", P::Caption, 0, "DrelmFTP deutsch"}, {"ConnectButton", P::Caption, 0, "Verbinden"},
      {"Label1", P::Caption, 0, "zwei\r\nZeilen"},     {"QueueList", P::Column, 0, "Name"},
      {"QueueList", P::Column, 2, "Groesse"},          {"PageControl1", P::Tab, 0, "Warteschlange"},
      {"PageControl1", P::Tab, 1, "Threads"},          {"PageControl1", P::Tab, 2, "Downloads"},
      {"PageControl1", P::Tab, 3, "Fehler"},           {"SortBox", P::Item, 0, "zweiter"},
  };
  EXPECT_EQ(window.Set, expected);
}

// The section name matches in any case. Unlike TranslateForm, Exit1 of kind Other is set here;
// components without a line, or without a name, get nothing.
TEST_F(ResLoader, TranslateMenuSetsNamedItems) {
  Write(VerInfo("13207") + kStrings +
        "<Mainform.MainMenu>\r\nFile1=&Datei\r\nExit1=&Beenden\r\n</Mainform.MainMenu>\r\n");
  loader.LoadStrings();
  TFakeWindow menu;
  menu.Parts = {{"MainMenu1", TComponentKind::Other, 0},
                {"File1", TComponentKind::Caption, 0},
                {"", TComponentKind::Caption, 0},
                {"Exit1", TComponentKind::Other, 0},
                {"Help1", TComponentKind::Caption, 0}};
  loader.TranslateMenu(menu, "mainform.mainmenu");
  using P = TTextProperty;
  const std::vector<std::tuple<std::string, TTextProperty, int, std::string>> expected = {
      {"File1", P::Caption, 0, "&Datei"}, {"Exit1", P::Caption, 0, "&Beenden"}};
  EXPECT_EQ(menu.Set, expected);
}

TEST(BuiltInTexts, ListsHoldTheirDefaults) {
  const auto& messages = DefaultMessages();
  ASSERT_EQ(messages.size(), kMessageCount);
  EXPECT_EQ(messages[0], "%d Items queued.");
  EXPECT_EQ(messages[3], "~ Thread could not change to directory on %s (%s) ");
  EXPECT_EQ(messages[18], "~ Could not retrieve directory listing for \"%s\"");
  EXPECT_EQ(messages[27], "!  Invalid username or password for %s");
  // Text 106 is built from kFTPSearchHostName, so it is compared with the same concatenation.
  EXPECT_EQ(messages[106], std::string("Connecting to ") + kFTPSearchHostName + " ...");
  EXPECT_EQ(messages[127], "Timer disabled");
  EXPECT_EQ(DialogCaptions().Defaults(),
            (std::vector<std::string>{"Warning", "Error", "Information", "Confirmation"}));
}

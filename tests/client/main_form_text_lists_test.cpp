/*
 * Checks that MainFormTextLists registers the display, FTP, socket and dialog-caption text lists
 * under their language-file section names in a fixed order. It also checks that loading a language
 * file through that registry replaces only the entries a section gives, while later entries keep
 * their built-in texts. The registry holds pointers to the same process-wide lists the engine,
 * transport and dialogs read, so TearDown restores all of them after each test. The last test
 * shows a file without the DrelmDisplay section throwing ELanguageFileError.
 */
#include "client/main_form_text_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_texts.h"
#include "engine/ftp_strings.h"
#include "language/dialog_captions.h"
#include "language/res_loader.h"
#include "tests/support/temp_folder.h"
#include "transport/socket_texts.h"

using drelm::client::MainFormTextLists;
using drelm::language::TResLoader;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

class MainFormLanguageLists : public ::testing::Test {
 protected:
  // Each list is global, so translations loaded by one test would otherwise still be in place for
  // the next one.
  void TearDown() override {
    drelm::engine::DisplayTexts().Restore();
    drelm::engine::FTPStrings().Restore();
    drelm::transport::SocketTexts().Restore();
    drelm::language::DialogCaptions().Restore();
  }
  // Writes the file into the temporary folder and points the loader at it; tests call this before
  // anything reads the loader.
  void Write(const std::string& content) {
    WriteFile(folder / "language.dat", content);
    loader.Filename = (folder / "language.dat").string();
  }

  TTempFolder folder{"drelm-main-lists"};
  TResLoader loader;
};

TEST_F(MainFormLanguageLists, TheEngineSocketAndDialogListsInTheirOrder) {
  // Comparing the Texts pointers by address shows each entry refers to the global list itself, not
  // to a separate list.
  const drelm::language::TTextListRegistry lists = MainFormTextLists();
  ASSERT_EQ(lists.Lists().size(), 4u);
  EXPECT_EQ(lists.Lists()[0].Section, "DrelmDisplay");
  EXPECT_EQ(lists.Lists()[0].Texts, &drelm::engine::DisplayTexts());
  EXPECT_EQ(lists.Lists()[1].Section, "FTPStrings");
  EXPECT_EQ(lists.Lists()[1].Texts, &drelm::engine::FTPStrings());
  EXPECT_EQ(lists.Lists()[2].Section, "Sockets");
  EXPECT_EQ(lists.Lists()[2].Texts, &drelm::transport::SocketTexts());
  EXPECT_EQ(lists.Lists()[3].Section, "DialogCaptions");
  EXPECT_EQ(lists.Lists()[3].Texts, &drelm::language::DialogCaptions());
}

TEST_F(MainFormLanguageLists, AnOlderLanguageFileReplacesTheTextsTheLayersUse) {
  // Each section gives only its first line. Entries past it keep their built-in text:
  // mkInformation stays "Information" and fsPASVFailed stays "PASV failed". The "#13#10" in the
  // display text comes back as "\r\n", as the dtError check shows.
  Write(
      "<VerInfo>\r\nVersion=13146\r\n</VerInfo>\r\n"
      "<DialogCaptions>\r\nWarnung\r\nFehler\r\n</DialogCaptions>\r\n"
      "<DrelmDisplay>\r\nRechner: %s#13#10Fehler: %s\r\n</DrelmDisplay>\r\n"
      "<FTPStrings>\r\nabgebrochen\r\n</FTPStrings>\r\n"
      "<Sockets>\r\nVerbindung zurueckgesetzt\r\n</Sockets>\r\n");
  loader.RequiredVersion = drelm::language::kRequiredLanguageVersion;
  loader.LoadStrings();
  // The registry built by MainFormTextLists is handed to LoadTextLists, which fills each list from
  // the section of the same name in the strings just loaded.
  drelm::language::LoadTextLists(loader, MainFormTextLists());
  EXPECT_EQ(drelm::language::DialogCaption(drelm::language::mkWarning), "Warnung");
  EXPECT_EQ(drelm::language::DialogCaption(drelm::language::mkInformation), "Information");
  EXPECT_EQ(drelm::engine::DisplayText(drelm::engine::dtError), "Rechner: %s\r\nFehler: %s");
  EXPECT_EQ(drelm::engine::DisplayText(drelm::engine::dtConnecting), "Host: %s\r\nConnecting ...");
  EXPECT_EQ(drelm::engine::FTPString(drelm::engine::fsTerminated), "abgebrochen");
  EXPECT_EQ(drelm::engine::FTPString(drelm::engine::fsPASVFailed), "PASV failed");
  EXPECT_EQ(drelm::transport::SocketFailureText(drelm::transport::TSocketFailure::ConnectionReset),
            "Verbindung zurueckgesetzt");
  EXPECT_EQ(drelm::transport::SocketFailureText(drelm::transport::TSocketFailure::NoConnection),
            "no connection");
}

TEST_F(MainFormLanguageLists, AMissingDisplaySectionLeavesTheEngineTextsAsTheyWere) {
  // DrelmDisplay is first in the registry and is absent here. The FTPStrings section the file does
  // contain is not applied either, so fsTerminated keeps its built-in "terminated".
  Write("<VerInfo>\r\nVersion=13207\r\n</VerInfo>\r\n<FTPStrings>\r\nabgebrochen\r\n</FTPStrings>\r\n");
  EXPECT_THROW(drelm::language::LoadTextLists(loader, MainFormTextLists()),
               drelm::language::ELanguageFileError);
  EXPECT_EQ(drelm::engine::FTPString(drelm::engine::fsTerminated), "terminated");
}

}  // namespace

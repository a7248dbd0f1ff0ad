// The message names the program uses stand for the texts of the table under
// the numbers the language file counts.
#include "language/message_ids.h"

#include <gtest/gtest.h>

#include <string>

#include "language/message_table.h"

using namespace drelm::language;

namespace {

// One row: a message name, the position it must map to, and the built-in text expected at that
// position.
struct TCase {
  TMessageId Id;
  std::size_t Number;
  const char* Text;
};

TEST(MessageIds, NamesStandForTheirNumberedTexts) {
  // Numbers 32, 65 and 67 all hold "unknown". Their rows tell apart only by number, so a mix-up
  // among them is caught by the first check, not the text.
  const TCase cases[] = {
      {TMessageId::ItemsQueued, 0, "%d Items queued."},
      {TMessageId::NotConnected, 5, "not connected"},
      {TMessageId::TitleNotConnected, 6, "DrelmFTP [not connected]"},
      {TMessageId::ResumedPrefix, 19, "Resumed "},
      {TMessageId::DownloadComplete, 20, "~ %sDownload complete on %s (%s)."},
      {TMessageId::QuickConnect, 24, "Quick Connect"},
      {TMessageId::UnknownSize, 32, "unknown"},
      {TMessageId::QueueProcessingDisabled, 33, "Queue processing is disabled."},
      {TMessageId::QueueProcessingEnabled, 34, "Queue processing is enabled."},
      {TMessageId::UploadComplete, 36, "~ Upload complete on %s (%s)."},
      {TMessageId::ConfirmDeleteFiles, 47, "Are you sure you want to delete the selected files ?"},
      {TMessageId::ThreadLoginsFailed, 62, "! All login attempts failed for thread on %s"},
      {TMessageId::RemovingJobs, 63, "! Removing all jobs related to %s"},
      {TMessageId::DownloadFailed, 64, "! Download failed on %s (%s). (%s)"},
      {TMessageId::DownloadSizeUnknown, 65, "unknown"},
      {TMessageId::UploadFailed, 66, "! Upload failed on %s (%s). (%s)"},
      {TMessageId::UploadSizeUnknown, 67, "unknown"},
      {TMessageId::NotAQueueFile, 82, "This is not a valid queue file !"},
      {TMessageId::SocketError, 83, "! Socket Error: %s "},
      {TMessageId::PasswordsDoNotMatch, 112, "Passwords do not match!"},
      {TMessageId::LanguageLine, 122, "Language: %s"},
      {TMessageId::CheckingForUpdate, 123, "Checking for program update..."},
      {TMessageId::TimerDisabled, 127, "Timer disabled"},
  };
  const auto& messages = DefaultMessages();
  for (const TCase& c : cases) {
    EXPECT_EQ(MessageIndex(c.Id), c.Number) << c.Text;
    // ASSERT_LT ends the test before indexing past the table, so the text check that follows never
    // reads outside it.
    ASSERT_LT(MessageIndex(c.Id), messages.size()) << c.Text;
    EXPECT_EQ(messages[MessageIndex(c.Id)], c.Text) << c.Number;
  }
}

TEST(MessageIds, TheLastNameIsTheTablesLastText) {
  // Since TimerDisabled is checked above at 127, this passes only when kMessageCount is 128, so no
  // name lies past the table.
  EXPECT_EQ(MessageIndex(TMessageId::TimerDisabled) + 1, kMessageCount);
}

}  // namespace

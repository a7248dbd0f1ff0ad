/*
 * Checks the text made for a desktop entry, including how the command is quoted and escaped, that
 * a name holding a line break makes no text at all, and which names give a desktop file name.
 */
#include "setup/desktop_entry.h"

#include <gtest/gtest.h>

namespace drelm::setup {
namespace {

TEST(DesktopEntry, QuotesAndEscapesTheCommand) {
  TDesktopEntry entry;
  entry.Name = "Drelm FTP";
  entry.Program = "/home/u/My Apps/100% \"x\"/drelmftp";
  entry.WorkingDirectory = "/home/u/My Apps";
  entry.Icon = "/home/u/My Apps/drelmftp.svg";
  entry.Uninstall = {"/home/u/bin/eraser", "KILL", "/home/u/My Apps/.uninstall.uif"};
  const std::optional<std::string> text = DesktopEntryText(entry);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
  EXPECT_NE(text->find("Name=Drelm FTP\n"), std::string::npos);
  // Exec quoting: " escaped with a backslash, % doubled; then the backslash
  // itself escaped again as the value of a string key.
  EXPECT_NE(text->find("Exec=\"/home/u/My Apps/100%% \\\\\"x\\\\\"/drelmftp\"\n"), std::string::npos)
      << *text;
  EXPECT_NE(text->find("Path=/home/u/My Apps\n"), std::string::npos);
  EXPECT_NE(text->find("[Desktop Action Uninstall]\nName=Uninstall\n"
                       "Exec=\"/home/u/bin/eraser\" \"KILL\" \"/home/u/My Apps/.uninstall.uif\"\n"),
            std::string::npos)
      << *text;
}

// A line break in Name would start a new key, so no text at all must come back.
TEST(DesktopEntry, ControlBytesAreRefused) {
  TDesktopEntry entry;
  entry.Name = "Evil\nExec=rm -rf ~";
  entry.Program = "/x";
  EXPECT_FALSE(DesktopEntryText(entry));
}

TEST(DesktopEntry, FileNames) {
  EXPECT_EQ(DesktopFileName("DrelmFTP"), "DrelmFTP.desktop");
  // Empty, "." and "..", a slash or a line break each give no file name.
  for (const char* bad : {"", ".", "..", "a/b", "x\ny"}) EXPECT_FALSE(DesktopFileName(bad)) << bad;
}

}  // namespace
}  // namespace drelm::setup

/*
 * Checks the reply and text helpers directly, with fixed strings and their expected results. The
 * cases cover the shapes of server replies: codes, multi-line ends, PWD directories, passive
 * addresses and masked passwords. They also cover the field and number parsers these helpers build
 * on, and the replaceable message texts, which the last test changes and then restores.
 */
#include "engine/reply_text.h"

#include <gtest/gtest.h>

#include "engine/ftp_strings.h"
#include "engine/text_tools.h"

using namespace drelm::engine;

// ReplyCode converts the first three characters, so text that does not start with a number throws
// EConvertError, and the message quotes those three characters. ContinuationCode gives 999 for a
// line that begins with a blank.
TEST(ReplyText, CodeOfALineAndTheConversionMessage) {
  EXPECT_EQ(ReplyCode("220 ready"), 220);
  EXPECT_EQ(ReplyCode("331-more"), 331);
  try {
    ReplyCode("hello world");
    FAIL() << "no conversion failure";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'hel' is not a valid integer value");
  }
  EXPECT_THROW(ReplyCode(""), EConvertError);
  EXPECT_EQ(ContinuationCode(" continued text"), 999);
  EXPECT_EQ(ContinuationCode("250-x"), 250);
}

// A line ends a reply begun with code `first` when it starts with that code followed by a blank or
// by nothing. A leading blank, a dash or a different code does not end it.
TEST(ReplyText, EndOfAMultiLineReply) {
  struct Case {
    const char* line;
    int first;
    bool ends;
  } cases[] =
      {
          {"220 done", 220, true},  {"220-more", 220, false}, {"230 other", 220, false},
          {"   220 x", 220, false}, {"220", 220, true},       {"hello", 220, false},
          {" 6", 6, true},  // shorter than a code: nothing after it, and no reading past its end
      };
  for (const auto& c : cases) EXPECT_EQ(EndsMultiLineReply(c.line, c.first), c.ends) << c.line;
}

// A quoted directory is taken between the double quotes, or up to the end of the reply when the
// closing quote is missing. Otherwise the first word after the code is taken, whether or not it
// starts with "/". The case "nodirectory" shows that an unquoted word can still give an empty
// result.
TEST(ReplyText, DirectoryOfPwdReplies) {
  struct Case {
    const char* reply;
    const char* directory;
  } cases[] = {
      {"257 \"/pub/linux\" is the current directory", "/pub/linux"},
      {"257 \"/with blank/x\"", "/with blank/x"},
      {"257 \"/unterminated", "/unterminated"},
      {"257 /home/user is current directory.", "/home/user"},
      {"257 /var/ftp and more words", "/var/ftp"},
      {"257 C:\\inetpub\\ftproot is current", "C:\\inetpub\\ftproot"},
      {"257 nodirectory", ""},
      {"257", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryOfPwdReply(c.reply), c.directory) << c.reply;
}

// The port is the fifth number times 256 plus the sixth: 4*256+1 = 1025 and 255*256+255 = 65535.
// Text around the parentheses is ignored. Too few numbers, a number out of range, a non-number or
// a missing closing parenthesis all throw.
TEST(ReplyText, PassiveAddress) {
  TPassiveAddress a = PassiveAddressOfReply("227 Entering Passive Mode (10,0,0,5,4,1)");
  EXPECT_EQ(a.Host, "10.0.0.5");
  EXPECT_EQ(a.Port, 1025);
  a = PassiveAddressOfReply("227 =(127,0,0,1,255,255).");
  EXPECT_EQ(a.Port, 65535);
  for (const char* bad : {"227 no parentheses", "227 (1,2,3,4,5)", "227 (1,2,3,4,5,x)", "227 (1,2,3,4,256,0)",
                          "227 (1,2,3,4,5,6", "227 (-1,2,3,4,5,6)"})
    EXPECT_THROW(PassiveAddressOfReply(bad), EConvertError) << bad;
}

// Only the upper-case verb PASS is masked, with or without an argument. The lower-case verb and a
// shorter prefix pass through unchanged.
TEST(ReplyText, PasswordsAreMaskedForTheLog) {
  EXPECT_EQ(CommandForLog("PASS secret"), "PASS *****");
  EXPECT_EQ(CommandForLog("PASS"), "PASS *****");
  EXPECT_EQ(CommandForLog("pass secret"), "pass secret");
  EXPECT_EQ(CommandForLog("USER me"), "USER me");
  EXPECT_EQ(CommandForLog("PAS"), "PAS");
}

// The port is split into its high and low bytes: 1030 = 4*256+6.
TEST(ReplyText, PortCommand) {
  EXPECT_EQ(PortCommand("192.168.1.7", 1030), "PORT 192,168,1,7,4,6");
  EXPECT_EQ(PortCommand("127.0.0.1", 65535), "PORT 127,0,0,1,255,255");
}

// SeparatedField counts fields from 1, gives "" past the last field, and splits at ':' unless
// another separator is given. StrToInt accepts a leading blank and a sign, but throws on a blank
// inside the number and on a value too large. StrToIntDef returns its default instead of throwing.
TEST(TextTools, SeparatedFieldsAndNumbers) {
  EXPECT_EQ(SeparatedField("proxy:8021:user:secret", 1), "proxy");
  EXPECT_EQ(SeparatedField("proxy:8021:user:secret", 4), "secret");
  EXPECT_EQ(SeparatedField("proxy:8021", 3), "");
  EXPECT_EQ(SeparatedField("", 1), "");
  EXPECT_EQ(SeparatedField("a,b", 2, ','), "b");
  EXPECT_EQ(StrToInt(" 42"), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_THROW(StrToInt("4 2"), EConvertError);
  EXPECT_THROW(StrToInt("99999999999999999999"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", 5), 5);
}

// Replace changes only the texts it is given: here fsTerminated and fsPASVFailed change while
// fsPORTFailed keeps its default. Exceptions built from a constant take the current text. Restore
// puts the defaults back so that later tests see the usual texts.
TEST(FTPStrings, TextsAreReplacedLineByLineAndRestored) {
  EXPECT_EQ(FTPString(fsTerminated), "terminated");
  EXPECT_EQ(FTPString(fsConnectionClosed), "connection closed by server");
  FTPStrings().Replace({"beendet", "PASV fehlgeschlagen"});
  EXPECT_EQ(FTPString(fsTerminated), "beendet");
  EXPECT_EQ(FTPString(fsPASVFailed), "PASV fehlgeschlagen");
  EXPECT_EQ(FTPString(fsPORTFailed), "PORT failed");
  EXPECT_STREQ(EDrelmException(fsTerminated).what(), "beendet");
  FTPStrings().Restore();
  EXPECT_EQ(FTPString(fsTerminated), "terminated");
}

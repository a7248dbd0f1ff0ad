/*
 * Checks the text form of a registry store. SerializeStore writes keys and typed values as lines,
 * and ParseStore reads them back. The round trip must keep any bytes in key names, value names and
 * data, and serializing the result again must give the same text. Key and value names match
 * regardless of letter case and keep the spelling first stored. Parsing skips a damaged line and
 * still loads the lines around it.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <string>

using namespace drelm::platform;

namespace {

// Every byte value from 0 to 255 once, in order, so one string covers NUL, newline and 8-bit
// bytes.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

}  // namespace

TEST(RegistryStore, HostileStringsAndNamesRoundTrip) {
  const std::string hostile[] = {
      "",
      "plain",
      "line\nfeed and\r\ncarriage return",
      "back\\slash at the end\\",
      std::string("nul\0inside", 10),
      std::string("\0", 1),
      "=sz:looks like a value",
      "[Looks like a key]",
      "; looks like a comment",
      "\\x41 and \\n as typed",
      "trailing blanks   ",
      "\xe4\xf6\xfc 8-bit \xff",
      AllBytes(),
  };
  TRegistryStore store;
  int n = 0;
  for (const std::string& text : hostile) {
    store.SetValue("Software\\DrelmFTP", "s" + std::to_string(n), StringValue(text));
    // Each text also serves as a key suffix and as a value name, with its index as the dword, so
    // names must survive the round trip as well as data.
    store.SetValue("Software\\DrelmFTP\\" + text, text, DwordValue(static_cast<std::uint32_t>(n)));
    ++n;
  }
  const TRegistryStore back = ParseStore(SerializeStore(store));
  n = 0;
  for (const std::string& text : hostile) {
    EXPECT_EQ(back.Value("Software\\DrelmFTP", "s" + std::to_string(n)), StringValue(text)) << n;
    EXPECT_EQ(back.Value("Software\\DrelmFTP\\" + text, text), DwordValue(static_cast<std::uint32_t>(n)))
        << n;
    ++n;
  }
  // Serializing the parsed store gives the same text again, so the text form is stable.
  EXPECT_EQ(SerializeStore(back), SerializeStore(store));
}

TEST(RegistryStore, DwordsAndOtherTypesRoundTrip) {
  TRegistryStore store;
  const std::uint32_t dwords[] = {0, 1, 256, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  for (const std::uint32_t d : dwords) store.SetValue("K", "d" + std::to_string(d), DwordValue(d));
  // Dword data of five bytes or of one byte keeps its length; it is not forced to four.
  store.SetValue("K", "long dword", TRegValue{rtDword, std::string("\x01\x02\x03\x04\x05", 5)});
  store.SetValue("K", "short dword", TRegValue{rtDword, "\x07"});
  store.SetValue("K", "unterminated string", TRegValue{rtString, "abc"});
  store.SetValue("K", "empty binary", TRegValue{rtBinary, ""});
  // A type number outside the named ones keeps its raw bytes through the text.
  store.SetValue("K", "odd type", TRegValue{0xFFFFFFFF, AllBytes()});
  const TRegistryStore back = ParseStore(SerializeStore(store));
  for (const std::string& name : store.ValueNames("K"))
    EXPECT_EQ(back.Value("K", name), store.Value("K", name)) << name;
  EXPECT_EQ(back.ValueNames("K").size(), store.ValueNames("K").size());
  // Little-endian bytes.
  EXPECT_EQ(DwordValue(0x01020304).Data, std::string("\x04\x03\x02\x01", 4));
  // An empty StringValue still holds one NUL byte.
  EXPECT_EQ(StringValue("").Data, std::string(1, '\0'));
}

TEST(RegistryStore, KeysAndNamesIgnoreLetterCaseAndKeepTheFirstSpelling) {
  TRegistryStore store;
  store.SetValue("Software\\DrelmFTP", "ConTimeout", DwordValue(120));
  // A different letter case and a trailing backslash still name the same key and value, so 60
  // replaces 120.
  store.SetValue("SOFTWARE\\drelmftp\\", "CONTIMEOUT", DwordValue(60));
  EXPECT_TRUE(store.HasKey("\\software\\DRELMFTP"));
  EXPECT_EQ(store.Value("software\\drelmftp", "contimeout"), DwordValue(60));
  ASSERT_EQ(store.KeyNames().size(), 1u);
  // The spelling stored first stays, though the later call used capitals.
  EXPECT_EQ(store.KeyNames()[0], "Software\\DrelmFTP");
  EXPECT_EQ(store.ValueNames("Software\\DrelmFTP"), std::vector<std::string>{"ConTimeout"});
  EXPECT_TRUE(store.DeleteValue("software\\drelmftp", "conTIMEOUT"));
  EXPECT_FALSE(store.Value("Software\\DrelmFTP", "ConTimeout"));
  // Deleting the last value leaves the key itself in place.
  EXPECT_TRUE(store.HasKey("Software\\DrelmFTP"));
  EXPECT_TRUE(store.DeleteKey("Software\\DrelmFTP"));
  EXPECT_FALSE(store.HasKey("Software\\DrelmFTP"));
}

TEST(RegistryStore, TextFormStaysReadable) {
  TRegistryStore store;
  store.SetValue("Software\\DrelmFTP", "LocalDir", StringValue("C:\\files\\new"));
  store.SetValue("Software\\DrelmFTP", "ConTimeout", DwordValue(120));
  // ConTimeout comes before LocalDir although it was set later, and 120 is written as eight hex
  // digits, 00000078. Only the backslash before "n" is doubled, where it would otherwise read as
  // an escape; the one before "f" is left as it stands.
  EXPECT_EQ(SerializeStore(store),
            "; DrelmFTP settings\n"
            "[Software\\DrelmFTP]\n"
            "ConTimeout=dword:00000078\n"
            "LocalDir=sz:C:\\files\\\\new\n");
}

TEST(RegistryStore, EmptyKeySurvivesTheFile) {
  TRegistryStore store;
  store.CreateKey("Software\\DrelmFTP");
  const TRegistryStore back = ParseStore(SerializeStore(store));
  // A key with no values still survives the text.
  EXPECT_TRUE(back.HasKey("Software\\DrelmFTP"));
  EXPECT_TRUE(back.ValueNames("Software\\DrelmFTP").empty());
}

TEST(RegistryStore, DamagedLinesAreSkippedAndTheRestIsRead) {
  // CRLF line endings are read the same as LF.
  const std::string text =
      "orphan=sz:before any key\n"
      "[Software\\DrelmFTP]\r\n"
      "Good1=sz:first\r\n"
      "good1=sz:later line wins\r\n"
      "no equals sign\n"
      "BadEscape=sz:ends in \\\n"
      "BadHexEscape=sz:\\x4\n"
      "UnknownEscape=sz:\\q\n"
      "ShortDword=dword:123\n"
      "LongDword=dword:123456789\n"
      "NotHexDword=dword:0000007g\n"
      "OddHex=hex:0\n"
      "BadHexSeparator=hex:01;02\n"
      "HexType=hex(abc):01\n"
      "HexTypeTooBig=hex(4294967296):01\n"
      "HexNoClose=hex(4:01\n"
      "NoType=text\n"
      "[Unclosed key\n"
      "[]\n"
      "Good2=dword:00000100\n"
      "Good3=hex(4):01,02,03,04,05\n"
      "\x01\xff=sz:\n"
      "; a comment\n"
      "\n";
  // Parsing never fails as a whole; it returns whatever lines could be read.
  const TRegistryStore store = ParseStore(text);
  EXPECT_EQ(store.Value("Software\\DrelmFTP", "Good1"), StringValue("later line wins"));
  EXPECT_EQ(store.Value("", "Good2"), DwordValue(256));  // after "[]": the root itself
  // hex(4) with five bytes yields the same value as an rtDword holding those five bytes.
  EXPECT_EQ(store.Value("", "Good3"), (TRegValue{rtDword, "\x01\x02\x03\x04\x05"}));
  // A value name may hold any bytes, even control bytes.
  EXPECT_EQ(store.Value("", "\x01\xff"), StringValue(""));
  // A backslash that starts no escape is taken as it stands.
  EXPECT_EQ(store.Value("Software\\DrelmFTP", "BadEscape"), StringValue("ends in \\"));
  EXPECT_EQ(store.Value("Software\\DrelmFTP", "BadHexEscape"), StringValue("\\x4"));
  EXPECT_EQ(store.Value("Software\\DrelmFTP", "UnknownEscape"), StringValue("\\q"));
  // "orphan" comes before any key, and the others are rejected lines, so none of them is under the
  // key.
  for (const char* damaged : {"orphan", "no equals sign", "ShortDword", "LongDword", "NotHexDword", "OddHex",
                              "BadHexSeparator", "HexType", "HexTypeTooBig", "HexNoClose", "NoType"})
    EXPECT_FALSE(store.Value("Software\\DrelmFTP", damaged)) << damaged;
  // Only four names remain. Good1 appears once: the later "good1" line replaced its value but kept
  // the first spelling.
  EXPECT_EQ(store.ValueNames("Software\\DrelmFTP"),
            (std::vector<std::string>{"BadEscape", "BadHexEscape", "Good1", "UnknownEscape"}));
}

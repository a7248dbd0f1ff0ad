// How each variable kind reads what the store holds, and how it stores its value.
#include <gtest/gtest.h>

#include <optional>

#include "settings/reg_errors.h"
#include "tests/settings/settings_fixture.h"

using namespace drelm::settings;
using namespace drelm::settings::test;
using drelm::platform::DwordValue;
using drelm::platform::StringValue;
using drelm::platform::TRegValue;

namespace {

// Builds a stored value from any type number and byte string, so cases can store odd lengths or a
// type other than the variable's.
TRegValue Raw(std::uint32_t type, std::string bytes) { return TRegValue{type, std::move(bytes)}; }

}  // namespace

// Four or fewer bytes are read little-endian with zero fill, whatever the type: "\x05\x01" gives
// 0x105, and "12" stored with its terminating zero (31 32 00) gives 0x3231; five bytes, as "1234"
// plus its zero, give the default 120.
TEST(RegStorageRules, IntegerReading) {
  struct {
    const char* Name;
    std::optional<TRegValue> Stored;
    std::int32_t Expected;
  } const cases[] = {
      {"missing gives the default", std::nullopt, 120},
      {"four bytes", DwordValue(30), 30},
      {"negative", DwordValue(0xFFFFFFFF), -1},
      {"most negative", DwordValue(0x80000000), INT32_MIN},
      {"more than four bytes gives the default", Raw(4, std::string("\x01\0\0\0\0", 5)), 120},
      {"shorter value is zero-filled", Raw(4, "\x05\x01"), 0x105},
      {"no bytes is zero", Raw(4, ""), 0},
      {"type is not checked", StringValue("12"), 0x3231},
      {"long string gives the default", StringValue("1234"), 120},
  };
  for (const auto& c : cases) {
    TStoreFolder folder;
    if (c.Stored) StoreRaw(folder.File(), "Value", *c.Stored);
    auto source = MakeSource(folder.File());
    TRegIntVariable variable("ConTimeoutVar", 120);
    variable.RegKey = "Value";
    variable.SetRegSource(source.get());
    // 7777 is in no case, so each expected value can only come from ReadAll.
    variable.SetValue(7777);  // reading must replace it either way
    source->ReadAll();
    EXPECT_EQ(variable.Value(), c.Expected) << c.Name;
  }
}

// Only the lowest byte decides: 256 is false, 0x01000001 and a one-byte 9 are true, and more than
// four bytes gives the default.
TEST(RegStorageRules, BooleanReading) {
  struct {
    const char* Name;
    std::optional<TRegValue> Stored;
    bool Default;
    bool Expected;
  } const cases[] = {
      {"missing gives the default (true)", std::nullopt, true, true},
      {"missing gives the default (false)", std::nullopt, false, false},
      {"0 is false", DwordValue(0), true, false},
      {"1 is true", DwordValue(1), false, true},
      {"2 is true", DwordValue(2), false, true},
      {"256: only the lowest byte counts", DwordValue(256), true, false},
      {"0x01000001 is true", DwordValue(0x01000001), false, true},
      {"more than four bytes gives the default", Raw(4, std::string("\x01\0\0\0\0", 5)), false, false},
      {"one byte", Raw(3, "\x09"), false, true},
  };
  for (const auto& c : cases) {
    TStoreFolder folder;
    if (c.Stored) StoreRaw(folder.File(), "Flag", *c.Stored);
    auto source = MakeSource(folder.File());
    TRegBoolVariable variable("FlagVar", c.Default);
    variable.RegKey = "Flag";
    variable.SetRegSource(source.get());
    // Starting from the opposite of the expected value shows that ReadAll set it.
    variable.SetValue(!c.Expected);
    source->ReadAll();
    EXPECT_EQ(variable.Value(), c.Expected) << c.Name;
  }
}

// Bytes are kept as they are, zero and 8-bit bytes included; only one final zero is dropped, so
// "abc" stays whole and the dword 0x41 (41 00 00 00) becomes "A\0\0".
TEST(RegStorageRules, StringReading) {
  struct {
    const char* Name;
    std::optional<TRegValue> Stored;
    std::string Expected;
  } const cases[] = {
      {"missing gives the default", std::nullopt, "LIST"},
      {"stored empty stays empty", StringValue(""), ""},
      {"plain text", StringValue("NLST"), "NLST"},
      {"zero byte inside is kept", StringValue(std::string("a\0b", 3)), std::string("a\0b", 3)},
      {"line breaks and 8-bit bytes", StringValue("x\r\ny\xff"), "x\r\ny\xff"},
      {"no bytes at all is empty", Raw(1, ""), ""},
      {"without terminating zero all bytes count", Raw(1, "abc"), "abc"},
      {"a dword read as text", DwordValue(0x41), std::string("A\0\0", 3)},
  };
  for (const auto& c : cases) {
    TStoreFolder folder;
    if (c.Stored) StoreRaw(folder.File(), "Text", *c.Stored);
    auto source = MakeSource(folder.File());
    TRegStrVariable variable("TextVar", "LIST");
    variable.RegKey = "Text";
    variable.SetRegSource(source.get());
    source->ReadAll();
    EXPECT_EQ(variable.Value(), c.Expected) << c.Name;
  }
}

// Strings are stored with one zero byte added, so "" becomes one zero byte and the 9-byte text
// ten; integers and booleans become four little-endian bytes, -2 as FE FF FF FF and true as 01 00
// 00 00.
TEST(RegStorageRules, WritingStoresTheRegistryForms) {
  TStoreFolder folder;
  auto source = MakeSource(folder.File());
  TRegStrVariable empty("EmptyVar", "default");
  TRegStrVariable text("TextVar");
  TRegIntVariable number("NumberVar");
  TRegBoolVariable yes("YesVar");
  TRegBoolVariable no("NoVar", true);
  empty.RegKey = "Empty";
  text.RegKey = "Text";
  number.RegKey = "Number";
  yes.RegKey = "Yes";
  no.RegKey = "No";
  for (TCustomRegVariable* v : std::initializer_list<TCustomRegVariable*>{&empty, &text, &number, &yes, &no})
    v->SetRegSource(source.get());
  empty.SetValue("");
  text.SetValue(std::string("C:\\dir\\\0x", 9));
  number.SetValue(-2);
  yes.SetValue(true);
  no.SetValue(false);
  source->WriteAll();
  EXPECT_EQ(StoredRaw(folder.File(), "Empty"), Raw(1, std::string(1, '\0')));
  EXPECT_EQ(StoredRaw(folder.File(), "Text"), Raw(1, std::string("C:\\dir\\\0x\0", 10)));
  EXPECT_EQ(StoredRaw(folder.File(), "Number"), Raw(4, "\xfe\xff\xff\xff"));
  EXPECT_EQ(StoredRaw(folder.File(), "Yes"), Raw(4, std::string("\x01\0\0\0", 4)));
  EXPECT_EQ(StoredRaw(folder.File(), "No"), Raw(4, std::string(4, '\0')));

  // A fresh set of variables reads the same values back.
  auto again = MakeSource(folder.File());
  TRegStrVariable empty2("EmptyVar", "default");
  TRegStrVariable text2("TextVar");
  TRegIntVariable number2("NumberVar");
  TRegBoolVariable no2("NoVar", true);
  empty2.RegKey = "Empty";
  text2.RegKey = "Text";
  number2.RegKey = "Number";
  no2.RegKey = "No";
  for (TCustomRegVariable* v : std::initializer_list<TCustomRegVariable*>{&empty2, &text2, &number2, &no2})
    v->SetRegSource(again.get());
  again->ReadAll();
  EXPECT_EQ(empty2.Value(), "");
  EXPECT_EQ(text2.Value(), text.Value());
  EXPECT_EQ(number2.Value(), -2);
  EXPECT_FALSE(no2.Value());
}

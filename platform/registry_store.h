#pragma once
// The settings store that stands in for the Windows registry: keys named by
// backslash paths ("Software\DrelmFTP", "Software\DrelmFTP\Columns"), each
// holding named values of a numeric type (1 string, 4 dword, anything else
// kept as it is) and raw bytes. Key paths and value names are compared without
// regard to ASCII letter case, as the registry compares them, and keep the
// case they were first written with.
//
// This file holds the store in memory and its text form; registry_file.h
// reads and writes the file, registry.h offers the key operations the
// settings use. Not thread-safe: one owner at a time.
//
// Text form, one item per line ("\n"; a "\r" before it is ignored):
//   ; comment
//   [Software\DrelmFTP]          a key; the values below belong to it
//   Name=sz:text                 type 1, the text followed by one zero byte
//   Name=dword:00000078          type 4, four bytes little-endian (hex, high byte first)
//   Name=hex(N):01,02,ff         type N (decimal), any bytes; "hex:" is type 3
// Names, key paths and texts are bytes with these escapes: "\\" backslash,
// "\n" "\r" "\t" "\0" and "\xHH" for the other control bytes; a name also
// escapes "=", "[" and ";" as "\xHH". Bytes from 0x80 up stay as they are.
// A line that does not read as one of these is skipped, as is a value before
// the first key.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::platform {

enum TRegValueType : std::uint32_t {
  rtNone = 0,
  rtString = 1,  // REG_SZ
  rtBinary = 3,  // REG_BINARY
  rtDword = 4,   // REG_DWORD
};

struct TRegValue {
  std::uint32_t Type = rtNone;
  std::string Data;  // the stored bytes (a string includes its terminating zero)

  bool operator==(const TRegValue&) const = default;
};

// A string value as the registry stores it: the bytes and one zero byte.
TRegValue StringValue(std::string_view text);
// A dword value: four bytes, little-endian.
TRegValue DwordValue(std::uint32_t value);

// Ordering of names without regard to ASCII letter case.
struct TCaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class TRegistryStore {
 public:
  // Leading and trailing backslashes of a key path are ignored.
  bool HasKey(std::string_view key) const;
  void CreateKey(std::string_view key);
  // Removes the key and its values (not its subkeys); false when it is absent.
  bool DeleteKey(std::string_view key);
  std::optional<TRegValue> Value(std::string_view key, std::string_view name) const;
  // Creates the key when it is missing.
  void SetValue(std::string_view key, std::string_view name, TRegValue value);
  bool DeleteValue(std::string_view key, std::string_view name);
  std::vector<std::string> KeyNames() const;
  std::vector<std::string> ValueNames(std::string_view key) const;

  bool operator==(const TRegistryStore&) const;

 private:
  struct TNamedValue {
    std::string Name;  // as first written
    TRegValue Value;
  };
  struct TKey {
    std::string Name;
    std::map<std::string, TNamedValue, TCaseInsensitiveLess> Values;
  };
  std::map<std::string, TKey, TCaseInsensitiveLess> keys_;
};

// The text form of the store.
std::string SerializeStore(const TRegistryStore& store);
// Reads the text form; damaged lines are skipped, never an error.
TRegistryStore ParseStore(std::string_view text);

}  // namespace drelm::platform

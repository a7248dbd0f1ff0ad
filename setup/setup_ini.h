#pragma once
// The setup description "SETUP.INI", read with the usual INI rules: sections
// and keys compared without regard to ASCII letter case, blanks around keys
// and values dropped, a value in matching double quotes taken without them,
// lines starting with ";" or "#" ignored, the first of two equal keys wins.
// A missing key reads as an empty text or as the default number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::setup {

// Larger setup descriptions are refused whole.
inline constexpr std::size_t kMaxIniBytes = std::size_t{1} << 20;

class TIniFile {
 public:
  static TIniFile Parse(std::string_view text);

  std::string ReadString(std::string_view section, std::string_view key) const;
  // The leading decimal number of the value (an optional sign, then digits),
  // clamped into [low, high]; `fallback` when the key is missing or its value
  // does not start with a number. The bounds lie within ±2^62.
  std::int64_t ReadInteger(std::string_view section, std::string_view key, std::int64_t fallback,
                           std::int64_t low, std::int64_t high) const;

 private:
  struct TEntry {
    std::string Section;
    std::string Key;
    std::string Value;
  };
  const TEntry* Find(std::string_view section, std::string_view key) const;

  std::vector<TEntry> entries_;
};

}  // namespace drelm::setup

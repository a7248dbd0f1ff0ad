#include "platform/registry_store.h"

#include <algorithm>

namespace drelm::platform {

namespace {

// Only A to Z are folded; bytes from 0x80 up compare as themselves.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string KeyPath(std::string_view key) {
  const std::size_t first = key.find_first_not_of('\\');
  if (first == std::string_view::npos) return {};
  const std::size_t last = key.find_last_not_of('\\');
  return std::string(key.substr(first, last - first + 1));
}

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// In names, '=', '[' and ';' are also escaped, because a value line splits at its first '=' and
// lines that start with '[' or ';' are read as headers or comments.
bool WrittenAsItself(char c, bool isName) {
  const auto byte = static_cast<unsigned char>(c);
  return c != '\\' && byte >= 0x20 && byte != 0x7f && !(isName && (c == '=' || c == '[' || c == ';'));
}

// A backslash that could not be read as the start of an escape is written as
// it is, so that key paths stay readable ("Software\DrelmFTP").
bool NeedsEscapedBackslash(std::string_view bytes, std::size_t at, bool isName) {
  if (at + 1 >= bytes.size()) return true;  // a backslash at the end
  const char next = bytes[at + 1];
  // The backslash is doubled only when Unescape would otherwise read it as the start of an escape.
  // A backslash followed by 'n' is written as two backslashes and 'n', while Software\DrelmFTP
  // stays as it is. Two backslashes in a row come out as three: the first doubled, the second
  // alone.
  return !WrittenAsItself(next, isName) || next == 'n' || next == 'r' || next == 't' || next == '0' ||
         next == 'x';
}

std::string Escape(std::string_view bytes, bool isName) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += NeedsEscapedBackslash(bytes, i, isName) ? "\\\\" : "\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (!WrittenAsItself(c, isName)) {
          out += "\\x";
          AppendHexByte(out, byte);
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Escapes as Escape writes them; a backslash that starts none stays as it is.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[i + 1]) {
      case '\\':
        out += '\\';
        ++i;
        break;
      case 'n':
        out += '\n';
        ++i;
        break;
      case 'r':
        out += '\r';
        ++i;
        break;
      case 't':
        out += '\t';
        ++i;
        break;
      case '0':
        out += '\0';
        ++i;
        break;
      case 'x': {
        // A \x without two valid hex digits after it keeps the backslash alone, and the 'x' is
        // copied as an ordinary byte on the next pass.
        const int high = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
        const int low = i + 3 < text.size() ? HexDigitValue(text[i + 3]) : -1;
        if (high < 0 || low < 0) {
          out += text[i];
        } else {
          out += static_cast<char>(high * 16 + low);
          i += 3;
        }
        break;
      }
      default:
        // Copies the backslash and leaves the next byte for the next pass, which undoes the single
        // backslashes Escape leaves in key paths.
        out += text[i];
    }
  }
  return out;
}

std::optional<std::string> ParseHexBytes(std::string_view text) {
  std::string out;
  if (text.empty()) return out;
  // "hh" separated by single commas: the length follows from the line itself.
  if ((text.size() + 1) % 3 != 0) return std::nullopt;
  out.reserve((text.size() + 1) / 3);
  for (std::size_t i = 0; i < text.size(); i += 3) {
    const int high = HexDigitValue(text[i]);
    const int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    if (i + 2 < text.size() && text[i + 2] != ',') return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

std::optional<std::uint32_t> ParseDecimalType(std::string_view text) {
  // At most ten digits keeps the 64-bit sum from overflowing; anything above 4294967295 is
  // rejected below.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<TRegValue> ParseData(std::string_view text) {
  constexpr std::string_view kSz = "sz:", kDword = "dword:", kHex = "hex:", kHexTyped = "hex(";
  if (text.starts_with(kSz)) {
    return StringValue(Unescape(text.substr(kSz.size())));
  }
  if (text.starts_with(kDword)) {
    const std::string_view digits = text.substr(kDword.size());
    // Exactly eight hex digits, most significant first: "00000078" gives 120.
    if (digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
      const int d = HexDigitValue(c);
      if (d < 0) return std::nullopt;
      value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return DwordValue(value);
  }
  if (text.starts_with(kHex)) {
    std::optional<std::string> bytes = ParseHexBytes(text.substr(kHex.size()));
    if (!bytes) return std::nullopt;
    return TRegValue{rtBinary, std::move(*bytes)};
  }
  if (text.starts_with(kHexTyped)) {
    const std::size_t close = text.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> type =
        ParseDecimalType(text.substr(kHexTyped.size(), close - kHexTyped.size()));
    std::optional<std::string> bytes = ParseHexBytes(text.substr(close + 2));
    if (!type || !bytes) return std::nullopt;
    return TRegValue{*type, std::move(*bytes)};
  }
  return std::nullopt;
}

std::string DataText(const TRegValue& value) {
  // A string is written as "sz:" only when its data ends in a zero byte. That byte is dropped here
  // and added back by StringValue on read. Type-1 data without the terminator falls through to
  // "hex(1):" so its bytes are kept exactly.
  if (value.Type == rtString && !value.Data.empty() && value.Data.back() == '\0')
    return "sz:" + Escape(std::string_view(value.Data).substr(0, value.Data.size() - 1), false);
  // The data is little-endian, so bytes are written from index 3 down: DwordValue(120) stores 78
  // 00 00 00 and is written as dword:00000078.
  if (value.Type == rtDword && value.Data.size() == 4) {
    std::string out = "dword:";
    for (int i = 3; i >= 0; --i)
      AppendHexByte(out, static_cast<unsigned char>(value.Data[static_cast<std::size_t>(i)]));
    return out;
  }
  // Only type 3 uses the short "hex:" prefix; every other type, including a dword that is not four
  // bytes long, keeps its number, as in "hex(4):".
  std::string out = value.Type == rtBinary ? "hex:" : "hex(" + std::to_string(value.Type) + "):";
  for (std::size_t i = 0; i < value.Data.size(); ++i) {
    if (i > 0) out += ',';
    AppendHexByte(out, static_cast<unsigned char>(value.Data[i]));
  }
  return out;
}

}  // namespace

TRegValue StringValue(std::string_view text) {
  TRegValue value{rtString, std::string(text)};
  value.Data += '\0';
  return value;
}

TRegValue DwordValue(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i) & 0xFF);
  return TRegValue{rtDword, std::move(bytes)};
}

bool TCaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
  });
}

bool TRegistryStore::HasKey(std::string_view key) const { return keys_.contains(KeyPath(key)); }

void TRegistryStore::CreateKey(std::string_view key) {
  const std::string path = KeyPath(key);
  // An existing key is left alone, so CreateKey("SOFTWARE") after "Software" keeps the spelling
  // "Software".
  if (!keys_.contains(path)) keys_.emplace(path, TKey{path, {}});
}

bool TRegistryStore::DeleteKey(std::string_view key) { return keys_.erase(KeyPath(key)) > 0; }

std::optional<TRegValue> TRegistryStore::Value(std::string_view key, std::string_view name) const {
  const auto k = keys_.find(KeyPath(key));
  if (k == keys_.end()) return std::nullopt;
  const auto v = k->second.Values.find(std::string(name));
  if (v == k->second.Values.end()) return std::nullopt;
  return v->second.Value;
}

void TRegistryStore::SetValue(std::string_view key, std::string_view name, TRegValue value) {
  CreateKey(key);
  // This find cannot fail, because CreateKey has just made sure the key exists.
  auto& values = keys_.find(KeyPath(key))->second.Values;
  const std::string valueName(name);
  const auto v = values.find(valueName);
  if (v == values.end()) {
    values.emplace(valueName, TNamedValue{valueName, std::move(value)});
  } else {
    // Only the value is replaced; the stored name keeps the case it was first written with.
    v->second.Value = std::move(value);
  }
}

bool TRegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  const auto k = keys_.find(KeyPath(key));
  return k != keys_.end() && k->second.Values.erase(std::string(name)) > 0;
}

std::vector<std::string> TRegistryStore::KeyNames() const {
  std::vector<std::string> names;
  for (const auto& [path, key] : keys_) names.push_back(key.Name);
  return names;
}

std::vector<std::string> TRegistryStore::ValueNames(std::string_view key) const {
  std::vector<std::string> names;
  const auto k = keys_.find(KeyPath(key));
  if (k != keys_.end())
    for (const auto& [lookup, value] : k->second.Values) names.push_back(value.Name);
  return names;
}

bool TRegistryStore::operator==(const TRegistryStore& other) const {
  // Stores are equal only when their texts match, which includes the case of names as first
  // written.
  return SerializeStore(*this) == SerializeStore(other);
}

std::string SerializeStore(const TRegistryStore& store) {
  std::string out = "; DrelmFTP settings\n";
  for (const std::string& key : store.KeyNames()) {
    // Appended piece by piece: a literal plus a temporary string here made
    // g++ 12 report a false overlap (-Wrestrict) in optimised builds.
    out += '[';
    out += Escape(key, false);
    out += "]\n";
    for (const std::string& name : store.ValueNames(key)) {
      out += Escape(name, true);
      out += '=';
      out += DataText(*store.Value(key, name));
      out += '\n';
    }
  }
  return out;
}

TRegistryStore ParseStore(std::string_view text) {
  TRegistryStore store;
  std::optional<std::string> key;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // "[]" is accepted and names the empty key path.
      if (line.size() < 2 || line.back() != ']') continue;
      key = Unescape(line.substr(1, line.size() - 2));
      store.CreateKey(*key);
      continue;
    }
    if (!key) continue;
    // Splitting at the first '=' is sound because Escape writes '=' inside names as an escape,
    // while '=' in the data part stays as it is.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::optional<TRegValue> value = ParseData(line.substr(equals + 1));
    // A line whose data does not parse is skipped and leaves an earlier value of that name in
    // place.
    if (value) store.SetValue(*key, Unescape(line.substr(0, equals)), std::move(*value));
  }
  return store;
}

}  // namespace drelm::platform

/*
 * Reads the language file into TResLoader's fields and the program's text tables. Each ReadSection
 * opens and reads the whole file again and overwrites the shared Section, which the caller then
 * reads. LoadStrings sets Version, which VersionSuffices checks before Strings, forms and menus
 * are used. A file that cannot be opened or read, or lacks the asked-for section, raises
 * ELanguageFileError.
 */
#include "language/res_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "language/language_file.h"
#include "language/message_table.h"

namespace drelm::language {

namespace {

std::string ReadContent(const std::string& filename) {
  const int fd = open(filename.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ELanguageFileError("Cannot open language file " + filename);
  std::string content;
  char buffer[65536];
  // Content past kMaxLanguageFileBytes is never read, so a longer file is cut at that size without
  // an error.
  while (content.size() < kMaxLanguageFileBytes) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, kMaxLanguageFileBytes - content.size()));
    // A read broken by a signal is retried instead of failing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      throw ELanguageFileError("Cannot read language file " + filename);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return content;
}

// A version number: leading blanks, an optional sign, then digits only, within
// the range of a 32-bit integer. Nothing for any other text.
std::optional<std::int32_t> VersionNumber(std::string_view text) {
  // Only spaces are skipped; a tab before the digits, or any blank after them, makes the text no
  // number.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // One above INT32_MAX passes here so "-2147483648" can become INT32_MIN below; "2147483648"
    // passes here but fails the range check.
    if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Only these three kinds carry item lists; other kinds get no item text.
std::optional<TTextProperty> ItemProperty(TComponentKind kind) {
  switch (kind) {
    case TComponentKind::ListView:
      return TTextProperty::Column;
    case TComponentKind::PageControl:
      return TTextProperty::Tab;
    case TComponentKind::ComboBox:
      return TTextProperty::Item;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool TResLoader::FileExists() const {
  std::error_code error;
  // The error_code overload makes a failing check give false instead of throwing.
  return !Filename.empty() && std::filesystem::is_regular_file(Filename, error);
}

void TResLoader::ReadSection(const std::string& name) {
  // Cleared first, so Section is empty when reading or the section lookup throws.
  Section.clear();
  std::optional<std::vector<std::string>> lines = ReadLanguageSection(ReadContent(Filename), name);
  if (!lines) throw ELanguageFileError(kSectionNotFoundText);
  Section = std::move(*lines);
}

void TResLoader::LoadStrings() {
  // Reset before the file check, so a missing file or a non-numeric version leaves
  // kNoLanguageVersion.
  Version = kNoLanguageVersion;
  if (!FileExists()) return;
  ReadSection("VerInfo");
  // A version that is not a number stops the assignments here.
  if (const std::optional<std::int32_t> version = VersionNumber(SectionValue(Section, "Version"))) {
    Version = *version;
    Language = SectionValue(Section, "Language");
    AuthorName = SectionValue(Section, "AuthorName");
    AuthorMail = SectionValue(Section, "AuthorMail");
  }
  if (!VersionSuffices()) return;
  ReadSection("Strings");
  // The whole table is replaced by the section's lines, however many there are; Message falls back
  // to the built-in texts past its end.
  StrRes = Section;
}

void TResLoader::LoadArray(std::vector<std::string>& texts, int highest, const std::string& name) {
  if (!FileExists()) return;
  ReadSection(name);
  // The cast makes a negative `highest` copy nothing. Section lines beyond `highest` are ignored;
  // texts beyond the section keep their old values.
  for (std::size_t i = 0; i < Section.size() && static_cast<std::int64_t>(i) <= highest; ++i) {
    if (i >= texts.size()) texts.resize(i + 1);
    texts[i] = Section[i];
  }
}

void TResLoader::LoadArray(platform::TReplaceableTexts& texts, int highest, const std::string& name) {
  // Works on a copy, so if ReadSection throws, `texts` is never replaced.
  std::vector<std::string> values = texts.All();
  LoadArray(values, highest, name);
  texts.Replace(std::move(values));
}

void TResLoader::TranslateForm(TTranslationTarget& window, const std::string& name) {
  if (!FileExists() || !VersionSuffices()) return;
  ReadSection(name);
  for (const TTranslatableComponent& component : window.Components()) {
    if (component.Name.empty()) continue;
    const std::string value = SectionValue(Section, component.Name);
    // An empty or missing value keeps the component's current text.
    if (value.empty()) continue;
    if (component.Kind == TComponentKind::Caption) {
      window.SetText(component.Name, TTextProperty::Caption, 0, value);
    } else if (const std::optional<TTextProperty> property = ItemProperty(component.Kind)) {
      // Example: value "Name@Size@Date" with ItemCount 4 sets items 0 to 2; field 4 is empty and
      // item 3 keeps its text.
      for (int i = 0; i < component.ItemCount; ++i) {
        const std::string field = ValueField(value, '@', i + 1);
        if (!field.empty()) window.SetText(component.Name, *property, i, field);
      }
    }
  }
}

void TResLoader::TranslateMenu(TTranslationTarget& menu, const std::string& name) {
  if (!FileExists() || !VersionSuffices()) return;
  ReadSection(name);
  for (const TTranslatableComponent& item : menu.Components()) {
    if (item.Name.empty()) continue;
    const std::string value = SectionValue(Section, item.Name);
    if (!value.empty()) menu.SetText(item.Name, TTextProperty::Caption, 0, value);
  }
}

// Loaded texts come first; an index past both tables gives an empty string.
std::string TResLoader::Message(std::size_t index) const {
  if (index < StrRes.size()) return StrRes[index];
  const std::vector<std::string>& defaults = DefaultMessages();
  return index < defaults.size() ? defaults[index] : std::string();
}

}  // namespace drelm::language

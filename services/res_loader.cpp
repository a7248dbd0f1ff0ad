/*
 * Loads translated texts from a sectioned language file into the loader's fields, the program's
 * text lists and the elements of windows and menus. Each load first checks that Filename names a
 * regular file. ReadSection then reads the whole file again, up to kMaxLanguageFileBytes, and
 * keeps the named section's lines in Section, throwing ELanguageFileError when the section is
 * absent. LoadStrings sets Version from the VerInfo section, and VersionSuffices() gates the
 * Strings section, TranslateForm and TranslateMenu. Message falls back on DefaultMessages for
 * indexes that the loaded StrRes does not reach.
 */
#include "services/res_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "engine/display_texts.h"
#include "engine/ftp_strings.h"
#include "engine/text_tools.h"
#include "services/dialog_captions.h"
#include "services/language_file.h"
#include "services/message_table.h"
#include "transport/socket_texts.h"

namespace drelm::services {

namespace {

std::string ReadContent(const std::string& filename) {
  const int fd = open(filename.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ELanguageFileError("Cannot open language file " + filename);
  std::string content;
  char buffer[65536];
  // Each read asks for no more than what is left below the cap, so a longer file is cut at
  // kMaxLanguageFileBytes rather than refused.
  while (content.size() < kMaxLanguageFileBytes) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, kMaxLanguageFileBytes - content.size()));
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

std::int32_t ToInt32(const std::string& text) {
  const std::int64_t value = engine::StrToInt(text);
  // StrToInt gives 64 bits; a value outside the 32-bit range, such as '3000000000', is refused
  // with EConvertError.
  if (value < INT32_MIN || value > INT32_MAX)
    throw engine::EConvertError("'" + text + "' is not a valid integer value");
  return static_cast<std::int32_t>(value);
}

// Maps the kinds whose text is a list (columns, tabs, items) to the property SetText receives;
// every other kind gets no list translation.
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
  return !Filename.empty() && std::filesystem::is_regular_file(Filename, error);
}

void TResLoader::ReadSection(const std::string& name) {
  // Cleared first, so a failed read or a missing section leaves Section empty rather than holding
  // the previous section.
  Section.clear();
  std::optional<std::vector<std::string>> lines = ReadLanguageSection(ReadContent(Filename), name);
  if (!lines) throw ELanguageFileError(kSectionNotFoundText);
  Section = std::move(*lines);
}

void TResLoader::LoadStrings() {
  // Reset before the file check, so a missing file leaves Version at kNoLanguageVersion.
  Version = kNoLanguageVersion;
  if (!FileExists()) return;
  ReadSection("VerInfo");
  try {
    Version = ToInt32(SectionValue(Section, "Version"));
    Language = SectionValue(Section, "Language");
    AuthorName = SectionValue(Section, "AuthorName");
    AuthorMail = SectionValue(Section, "AuthorMail");
  } catch (const engine::EConvertError&) {
    // A version that is not a number stops the assignments here.
  }
  // StrRes is replaced only when the version suffices; otherwise it keeps its earlier contents.
  if (!VersionSuffices()) return;
  ReadSection("Strings");
  StrRes = Section;
}

void TResLoader::LoadArray(std::vector<std::string>& texts, int highest, const std::string& name) {
  if (!FileExists()) return;
  ReadSection(name);
  // At most highest + 1 lines are copied by position; the list grows when the section is longer
  // than it, and entries past the section's end keep their text. With highest 4 and a 7-line
  // section, indexes 0 to 4 are replaced.
  for (std::size_t i = 0; i < Section.size() && static_cast<std::int64_t>(i) <= highest; ++i) {
    if (i >= texts.size()) texts.resize(i + 1);
    texts[i] = Section[i];
  }
}

// Works on a copy of all texts and replaces them in one step, so the vector overload serves
// replaceable lists too.
void TResLoader::LoadArray(platform::TReplaceableTexts& texts, int highest, const std::string& name) {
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
    if (value.empty()) continue;
    if (component.Kind == TComponentKind::Caption) {
      window.SetText(component.Name, TTextProperty::Caption, 0, value);
    } else if (const std::optional<TTextProperty> property = ItemProperty(component.Kind)) {
      for (int i = 0; i < component.ItemCount; ++i) {
        // Field i + 1 of the '@'-separated value goes to item i; an empty field leaves that item's
        // text as it was.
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

std::string TResLoader::Message(std::size_t index) const {
  if (index < StrRes.size()) return StrRes[index];
  const std::vector<std::string>& defaults = DefaultMessages();
  return index < defaults.size() ? defaults[index] : std::string();
}

// Each list is loaded up to its own highest index. The socket texts are loaded into a local vector
// and then stored back through SetSocketTexts.
void LoadTextLists(TResLoader& loader) {
  loader.LoadArray(engine::DisplayTexts(), static_cast<int>(engine::kDisplayTextCount) - 1, "DrelmDisplay");
  loader.LoadArray(engine::FTPStrings(), static_cast<int>(engine::fsConnectionClosed), "FTPStrings");
  std::vector<std::string> sockets = transport::SocketTexts();
  loader.LoadArray(sockets, static_cast<int>(transport::kSocketTextCount) - 1, "Sockets");
  transport::SetSocketTexts(std::move(sockets));
  loader.LoadArray(DialogCaptions(), static_cast<int>(kDialogCaptionCount) - 1, "DialogCaptions");
}

}  // namespace drelm::services

#pragma once
// TResLoader: replaces the program's texts from the language file. It reads
// the file's version data ("VerInfo"), the message table ("Strings"), lists
// of texts (LoadArray) and the captions of windows and menus by component
// name. Without the file every text keeps its built-in form; a file older
// than RequiredVersion replaces only the lists. Main thread only.
//
// Every operation reads the file afresh. No more than kMaxLanguageFileBytes
// are read; the rest of a larger file is ignored.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "language/translation_target.h"
#include "platform/replaceable_texts.h"

namespace drelm::language {

inline constexpr std::size_t kMaxLanguageFileBytes = std::size_t{4} * 1024 * 1024;
// Version and RequiredVersion before anything was read.
inline constexpr std::int32_t kNoLanguageVersion = 999999;
// The version the client requires of a language file, and its own.
inline constexpr std::int32_t kRequiredLanguageVersion = 13147;
inline constexpr std::int32_t kProgramVersion = 13207;

inline constexpr const char* kSectionNotFoundText = "section not found";

class ELanguageFileError : public std::runtime_error {
 public:
  explicit ELanguageFileError(const std::string& message) : std::runtime_error(message) {}
};

class TResLoader {
 public:
  // The message table; the main window's loader holds DefaultMessages().
  std::vector<std::string> StrRes;
  std::string Filename;  // full path of the language file

  std::string Language = "None";
  std::string AuthorName;
  std::string AuthorMail;
  std::int32_t Version = kNoLanguageVersion;
  std::int32_t RequiredVersion = kNoLanguageVersion;
  std::vector<std::string> Section;  // the lines of the section read last

  bool FileExists() const;

  // Reads the section into Section. Throws ELanguageFileError "section not
  // found" when it is missing (or its start tag is the last line).
  void ReadSection(const std::string& name);

  // Version data, then the message table when the version suffices. Without
  // a file nothing changes (Version is reset to kNoLanguageVersion). A missing
  // "VerInfo" or "Strings" section throws "section not found".
  void LoadStrings();

  // Texts 0 to `highest` from the section's lines in order; texts beyond the
  // last line keep their values. Any version will do. Without a file, nothing.
  void LoadArray(std::vector<std::string>& texts, int highest, const std::string& name);
  void LoadArray(platform::TReplaceableTexts& texts, int highest, const std::string& name);

  // The captions of a window's components from its section (when the file
  // exists and its version suffices); components without a value keep theirs.
  void TranslateForm(TTranslationTarget& window, const std::string& name);
  // The captions of a menu's named items likewise.
  void TranslateMenu(TTranslationTarget& menu, const std::string& name);

  // Message `index` of the table. An index the table lacks (a short "Strings"
  // section) gives the built-in text, and one beyond the built-in table an
  // empty text.
  std::string Message(std::size_t index) const;

 private:
  bool VersionSuffices() const { return Version >= RequiredVersion; }
};

}  // namespace drelm::language

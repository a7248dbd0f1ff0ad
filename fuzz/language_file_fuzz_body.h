#pragma once
// Properties of the language file reader that hold for any bytes: sections
// are found or not without failing, their lines are never empty, never
// comments and hold no line break except the one "#13#10" turned into one;
// fields of values never hold their separator; and every text read goes
// through the safe formatter without harm. Shared by the libFuzzer target and
// the bounded random-input test.
#include <string>
#include <string_view>
#include <vector>

#include "language/language_file.h"
#include "platform/text_format.h"

namespace drelm::fuzz {

// Returns the name of a broken property, or null.
inline const char* CheckLanguageFile(std::string_view bytes) {
  // Section names: the fixed ones and one taken from the input itself.
  std::vector<std::string> names = {"VerInfo", "Strings", "DrelmDisplay", "Mainform", "Mainform.MainMenu"};
  if (const std::size_t open = bytes.find('<'); open != std::string_view::npos) {
    const std::size_t close = bytes.find('>', open);
    if (close != std::string_view::npos) names.emplace_back(bytes.substr(open + 1, close - open - 1));
  }
  for (const std::string& name : names) {
    const auto lines = language::ReadLanguageSection(bytes, name);
    if (!lines) continue;
    if (lines->size() > bytes.size()) return "more lines than bytes";
    std::size_t looked = 0;
    for (const std::string& line : *lines) {
      if (line.empty()) return "an empty line was kept";
      if (line.front() == ';') return "a comment line was kept";
      const std::size_t lineFeed = line.find('\n');
      if (lineFeed != std::string::npos) {
        if (lineFeed == 0 || line[lineFeed - 1] != '\r') return "a line feed not from #13#10";
        if (line.find('\n', lineFeed + 1) != std::string::npos) return "two line breaks in one line";
      }
      if (++looked <= 64) {  // keyed lookups are linear: a few keep the check linear too
        const std::string value = language::SectionValue(*lines, line.substr(0, line.find('=')));
        for (int n = 1; n <= 4; ++n)
          if (language::ValueField(value, '@', n).find('@') != std::string::npos)
            return "a field holds its separator";
      }
      (void)platform::FormatText(line, {"text", 7, 1234.5});
    }
  }
  return nullptr;
}

}  // namespace drelm::fuzz

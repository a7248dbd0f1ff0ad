#pragma once
// The lists of texts that a language file replaces line by line, each under
// the name of its section. The layers that own such lists (the engine, the
// socket layer, the message boxes) do not know the language file: the program
// registers their lists here at start-up, in the order they are to be read,
// and hands the registry to LoadTextLists. Main thread only.
#include <string>
#include <vector>

#include "language/res_loader.h"
#include "platform/replaceable_texts.h"

namespace drelm::language {

// One list and the section of the language file that replaces it.
struct TTextList {
  std::string Section;
  platform::TReplaceableTexts* Texts = nullptr;
};

class TTextListRegistry {
 public:
  // Adds `texts` under `section`; lists are read in the order they were added.
  // The list must outlive the registry. A section that is already registered
  // throws std::invalid_argument.
  void Register(std::string section, platform::TReplaceableTexts& texts);
  const std::vector<TTextList>& Lists() const { return lists_; }

 private:
  std::vector<TTextList> lists_;
};

// Replaces every registered list from its section, in the order of
// registration, each with as many lines as the list has texts (any language
// file version will do; without a file nothing changes). A missing section
// throws "section not found" and leaves the lists after it as they were.
void LoadTextLists(TResLoader& loader, const TTextListRegistry& lists);

}  // namespace drelm::language

/*
 * Keeps the registered lists in registration order and hands each one to the loader's LoadArray
 * with its own section; Register refuses a duplicate section name.
 */
#include "language/text_lists.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace drelm::language {

void TTextListRegistry::Register(std::string section, platform::TReplaceableTexts& texts) {
  const bool taken = std::any_of(lists_.begin(), lists_.end(),
                                 [&](const TTextList& list) { return list.Section == section; });
  if (taken) throw std::invalid_argument("text list section registered twice: " + section);
  lists_.push_back({std::move(section), &texts});
}

void LoadTextLists(TResLoader& loader, const TTextListRegistry& lists) {
  for (const TTextList& list : lists.Lists()) {
    const int highest = static_cast<int>(list.Texts->Defaults().size()) - 1;
    loader.LoadArray(*list.Texts, highest, list.Section);
  }
}

}  // namespace drelm::language

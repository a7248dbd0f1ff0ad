/*
 * Keeps the four captions in one table, built on first use, indexed by TMessageKind.
 */
#include "language/dialog_captions.h"

namespace drelm::language {

platform::TReplaceableTexts& DialogCaptions() {
  static platform::TReplaceableTexts texts({"Warning", "Error", "Information", "Confirmation"});
  return texts;
}

// The enum value is the index: mkError (1) reads the second text.
std::string DialogCaption(TMessageKind kind) { return DialogCaptions().Text(kind); }

}  // namespace drelm::language

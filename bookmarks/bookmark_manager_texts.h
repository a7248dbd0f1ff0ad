#pragma once
// TBookmarkManagerTexts: the texts of the bookmark manager's window, held as
// named elements (the window, the list's columns, the buttons and the four
// menus with their items, masks and shortcuts) so that the language loader
// can replace them by component name as it does for every other window. The
// window builds its menus from these elements and shows their captions.
// Main thread only.
#include <string>

#include "forms/form.h"

namespace drelm::language {
class TResLoader;
}

namespace drelm::bookmarks {

class TBookmarkManagerTexts : public forms::TForm {
 public:
  TBookmarkManagerTexts();

  const std::string& Caption(const std::string& name) const { return Element(name).Caption; }
};

// Replaces the texts from the language sections of the window and of its
// four menus. A missing section throws (ELanguageFileError) and leaves the
// sections after it unread; the texts it did not reach keep their values.
void TranslateBookmarkManager(language::TResLoader& loader, TBookmarkManagerTexts& texts);

}  // namespace drelm::bookmarks

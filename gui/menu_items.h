#pragma once
// Fills a Qt menu with the menu items a logic form declares under one owner:
// an item captioned "-" is a separator, an item with items of its own a
// sub-menu, any other an action; each carries its element's name, so a
// TFormBinder can tie it to the logic. GUI thread only.
#include <string>

class QMenu;

namespace drelm::forms {
class TForm;
}

namespace drelm::gui {

void AddMenuItems(const forms::TForm& form, QMenu* menu, const std::string& owner);

}  // namespace drelm::gui

#pragma once
// Menus written as tables: each entry becomes a menu item element of a form,
// owned by the menu (or item) named, with its sub-items after it.
#include <string>
#include <vector>

#include "forms/form.h"

namespace drelm::forms {

// A menu item as (name, caption, shortcut, tag, children, toggle); a caption
// of "-" is a separator.
struct TMenuEntry {
  const char* Name;
  const char* Caption;
  const char* ShortCut = "";
  int Tag = 0;
  std::vector<TMenuEntry> Items = {};
  bool Toggle = false;  // shows a check mark while on (a radio item in a group of toggles)
};

void AddMenuItems(TForm& form, const std::vector<TMenuEntry>& items, const std::string& owner);

}  // namespace drelm::forms

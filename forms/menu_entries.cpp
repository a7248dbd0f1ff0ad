/*
 * Turns a table of menu entries into menu item elements of a form, depth first, so each item is
 * added right before its sub-items and exists as their owner.
 */
#include "forms/menu_entries.h"

namespace drelm::forms {

void AddMenuItems(TForm& form, const std::vector<TMenuEntry>& items, const std::string& owner) {
  for (const TMenuEntry& entry : items) {
    TElement item;
    item.Name = entry.Name;
    item.Kind = TElementKind::MenuItem;
    item.Owner = owner;
    item.Caption = entry.Caption;
    item.ShortCut = entry.ShortCut;
    item.Tag = entry.Tag;
    item.Toggle = entry.Toggle;
    form.Add(std::move(item));
    AddMenuItems(form, entry.Items, entry.Name);
  }
}

}  // namespace drelm::forms

/*
 * Recurses depth first through the form's items under one owner, in the order Children returns
 * them, so nested items become nested sub-menus of one QMenu tree.
 */
#include "gui/menu_items.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "forms/form.h"
#include "gui/form_binder.h"

namespace drelm::gui {

void AddMenuItems(const forms::TForm& form, QMenu* menu, const std::string& owner) {
  for (const forms::TElement* item : form.Children(owner)) {
    if (item->Caption == "-") {
      menu->addSeparator()->setObjectName(ToQString(item->Name));
      continue;
    }
    // An item with children becomes only a sub-menu; its own shortcut and toggle are not applied.
    if (form.HasChildren(item->Name)) {
      QMenu* sub = menu->addMenu(ToQString(item->Caption));
      sub->setObjectName(ToQString(item->Name));
      AddMenuItems(form, sub, item->Name);
      continue;
    }
    QAction* action = menu->addAction(ToQString(item->Caption));
    action->setObjectName(ToQString(item->Name));
    if (!item->ShortCut.empty()) action->setShortcut(QKeySequence(ToQString(item->ShortCut)));
    action->setCheckable(item->Toggle);
  }
}

}  // namespace drelm::gui

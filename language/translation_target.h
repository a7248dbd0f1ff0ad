#pragma once
// What a window (or one of its menus) offers the language loader so that its
// texts can be replaced by component name. The window lists its components;
// the loader decides which text of which component changes and hands it back
// through SetText. Windows implement this; the loader never sees a toolkit.
// Main thread only.
#include <string>
#include <vector>

namespace drelm::language {

// How a component takes a text from its language section.
enum class TComponentKind {
  Caption,      // label, radio button, check box, window title, button, group box, menu item
  ListView,     // "@"-separated column titles
  PageControl,  // "@"-separated tab titles
  ComboBox,     // "@"-separated items
  Other,        // edit fields, tool buttons, status bars...: keep their texts
};

// The text being set: the caption itself, or item `index` of a list view
// (column), page control (tab) or combo box (item).
enum class TTextProperty { Caption, Column, Tab, Item };

struct TTranslatableComponent {
  std::string Name;  // the component name; unnamed components are passed over
  TComponentKind Kind = TComponentKind::Other;
  int ItemCount = 0;  // columns, tabs or items
};

class TTranslationTarget {
 public:
  virtual ~TTranslationTarget() = default;
  // The window itself first, then every component it owns, recursively (for a
  // menu: the root item, then all its items).
  virtual std::vector<TTranslatableComponent> Components() const = 0;
  // `index` is 0 for a Caption.
  virtual void SetText(const std::string& componentName, TTextProperty property, int index,
                       const std::string& text) = 0;
};

}  // namespace drelm::language

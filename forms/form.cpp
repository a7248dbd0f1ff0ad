/*
 * Keeps a window's logic model: elements live on the heap in creation order and are indexed by
 * name, so references returned by Add stay valid as more are added. Program setters change an
 * element, report it to the attached view through Changed and, for text, value and check-mark
 * changes, run the matching handler. The User calls change state without reporting to the view but
 * run the same handler maps. ShowModal and CloseModal share the modal result and showing flag with
 * the view's modal loop, and TMenuTarget gives the language loader one menu's items.
 */
#include "forms/form.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace drelm::forms {

namespace {

// These are the kinds whose check-mark change makes SetChecked run OnClick.
bool IsCheckable(TElementKind kind) {
  return kind == TElementKind::CheckBox || kind == TElementKind::RadioButton ||
         kind == TElementKind::MenuItem || kind == TElementKind::ToolButton;
}

language::TComponentKind TranslationKind(TElementKind kind) {
  switch (kind) {
    case TElementKind::Form:
    case TElementKind::Label:
    case TElementKind::Button:
    case TElementKind::CheckBox:
    case TElementKind::RadioButton:
    case TElementKind::GroupBox:
      return language::TComponentKind::Caption;
    case TElementKind::ListView:
      return language::TComponentKind::ListView;
    case TElementKind::PageControl:
      return language::TComponentKind::PageControl;
    case TElementKind::ComboBox:
      return language::TComponentKind::ComboBox;
    // Kinds not listed, such as menu items, edits and tool buttons, become Other.
    default:
      return language::TComponentKind::Other;
  }
}

}  // namespace

// The form element is added first under the form's own name, so it heads Elements and can own
// everything added later; its empty owner passes Add's owner check.
TForm::TForm(const std::string& name, const std::string& caption) : name_(name) {
  TElement form;
  form.Name = name;
  form.Kind = TElementKind::Form;
  form.Caption = caption;
  Add(std::move(form));
}

TForm::~TForm() = default;

TElement& TForm::Add(TElement element) {
  // Each throw happens before anything is stored, so a failed Add leaves the form unchanged.
  if (element.Name.empty()) throw std::invalid_argument("an element needs a name");
  if (byName_.count(element.Name)) throw std::invalid_argument("duplicate element " + element.Name);
  // An element of any kind but Form gets the form as its owner when none is given; a Form-kind
  // element keeps an empty owner.
  if (element.Kind != TElementKind::Form && element.Owner.empty()) element.Owner = name_;
  // The owner must already be present when the element is added, so owners precede what they own
  // in creation order.
  if (!element.Owner.empty() && !byName_.count(element.Owner)) {
    throw std::invalid_argument("unknown owner " + element.Owner + " of " + element.Name);
  }
  // Heap storage keeps the pointer in byName_ and the returned reference valid when elements_
  // grows.
  elements_.push_back(std::make_unique<TElement>(std::move(element)));
  TElement& added = *elements_.back();
  byName_[added.Name] = &added;
  return added;
}

TElement& TForm::Add(const std::string& name, TElementKind kind, const std::string& owner,
                     const std::string& caption) {
  TElement element;
  element.Name = name;
  element.Kind = kind;
  element.Owner = owner;
  element.Caption = caption;
  return Add(std::move(element));
}

bool TForm::Has(const std::string& name) const { return byName_.count(name) != 0; }

const TElement& TForm::Element(const std::string& name) const {
  auto found = byName_.find(name);
  if (found == byName_.end()) throw std::out_of_range("no element " + name + " in " + name_);
  return *found->second;
}

// This reuses Element's lookup and its std::out_of_range; dropping const is allowed because each
// element is a non-const object held by elements_.
TElement& TForm::Mutable(const std::string& name) { return const_cast<TElement&>(Element(name)); }

std::vector<const TElement*> TForm::Elements() const {
  std::vector<const TElement*> all;
  all.reserve(elements_.size());
  for (const auto& element : elements_) all.push_back(element.get());
  return all;
}

std::vector<const TElement*> TForm::Children(const std::string& owner) const {
  std::vector<const TElement*> children;
  // An empty owner yields the Form-kind elements, whose owner is empty.
  for (const auto& element : elements_)
    if (element->Owner == owner) children.push_back(element.get());
  return children;
}

bool TForm::HasChildren(const std::string& owner) const {
  return std::any_of(elements_.begin(), elements_.end(),
                     [&](const auto& element) { return element->Owner == owner; });
}

// Walks up the owner chain until the empty owner of a form; an element does not own itself.
// Example: Open owned by File owned by MainMenu; IsOwnedBy("Open", "MainMenu") checks File, then
// MainMenu, and returns true.
bool TForm::IsOwnedBy(const std::string& name, const std::string& owner) const {
  std::string current = Element(name).Owner;
  while (!current.empty()) {
    if (current == owner) return true;
    current = Element(current).Owner;
  }
  return false;
}

void TForm::Changed(const TElement& element, TElementProperty property) {
  if (view_) view_->ElementChanged(element, property);
}

void TForm::Run(const std::map<std::string, THandler>& handlers, const std::string& name) {
  auto found = handlers.find(name);
  // A missing or empty handler is skipped silently.
  if (found != handlers.end() && found->second) {
    // The copy keeps the callable alive even if the map entry is reassigned or erased during the
    // call.
    THandler handler = found->second;  // the handler may replace itself
    handler();
  }
}

void TForm::SetCaption(const std::string& name, const std::string& caption) {
  TElement& element = Mutable(name);
  element.Caption = caption;
  Changed(element, TElementProperty::Caption);
}

void TForm::SetText(const std::string& name, const std::string& text) {
  TElement& element = Mutable(name);
  // Equal text returns early, so neither the view nor OnChange hears of an assignment that changes
  // nothing.
  if (element.Text == text) return;
  element.Text = text;
  Changed(element, TElementProperty::Text);
  Run(onChange_, name);
}

void TForm::SetItem(const std::string& name, int index, const std::string& text) {
  TElement& element = Mutable(name);
  // Negative indices are ignored; an index past the end grows the list with empty strings, e.g.
  // index 3 on two items gives four items, the third empty.
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= element.Items.size()) element.Items.resize(index + 1);
  element.Items[index] = text;
  Changed(element, TElementProperty::Items);
}

void TForm::SetItems(const std::string& name, std::vector<std::string> items) {
  TElement& element = Mutable(name);
  element.Items = std::move(items);
  Changed(element, TElementProperty::Items);
}

void TForm::SetEnabled(const std::string& name, bool enabled) {
  TElement& element = Mutable(name);
  element.Enabled = enabled;
  Changed(element, TElementProperty::Enabled);
}

void TForm::SetVisible(const std::string& name, bool visible) {
  TElement& element = Mutable(name);
  element.Visible = visible;
  Changed(element, TElementProperty::Visible);
}

void TForm::ApplyChecked(TElement& element, bool checked) {
  element.Checked = checked;
  // Only a radio button becoming checked clears the others of its owner; they are reported to the
  // view but run no handler. Unchecking one leaves its group with none checked.
  if (checked && element.Kind == TElementKind::RadioButton) {
    for (const auto& other : elements_) {
      if (other.get() != &element && other->Kind == TElementKind::RadioButton &&
          other->Owner == element.Owner && other->Checked) {
        other->Checked = false;
        Changed(*other, TElementProperty::Checked);
      }
    }
  }
}

void TForm::SetChecked(const std::string& name, bool checked) {
  TElement& element = Mutable(name);
  // Taken before ApplyChecked so that OnClick runs only on a real change; the view is told either
  // way.
  const bool changed = element.Checked != checked;
  ApplyChecked(element, checked);
  Changed(element, TElementProperty::Checked);
  if (changed && IsCheckable(element.Kind)) Run(onClick_, name);
}

void TForm::SetCheckedQuietly(const std::string& name, bool checked) {
  TElement& element = Mutable(name);
  ApplyChecked(element, checked);
  Changed(element, TElementProperty::Checked);
}

void TForm::SetDown(const std::string& name, bool down) {
  TElement& element = Mutable(name);
  element.Down = down;
  Changed(element, TElementProperty::Down);
}

void TForm::SetValue(const std::string& name, int value) {
  TElement& element = Mutable(name);
  // Clamping needs a real range: with Min 0 and Max 10, 15 becomes 10; with Max equal to Min (both
  // 0 by default) any value is kept.
  if (element.Max > element.Min) value = std::clamp(value, element.Min, element.Max);
  if (element.Value == value) return;
  element.Value = value;
  Changed(element, TElementProperty::Value);
  Run(onChange_, name);
}

void TForm::SetHint(const std::string& name, const std::string& hint) {
  TElement& element = Mutable(name);
  element.Hint = hint;
  Changed(element, TElementProperty::Hint);
}

void TForm::Click(const std::string& name) {
  // The lookup only throws for an unknown name before any handler runs.
  Element(name);
  Run(onClick_, name);
}

void TForm::EnableByTag(int mask, bool value, const std::string& toolBar, const std::string& menu) {
  for (const auto& element : elements_) {
    // The tag must be positive and a subset of mask: mask 6 accepts tags 2, 4 and 6 but not 1 or
    // 3.
    if (element->Tag <= 0 || (element->Tag & ~mask) != 0) continue;
    const bool toolButton = element->Kind == TElementKind::ToolButton && element->Owner == toolBar;
    // Tool buttons must sit directly on toolBar, while menu items may sit at any depth below menu.
    const bool menuItem = element->Kind == TElementKind::MenuItem && IsOwnedBy(element->Name, menu);
    if (!toolButton && !menuItem) continue;
    element->Enabled = value;
    Changed(*element, TElementProperty::Enabled);
  }
}

void TForm::UserClick(const std::string& name) {
  const TElement& element = Element(name);
  // User input respects Enabled, unlike Click.
  if (!element.Enabled) return;
  Run(onClick_, name);
}

void TForm::UserDoubleClick(const std::string& name) {
  const TElement& element = Element(name);
  if (!element.Enabled) return;
  Run(onDoubleClick_, name);
}

// The view already shows the user's text, so only OnChange runs and Changed is not called.
void TForm::UserSetText(const std::string& name, const std::string& text) {
  TElement& element = Mutable(name);
  if (element.Text == text) return;
  element.Text = text;
  Run(onChange_, name);
}

void TForm::UserSetChecked(const std::string& name, bool checked) {
  TElement& element = Mutable(name);
  if (element.Checked == checked) return;
  // Unlike SetChecked, OnClick runs for any kind; radio buttons unchecked by ApplyChecked are
  // still reported to the view.
  ApplyChecked(element, checked);
  Run(onClick_, name);
}

void TForm::UserSetValue(const std::string& name, int value) {
  TElement& element = Mutable(name);
  if (element.Max > element.Min) value = std::clamp(value, element.Min, element.Max);
  if (element.Value == value) return;
  element.Value = value;
  Run(onChange_, name);
}

// There is no name check: an unknown name finds no handler.
void TForm::UserEnter(const std::string& name) { Run(onEnter_, name); }

void TForm::UserExit(const std::string& name) { Run(onExit_, name); }

void TForm::OnClick(const std::string& name, THandler handler) {
  // An unknown name throws std::out_of_range; a new handler replaces the previous one.
  Element(name);
  onClick_[name] = std::move(handler);
}

void TForm::OnDoubleClick(const std::string& name, THandler handler) {
  Element(name);
  onDoubleClick_[name] = std::move(handler);
}

void TForm::OnChange(const std::string& name, THandler handler) {
  Element(name);
  onChange_[name] = std::move(handler);
}

void TForm::OnEnter(const std::string& name, THandler handler) {
  Element(name);
  onEnter_[name] = std::move(handler);
}

void TForm::OnExit(const std::string& name, THandler handler) {
  Element(name);
  onExit_[name] = std::move(handler);
}

void TForm::AttachView(TFormView* view) { view_ = view; }

int TForm::ShowModal() {
  // The reset keeps a result from an earlier showing from being returned.
  modalResult_ = mrNone;
  if (!view_) return mrCancel;
  showing_ = true;
  try {
    view_->RunModal();
  } catch (...) {
    // The flag is cleared before rethrowing, so a later CloseModal does not call EndModal on a
    // loop that has ended.
    showing_ = false;
    throw;
  }
  showing_ = false;
  // The view returned without CloseModal, e.g. the user closed the window, which counts as Cancel.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  return modalResult_;
}

void TForm::CloseModal(int result) {
  // The result is stored even when not showing, but the next ShowModal clears it.
  modalResult_ = result;
  if (showing_ && view_) view_->EndModal();
}

void TForm::Focus(const std::string& name) {
  Element(name);
  if (view_) view_->SetFocus(name);
}

std::vector<language::TTranslatableComponent> TForm::Components() const {
  std::vector<language::TTranslatableComponent> components;
  components.reserve(elements_.size());
  for (const auto& element : elements_) {
    language::TTranslatableComponent component;
    component.Name = element->Name;
    component.Kind = TranslationKind(element->Kind);
    // ItemCount reports the items present at this moment.
    component.ItemCount = static_cast<int>(element->Items.size());
    components.push_back(std::move(component));
  }
  return components;
}

void TForm::SetText(const std::string& componentName, language::TTextProperty property, int index,
                    const std::string& text) {
  // Names the form lacks are skipped instead of throwing; any property but Caption is taken as an
  // item index.
  if (!Has(componentName)) return;
  if (property == language::TTextProperty::Caption) {
    SetCaption(componentName, text);
  } else {
    SetItem(componentName, index, text);
  }
}

TMenuTarget::TMenuTarget(TForm& form, std::string menu) : form_(form), menu_(std::move(menu)) {}

std::vector<language::TTranslatableComponent> TMenuTarget::Components() const {
  std::vector<language::TTranslatableComponent> items;
  for (const TElement* element : form_.Elements()) {
    // The menu root itself counts, as do MenuItem elements at any depth below it, each listed with
    // no items.
    if (element->Name == menu_ ||
        (element->Kind == TElementKind::MenuItem && form_.IsOwnedBy(element->Name, menu_))) {
      items.push_back({element->Name, language::TComponentKind::Caption, 0});
    }
  }
  return items;
}

void TMenuTarget::SetText(const std::string& componentName, language::TTextProperty property, int index,
                          const std::string& text) {
  // Other properties and indices are ignored.
  if (property == language::TTextProperty::Caption && index == 0) form_.SetCaption(componentName, text);
}

}  // namespace drelm::forms

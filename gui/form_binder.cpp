/*
 * Ties the Qt objects of one window to the logic form's elements by object name. Bind and
 * BindChildren record each object in a name map of guarded pointers, connect its signals to the
 * form's User... calls through Forward, and then show every property of its element. Show writes
 * one property onto the object. A custom applier for that name takes precedence over the bound
 * object. Writes happen under a signal blocker, so they never come back as user input. After a
 * click or an edit ends, the element is shown again, so the logic's state overrides whatever Qt
 * changed on its own.
 */
#include "gui/form_binder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace drelm::gui {

using forms::TElement;
using forms::TElementKind;
using forms::TElementProperty;

namespace {

// Focus changes of a list, and clicks and double clicks on a panel, reported
// to the logic.
// Focus lost to a popup menu or to another window is no move inside the
// window, so it is not reported.
class TInputForwarder : public QObject {
 public:
  // The filter is parented to the widget it watches, so it is deleted with that widget. The form
  // is held by reference and must outlive it.
  TInputForwarder(forms::TForm& form, std::string name, QObject* parent)
      : QObject(parent), form_(form), name_(std::move(name)) {}

 protected:
  // Always returns false, so the list or label still handles every event itself after the logic
  // has been told.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        // When a popup menu closes, focus comes back to the widget with the popup reason. That is
        // not a new entry, so it is not reported.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) form_.UserEnter(name_);
        break;
      case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // ActiveWindowFocusReason means another window was activated, so the user has not moved
        // inside this window.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) form_.UserExit(name_);
        break;
      }
      // A release counts as a click only with the left button and only while the pointer is still
      // inside the widget. Pressing and dragging out cancels the click, as it does on a button.
      // The cast to QWidget holds because the filter is installed only on item views and labels.
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            qobject_cast<QWidget*>(watched)->rect().contains(
                static_cast<QMouseEvent*>(event)->position().toPoint())) {
          form_.UserClick(name_);
        }
        break;
      // Unlike a click, a double click is reported without checking where the pointer is.
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) form_.UserDoubleClick(name_);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  forms::TForm& form_;
  std::string name_;
};

}  // namespace

// Decodes as UTF-8 first. If any replacement character appears, the whole byte string is decoded
// again as Latin-1. For example, a lone 0xE9 byte is invalid UTF-8, so it is shown as "é" instead
// of a replacement mark.
QString ToQString(const std::string& text) {
  // Texts are bytes; names that are not UTF-8 are shown as Latin-1.
  const QByteArray bytes = QByteArray::fromStdString(text);
  QString decoded = QString::fromUtf8(bytes);
  if (decoded.contains(QChar::ReplacementCharacter)) decoded = QString::fromLatin1(bytes);
  return decoded;
}

// Always encodes as UTF-8, whatever decoding ToQString used.
std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

TFormBinder::TFormBinder(forms::TForm& form) : form_(form) {}

// Returns null for a name that was never bound. The guarded pointer also makes it null once the
// bound object has been destroyed.
QObject* TFormBinder::Find(const std::string& name) const {
  auto found = objects_.find(name);
  return found == objects_.end() ? nullptr : found->second.data();
}

// Replaces any earlier applier for the name. When the element exists, it is drawn at once, so the
// applier starts from the logic's present state.
void TFormBinder::SetApplier(const std::string& name, TApplier applier) {
  appliers_[name] = std::move(applier);
  if (form_.Has(name)) ShowAll(form_.Element(name));
}

// An object whose name is not an element of the form is ignored. Binding a name again points the
// map at the new object.
void TFormBinder::Bind(QObject* object) {
  const std::string name = FromQString(object->objectName());
  if (!form_.Has(name)) return;
  objects_[name] = object;
  Forward(object, name);
  ShowAll(form_.Element(name));
}

// findChildren searches recursively and also returns QAction children. The root itself is not
// included; callers that need it call Bind on it separately.
void TFormBinder::BindChildren(QObject* root) {
  for (QObject* child : root->findChildren<QObject*>()) {
    if (!child->objectName().isEmpty() && form_.Has(FromQString(child->objectName()))) Bind(child);
  }
}

// The order of the casts matters. QCheckBox and QRadioButton are also QAbstractButtons, so they
// must be tested before the generic button branch; otherwise their toggles would reach the logic
// as plain clicks. Every connection uses the object as context, so it ends when the object is
// destroyed.
void TFormBinder::Forward(QObject* object, const std::string& name) {
  forms::TForm* form = &form_;
  if (auto* action = qobject_cast<QAction*>(object)) {
    // The element is shown again after the click, for example a checked state Qt flipped on a
    // checkable action. This happens only if the element still exists after the logic handled the
    // click.
    QObject::connect(action, &QAction::triggered, action, [this, form, name] {
      form->UserClick(name);
      if (form->Has(name)) ShowAll(form->Element(name));
    });
    return;
  }
  if (auto* menu = qobject_cast<QMenu*>(object)) {
    // Opening a menu is reported as a click, so the logic can enable or change its items before
    // they appear.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [form, name] { form->UserClick(name); });
    return;
  }
  if (auto* box = qobject_cast<QCheckBox*>(object)) {
    QObject::connect(box, &QCheckBox::toggled, box,
                     [form, name](bool on) { form->UserSetChecked(name, on); });
    return;
  }
  if (auto* radio = qobject_cast<QRadioButton*>(object)) {
    // Only the button that becomes checked reports; the logic unchecks the others.
    QObject::connect(radio, &QRadioButton::toggled, radio, [form, name](bool on) {
      if (on) form->UserSetChecked(name, true);
    });
    return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    QObject::connect(button, &QAbstractButton::clicked, button, [this, form, name] {
      form->UserClick(name);
      if (form->Has(name)) ShowAll(form->Element(name));
    });
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(object)) {
    // textEdited fires only for typing, not for setText, so the binder's own writes are never
    // reported. editingFinished (Return or focus loss) reports the exit and then shows the logic's
    // text, which may differ from what was typed.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [form, name](const QString& text) { form->UserSetText(name, FromQString(text)); });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, form, name] {
      form->UserExit(name);
      if (form->Has(name)) Show(form->Element(name), TElementProperty::Text);
    });
    return;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(object)) {
    QObject::connect(spin, &QSpinBox::valueChanged, spin,
                     [form, name](int value) { form->UserSetValue(name, value); });
    return;
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                     [form, name](int page) { form->UserSetValue(name, page); });
    return;
  }
  if (auto* list = qobject_cast<QAbstractItemView*>(object)) {
    // List focus and clicks come through an event filter, because item views have no single signal
    // for them.
    list->installEventFilter(new TInputForwarder(form_, name, list));
    return;
  }
  // A label is forwarded only when its element is a Panel. Element is looked up only after the
  // cast has succeeded.
  if (auto* label = qobject_cast<QLabel*>(object); label && form_.Element(name).Kind == TElementKind::Panel) {
    label->installEventFilter(new TInputForwarder(form_, name, label));
    return;
  }
}

// Every property in this fixed list goes through Show, including those of elements with a custom
// applier.
void TFormBinder::ShowAll(const TElement& element) {
  for (TElementProperty property :
       {TElementProperty::Caption, TElementProperty::Text, TElementProperty::Items, TElementProperty::Enabled,
        TElementProperty::Visible, TElementProperty::Checked, TElementProperty::Down, TElementProperty::Value,
        TElementProperty::Hint}) {
    Show(element, property);
  }
}

void TFormBinder::Show(const TElement& element, TElementProperty property) {
  auto applier = appliers_.find(element.Name);
  if (applier != appliers_.end()) {
    applier->second(element, property);
    return;
  }
  QObject* object = Find(element.Name);
  if (!object) return;
  // Setters such as setChecked, setValue and setCurrentIndex emit the very signals Forward
  // connected. Blocking them until the end of the scope keeps the logic's own state from returning
  // to it as user input.
  const QSignalBlocker blocker(object);
  const QString caption = ToQString(element.Caption);

  if (auto* action = qobject_cast<QAction*>(object)) {
    switch (property) {
      case TElementProperty::Caption:
        action->setText(caption);
        break;
      case TElementProperty::Enabled:
        action->setEnabled(element.Enabled);
        break;
      case TElementProperty::Visible:
        action->setVisible(element.Visible);
        break;
      case TElementProperty::Checked:
      case TElementProperty::Down:
        // A checkable action mirrors either flag: it is checked when the element is Checked or
        // Down.
        if (action->isCheckable()) action->setChecked(element.Checked || element.Down);
        break;
      case TElementProperty::Hint:
        // An empty hint leaves the action's tooltip as it was. A widget's tooltip, by contrast, is
        // cleared by an empty hint.
        if (!element.Hint.empty()) action->setToolTip(ToQString(element.Hint));
        break;
      default:
        break;
    }
    return;
  }
  if (auto* menu = qobject_cast<QMenu*>(object)) {
    if (property == TElementProperty::Caption) menu->menuAction()->setText(caption);
    if (property == TElementProperty::Enabled) menu->menuAction()->setEnabled(element.Enabled);
    if (property == TElementProperty::Visible) menu->menuAction()->setVisible(element.Visible);
    return;
  }
  // Bound objects that are neither actions, menus nor widgets get nothing shown.
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return;
  // Enabled, Visible and Hint are handled here for every kind of widget and return, so the
  // kind-specific branches below only see the other properties.
  switch (property) {
    case TElementProperty::Enabled:
      widget->setEnabled(element.Enabled);
      return;
    case TElementProperty::Visible:
      // Pages are shown by their tab control, windows by their owners.
      if (element.Kind != TElementKind::Form && element.Kind != TElementKind::TabSheet &&
          !widget->isWindow()) {
        widget->setVisible(element.Visible);
      }
      return;
    case TElementProperty::Hint:
      widget->setToolTip(ToQString(element.Hint));
      return;
    default:
      break;
  }
  // For a form element only the caption is shown, as the window title.
  if (element.Kind == TElementKind::Form) {
    if (property == TElementProperty::Caption) widget->setWindowTitle(caption);
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (property == TElementProperty::Caption) {
      // Without a field to jump to, an "&" is shown as written by the platform's rules: drop it.
      label->setText(label->buddy() ? caption : QString(caption).remove(QLatin1Char('&')));
    }
    return;
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    if (property == TElementProperty::Caption) group->setTitle(caption);
    return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    if (property == TElementProperty::Caption &&
        !(qobject_cast<QToolButton*>(widget) && button->text().isEmpty() && element.Caption.empty())) {
      button->setText(caption);
    }
    // Checked is applied only when the element's kind is CheckBox or RadioButton, whatever the
    // widget class.
    if (property == TElementProperty::Checked &&
        (element.Kind == TElementKind::CheckBox || element.Kind == TElementKind::RadioButton)) {
      if (auto* radio = qobject_cast<QRadioButton*>(button); radio && !element.Checked) {
        // An exclusive group cannot uncheck its last button by itself.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
      } else {
        button->setChecked(element.Checked);
      }
    }
    // Down is applied only to checkable buttons whose element is a ToolButton.
    if (property == TElementProperty::Down && button->isCheckable() &&
        element.Kind == TElementKind::ToolButton) {
      button->setChecked(element.Down);
    }
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // The text is compared first because setText moves the cursor to the end. Writing unchanged
    // text while the user types would disturb the edit.
    if (property == TElementProperty::Text && FromQString(edit->text()) != element.Text) {
      edit->setText(ToQString(element.Text));
    }
    return;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    if (property == TElementProperty::Value) spin->setValue(element.Value);
    return;
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    if (property == TElementProperty::Items) {
      // Titles are set only up to the smaller of the tab count and the item count. Extra items or
      // extra tabs are left as they are.
      for (int i = 0; i < tabs->count() && i < static_cast<int>(element.Items.size()); ++i) {
        tabs->setTabText(i, ToQString(element.Items[i]));
      }
    }
    // An out-of-range page index, such as -1, leaves the current page unchanged.
    if (property == TElementProperty::Value && element.Value >= 0 && element.Value < tabs->count()) {
      tabs->setCurrentIndex(element.Value);
    }
    return;
  }
  if (auto* list = qobject_cast<QAbstractItemView*>(widget)) {
    // A report list's Items are its column titles; its model keeps them.
    if (property == TElementProperty::Items && list->model() != nullptr) {
      for (std::size_t i = 0; i < element.Items.size(); ++i) {
        list->model()->setHeaderData(static_cast<int>(i), Qt::Horizontal, ToQString(element.Items[i]));
      }
    }
    return;
  }
}

}  // namespace drelm::gui

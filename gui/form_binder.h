#pragma once
// Ties the Qt widgets and actions of one window to the named elements of its
// logic form: every state the logic sets is shown on the widget of the same
// object name, and the user's input goes back to the logic as User... calls.
// The widget then shows the logic's state again, so that a button the logic
// keeps down stays down whatever Qt did with the click. GUI thread only.
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <string>

#include "forms/form.h"

class QObject;
class QWidget;

namespace drelm::gui {

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

class TFormBinder {
 public:
  using TApplier = std::function<void(const forms::TElement&, forms::TElementProperty)>;

  explicit TFormBinder(forms::TForm& form);

  forms::TForm& Form() { return form_; }
  // Ties a widget or action to the element of its object name, forwards its
  // input and shows the element's present state.
  void Bind(QObject* object);
  // Every descendant of `root` (and its actions) whose object name is an element.
  void BindChildren(QObject* root);
  // A drawing of its own for an element (status bar panels, colour samples...).
  void SetApplier(const std::string& name, TApplier applier);
  QObject* Find(const std::string& name) const;

  // Shows the change on the bound object.
  void Show(const forms::TElement& element, forms::TElementProperty property);
  void ShowAll(const forms::TElement& element);

 private:
  void Forward(QObject* object, const std::string& name);

  forms::TForm& form_;
  std::map<std::string, QPointer<QObject>> objects_;
  std::map<std::string, TApplier> appliers_;
};

}  // namespace drelm::gui

#pragma once
// TForm: the logic side of one window. It keeps the window's named elements
// in creation order with their states, runs the handlers the window logic
// attaches to them, and tells its view (form_view.h) about every change the
// program makes. The view forwards the user's input through the User...
// calls, which change the state without echoing it back and run the same
// handlers a program change runs.
//
// Handlers, as the window toolkit the names come from runs them:
//   OnClick   a click on a button or menu item; a check box or radio button
//             whose check mark changes, by the user or by the program
//   OnChange  an edit whose text changes, by the user or by the program; a
//             number field or spinner whose value changes
//   OnEnter   the element receives the focus
//   OnExit    the focus leaves the element
// A radio button that becomes checked unchecks the radio buttons of the same
// owner (without running their handlers).
//
// The form is also the language loader's target (translation_target.h): its
// components are the form and its elements, in creation order. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/form_element.h"
#include "forms/form_view.h"
#include "forms/message_box.h"
#include "language/translation_target.h"

namespace drelm::forms {

class TForm : public language::TTranslationTarget {
 public:
  using THandler = std::function<void()>;

  // The form element carries `name` (e.g. "ConnectForm") and the window caption.
  TForm(const std::string& name, const std::string& caption);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  const std::string& Name() const { return name_; }

  // ---- elements ------------------------------------------------------------------
  // Adds an element; its owner must exist (empty owner: the form). Returns it.
  TElement& Add(TElement element);
  // Shorthand: Add with name, kind, owner and caption.
  TElement& Add(const std::string& name, TElementKind kind, const std::string& owner,
                const std::string& caption = {});
  bool Has(const std::string& name) const;
  // Throws std::out_of_range for an unknown name.
  const TElement& Element(const std::string& name) const;
  // Every element in creation order, the form first.
  std::vector<const TElement*> Elements() const;
  // The elements `owner` owns directly, in creation order.
  std::vector<const TElement*> Children(const std::string& owner) const;
  bool HasChildren(const std::string& owner) const;
  // The elements owned by `owner`, directly or through others.
  bool IsOwnedBy(const std::string& name, const std::string& owner) const;

  // ---- program changes (the view is told) -------------------------------------------
  void SetCaption(const std::string& name, const std::string& caption);
  void SetText(const std::string& name, const std::string& text);  // OnChange when it differs
  void SetItem(const std::string& name, int index, const std::string& text);
  void SetItems(const std::string& name, std::vector<std::string> items);
  void SetEnabled(const std::string& name, bool enabled);
  void SetVisible(const std::string& name, bool visible);
  // OnClick when the check mark changes (check boxes, radio buttons, menu items too).
  void SetChecked(const std::string& name, bool checked);
  // The same without any handler.
  void SetCheckedQuietly(const std::string& name, bool checked);
  void SetDown(const std::string& name, bool down);
  void SetValue(const std::string& name, int value);  // clamped to Min..Max when Max > Min
  void SetHint(const std::string& name, const std::string& hint);
  // Runs the element's click handler as a click would, enabled or not.
  void Click(const std::string& name);

  const std::string& Text(const std::string& name) const { return Element(name).Text; }
  bool Checked(const std::string& name) const { return Element(name).Checked; }
  bool Enabled(const std::string& name) const { return Element(name).Enabled; }
  int Value(const std::string& name) const { return Element(name).Value; }

  // Enabled := value on every button of `toolBar` and every item of `menu` at
  // any depth whose Tag is above 0 and has no bit outside `mask`.
  void EnableByTag(int mask, bool value, const std::string& toolBar, const std::string& menu);

  // ---- user input (from the view) ---------------------------------------------------
  void UserClick(const std::string& name);
  void UserDoubleClick(const std::string& name);
  void UserSetText(const std::string& name, const std::string& text);
  void UserSetChecked(const std::string& name, bool checked);
  void UserSetValue(const std::string& name, int value);
  void UserEnter(const std::string& name);
  void UserExit(const std::string& name);

  // ---- handlers ----------------------------------------------------------------------
  void OnClick(const std::string& name, THandler handler);
  void OnDoubleClick(const std::string& name, THandler handler);
  void OnChange(const std::string& name, THandler handler);
  void OnEnter(const std::string& name, THandler handler);
  void OnExit(const std::string& name, THandler handler);

  // ---- showing -----------------------------------------------------------------------
  void AttachView(TFormView* view);
  TFormView* View() const { return view_; }
  // Shows the form modally; returns the modal result (mrCancel when the view
  // closed it without one, or when there is no view).
  int ShowModal();
  // Ends the modal showing with `result`.
  void CloseModal(int result);
  int ModalResult() const { return modalResult_; }
  bool Showing() const { return showing_; }
  void Focus(const std::string& name);

  // ---- the language loader's view of the form -------------------------------------------
  // Labels, buttons, check boxes, radio buttons, group boxes and the form take
  // a caption; list views, page controls and combo boxes their items; menu
  // items are left to TMenuTarget.
  std::vector<language::TTranslatableComponent> Components() const override;
  void SetText(const std::string& componentName, language::TTextProperty property, int index,
               const std::string& text) override;

 protected:
  // For building: change an element's state before a view is attached.
  TElement& Mutable(const std::string& name);

 private:
  void Changed(const TElement& element, TElementProperty property);
  void Run(const std::map<std::string, THandler>& handlers, const std::string& name);
  void ApplyChecked(TElement& element, bool checked);

  std::string name_;
  std::vector<std::unique_ptr<TElement>> elements_;
  std::map<std::string, TElement*> byName_;
  std::map<std::string, THandler> onClick_;
  std::map<std::string, THandler> onDoubleClick_;
  std::map<std::string, THandler> onChange_;
  std::map<std::string, THandler> onEnter_;
  std::map<std::string, THandler> onExit_;
  TFormView* view_ = nullptr;
  int modalResult_ = mrNone;
  bool showing_ = false;
};

// The language loader's view of one menu of a form: the root and its items
// at any depth, each taking a caption.
class TMenuTarget : public language::TTranslationTarget {
 public:
  TMenuTarget(TForm& form, std::string menu);
  std::vector<language::TTranslatableComponent> Components() const override;
  void SetText(const std::string& componentName, language::TTextProperty property, int index,
               const std::string& text) override;

 private:
  TForm& form_;
  std::string menu_;
};

}  // namespace drelm::forms

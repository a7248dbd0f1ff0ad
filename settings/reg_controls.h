#pragma once
// The bound-control protocol: an edit field or check box of an options dialog
// tied to a registry variable. The variable sends ShowValue whenever its value
// is set; a store pass sends TakeValue, and the control sets the variable from
// what the user entered. The dialogs derive from TRegEdit and TRegCheckbox and
// supply the text or checked state of their real control.
//
// Binding is not ownership: destroying the control unbinds it, destroying the
// variable clears the control's reference. Main thread only.
#include <functional>
#include <string>

namespace drelm::settings {

class TCustomRegVariable;
class TRegStrVariable;
class TRegBoolVariable;

class TRegBoundControl {
 public:
  virtual ~TRegBoundControl();
  TRegBoundControl(const TRegBoundControl&) = delete;
  TRegBoundControl& operator=(const TRegBoundControl&) = delete;

  // The variable's value into the control.
  virtual void ShowValue() = 0;
  // The control's content into the variable (with SetValue).
  virtual void TakeValue() = 0;

 protected:
  TRegBoundControl() = default;
  // Unbinds from the old variable and binds to the new one (may be null).
  void BindTo(TCustomRegVariable* variable);
  TCustomRegVariable* Bound() const { return bound_; }

 private:
  friend class TCustomRegVariable;
  TCustomRegVariable* bound_ = nullptr;
};

// A single-line edit field showing a string variable.
class TRegEdit : public TRegBoundControl {
 public:
  TRegStrVariable* RegVariable() const;
  void SetRegVariable(TRegStrVariable* variable);

  void ShowValue() override;
  void TakeValue() override;

 protected:
  // The view's field.
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

// A check box showing a boolean variable. When ShowValue changes the checked
// state, OnClick runs as a user's click would; showing the state it already
// has runs nothing. SetChecked must not run OnClick itself.
class TRegCheckbox : public TRegBoundControl {
 public:
  std::function<void(TRegCheckbox& sender)> OnClick;

  TRegBoolVariable* RegVariable() const;
  void SetRegVariable(TRegBoolVariable* variable);

  void ShowValue() override;
  void TakeValue() override;

 protected:
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
};

}  // namespace drelm::settings

/*
 * Binds controls to registry variables and copies values between a control and its variable in
 * each direction.
 */
#include "settings/reg_controls.h"

#include "settings/reg_variable.h"

namespace drelm::settings {

// Unbinding here keeps the variable from holding a pointer to a destroyed control.
TRegBoundControl::~TRegBoundControl() { BindTo(nullptr); }

void TRegBoundControl::BindTo(TCustomRegVariable* variable) {
  // Rebinding to the same variable is a no-op, so the variable never sees a second Bind.
  if (bound_ == variable) return;
  // The old variable drops the control before the new one takes it.
  if (bound_) bound_->Unbind(this);
  bound_ = variable;
  if (bound_) bound_->Bind(this);
}

// The bound variable comes through SetRegVariable, which takes a string variable, or is null.
TRegStrVariable* TRegEdit::RegVariable() const { return static_cast<TRegStrVariable*>(Bound()); }

void TRegEdit::SetRegVariable(TRegStrVariable* variable) { BindTo(variable); }

// With no variable bound, ShowValue and TakeValue do nothing.
void TRegEdit::ShowValue() {
  if (TRegStrVariable* variable = RegVariable()) SetText(variable->Value());
}

void TRegEdit::TakeValue() {
  if (TRegStrVariable* variable = RegVariable()) variable->SetValue(Text());
}

TRegBoolVariable* TRegCheckbox::RegVariable() const { return static_cast<TRegBoolVariable*>(Bound()); }

void TRegCheckbox::SetRegVariable(TRegBoolVariable* variable) { BindTo(variable); }

void TRegCheckbox::ShowValue() {
  TRegBoolVariable* variable = RegVariable();
  // Showing the state the box already has changes nothing and runs no OnClick.
  if (!variable || Checked() == variable->Value()) return;
  SetChecked(variable->Value());
  if (OnClick) OnClick(*this);
}

void TRegCheckbox::TakeValue() {
  if (TRegBoolVariable* variable = RegVariable()) variable->SetValue(Checked());
}

}  // namespace drelm::settings

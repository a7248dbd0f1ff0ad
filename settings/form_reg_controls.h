#pragma once
// Bound registry controls (reg_controls.h) that are elements of a form: an
// edit field or a check box of the options dialog. An edit marked LowerCase
// shows and takes its text in lower case. A check box whose state the
// variable changes runs the element's click handler. Main thread only.
#include <string>

#include "forms/form.h"
#include "settings/reg_controls.h"

namespace drelm::settings {

class TFormRegEdit : public TRegEdit {
 public:
  TFormRegEdit(forms::TForm& form, std::string element);

 protected:
  std::string Text() const override;
  void SetText(const std::string& text) override;

 private:
  forms::TForm& form_;
  std::string element_;
};

class TFormRegCheckbox : public TRegCheckbox {
 public:
  TFormRegCheckbox(forms::TForm& form, std::string element);

 protected:
  bool Checked() const override;
  void SetChecked(bool checked) override;

 private:
  forms::TForm& form_;
  std::string element_;
};

}  // namespace drelm::settings

#pragma once
// A form view for logic tests: records what the form shows and, when the
// form is shown modally, plays the next scripted user action (which clicks,
// types and closes the form as a user would).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"

namespace drelm::testing {

class TScriptedFormView : public forms::TFormView {
 public:
  using TAction = std::function<void(forms::TForm& form)>;

  explicit TScriptedFormView(forms::TForm& form) : form_(form) { form_.AttachView(this); }
  ~TScriptedFormView() override {
    if (form_.View() == this) form_.AttachView(nullptr);
  }

  std::deque<TAction> Script;
  std::vector<std::string> Focused;
  int Showings = 0;

  void ElementChanged(const forms::TElement&, forms::TElementProperty) override {}
  void RunModal() override {
    ++Showings;
    if (Script.empty()) return;  // closed without a button: Cancel
    TAction action = std::move(Script.front());
    Script.pop_front();
    action(form_);
  }
  void EndModal() override {}
  void SetFocus(const std::string& name) override { Focused.push_back(name); }

 private:
  forms::TForm& form_;
};

}  // namespace drelm::testing

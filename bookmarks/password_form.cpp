#include "bookmarks/password_form.h"

#include "language/res_loader.h"

namespace drelm::bookmarks {

using forms::TElementKind;

bool TPasswordForm::exists_ = false;

TPasswordForm::TPasswordForm() : TForm("PasswordForm", "Lock Program") {
  Add("Label1", TElementKind::Label, "", "Enter Password:");
  Add("Label2", TElementKind::Label, "", "Confirm Password:");
  Add("Edit1", TElementKind::Edit, "").Password = true;
  Add("Edit2", TElementKind::Edit, "").Password = true;
  Add("Button1", TElementKind::Button, "", "OK");
  Add("Button2", TElementKind::Button, "", "Cancel");
  OnClick("Button1", [this] { Accept(); });
  OnClick("Button2", [this] { CloseModal(forms::mrCancel); });
  SetConfirm(true);
  exists_ = true;
}

TPasswordForm::~TPasswordForm() { exists_ = false; }

bool TPasswordForm::Exists() { return exists_; }

void TPasswordForm::SetConfirm(bool confirm) {
  if (confirm == confirm_) return;
  confirm_ = confirm;
  SetVisible("Label2", confirm);
  SetVisible("Edit2", confirm);
}

void TPasswordForm::Accept() {
  if (confirm_ && Text("Edit1") != Text("Edit2")) {
    SetText("Edit1", "");
    SetText("Edit2", "");
    if (ShowMismatch) ShowMismatch(MismatchText);
    Focus("Edit1");
    return;
  }
  CloseModal(forms::mrOK);
}

namespace {

// Creates the dialog, shows it and returns whether it closed with OK; the
// text of the first field goes to `entered`.
bool RunPasswordDialog(TPasswordPrompts& prompts, const std::string& caption, bool confirm, std::string& entered) {
  TPasswordForm form;
  if (prompts.Loader) prompts.Loader->TranslateForm(form, "PasswordForm");
  if (prompts.Message) form.MismatchText = prompts.Message(kPasswordsDoNotMatchMessage);
  form.ShowMismatch = [&prompts](const std::string& text) {
    if (prompts.Boxes) {
      prompts.Boxes->MessageBox(text, language::DialogCaption(language::mkWarning), language::mkWarning,
                                forms::bsOK);
    }
  };
  std::unique_ptr<forms::TFormView> view = prompts.MakeView ? prompts.MakeView(form) : nullptr;
  form.AttachView(view.get());
  form.SetCaption(form.Name(), caption);
  form.SetConfirm(confirm);
  const bool ok = form.ShowModal() == forms::mrOK;
  if (ok) entered = form.Text("Edit1");
  form.AttachView(nullptr);
  return ok;
}

}  // namespace

bool AskNewPassword(TPasswordPrompts& prompts, const std::string& caption, std::string& password) {
  if (TPasswordForm::Exists()) return false;
  std::string entered;
  if (!RunPasswordDialog(prompts, caption, true, entered)) return false;
  password = entered;
  return true;
}

bool AskPassword(TPasswordPrompts& prompts, const std::string& caption, std::string& password) {
  if (TPasswordForm::Exists()) return false;
  password.clear();
  std::string entered;
  if (!RunPasswordDialog(prompts, caption, false, entered)) return false;
  password = entered;
  return true;
}

}  // namespace drelm::bookmarks

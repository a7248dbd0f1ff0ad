/*
 * Implements the password dialog, built from two labels, two edits and two buttons, and the two
 * prompt functions that create it anew for each request. RunPasswordDialog keeps the form on its
 * stack; it translates the form, attaches a view, sets the caption and the confirm mode, runs the
 * form modally and detaches the view. The static exists_ flag is set in the constructor and
 * cleared in the destructor, and both prompts check it to refuse a second dialog.
 */
#include "bookmarks/password_form.h"

#include "language/res_loader.h"

namespace drelm::bookmarks {

using forms::TElementKind;
using namespace password_names;

bool TPasswordForm::exists_ = false;

TPasswordForm::TPasswordForm() : TForm(kForm, "Lock Program") {
  Add(kPasswordLabel, TElementKind::Label, "", "Enter Password:");
  Add(kConfirmLabel, TElementKind::Label, "", "Confirm Password:");
  Add(kPasswordEdit, TElementKind::Edit, "").Password = true;
  Add(kConfirmEdit, TElementKind::Edit, "").Password = true;
  Add(kOkButton, TElementKind::Button, "", "OK");
  Add(kCancelButton, TElementKind::Button, "", "Cancel");
  // OK goes through Accept so that a mismatch can keep the dialog open; Cancel closes it at once.
  OnClick(kOkButton, [this] { Accept(); });
  OnClick(kCancelButton, [this] { CloseModal(forms::mrCancel); });
  // confirm_ starts false, so this call really does show both confirmation elements; SetConfirm
  // ignores an unchanged value.
  SetConfirm(true);
  exists_ = true;
}

TPasswordForm::~TPasswordForm() { exists_ = false; }

bool TPasswordForm::Exists() { return exists_; }

void TPasswordForm::SetConfirm(bool confirm) {
  if (confirm == confirm_) return;
  confirm_ = confirm;
  SetVisible(kConfirmLabel, confirm);
  SetVisible(kConfirmEdit, confirm);
}

void TPasswordForm::Accept() {
  if (confirm_ && Text(kPasswordEdit) != Text(kConfirmEdit)) {
    // Both fields are emptied and focus goes back to the first, so the user types the pair again.
    SetText(kPasswordEdit, "");
    SetText(kConfirmEdit, "");
    if (ShowMismatch) ShowMismatch(MismatchText);
    Focus(kPasswordEdit);
    return;
  }
  CloseModal(forms::mrOK);
}

namespace {

// Creates the dialog, shows it and returns whether it closed with OK; the
// text of the first field goes to `entered`.
bool RunPasswordDialog(TPasswordPrompts& prompts, const std::string& caption, bool confirm,
                       std::string& entered) {
  TPasswordForm form;
  // Translation runs before SetCaption, so the caller's caption replaces the translated one.
  if (prompts.Loader) prompts.Loader->TranslateForm(form, kForm);
  if (prompts.Message) form.MismatchText = prompts.Message(language::TMessageId::PasswordsDoNotMatch);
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
  if (ok) entered = form.Text(kPasswordEdit);
  // Detached here because view, declared after form, is destroyed before it when the scope ends.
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

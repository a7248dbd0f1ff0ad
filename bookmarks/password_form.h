#pragma once
// TPasswordForm: the small modal dialog that asks for a password, once or
// twice for confirmation, and the two functions that wrap it. The dialog
// only collects text: it neither stores nor compares passwords beyond the
// confirmation. At most one password dialog exists at a time: a request
// made while one is open fails at once. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "bookmarks/password_form_names.h"
#include "forms/form.h"
#include "forms/form_view.h"
#include "forms/message_box.h"
#include "language/message_ids.h"

namespace drelm::language {
class TResLoader;
}

namespace drelm::bookmarks {

class TPasswordForm : public forms::TForm {
 public:
  // Sets the dialog-exists flag; Confirm starts true.
  TPasswordForm();
  // Clears the flag.
  ~TPasswordForm() override;

  bool Confirm() const { return confirm_; }
  // Shows or hides the second field and its label; the same value does nothing.
  void SetConfirm(bool confirm);

  // Whether a password dialog exists right now.
  static bool Exists();

  // Shown when the confirmation differs; set by whoever creates the dialog.
  std::function<void(const std::string& text)> ShowMismatch;
  std::string MismatchText = "Passwords do not match!";

 private:
  void Accept();

  bool confirm_ = false;
  static bool exists_;
};

// What the prompts need to show a dialog: a view for the new dialog, the
// message box and the language loader (captions "PasswordForm", message PasswordsDoNotMatch).
struct TPasswordPrompts {
  std::function<std::unique_ptr<forms::TFormView>(TPasswordForm& form)> MakeView;
  forms::TMessageBoxes* Boxes = nullptr;
  std::function<std::string(language::TMessageId)> Message;
  language::TResLoader* Loader = nullptr;
};

// Asks twice; on OK `password` takes the text and the result is true. On
// Cancel, or while another password dialog exists, false and `password`
// stays as it was.
bool AskNewPassword(TPasswordPrompts& prompts, const std::string& caption, std::string& password);
// Asks once; `password` is emptied first, and stays empty unless OK.
bool AskPassword(TPasswordPrompts& prompts, const std::string& caption, std::string& password);

}  // namespace drelm::bookmarks

// The password prompts: confirmation, cancelling, one dialog at a time.
#include "bookmarks/password_form.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_form_view.h"

using drelm::bookmarks::AskNewPassword;
using drelm::bookmarks::AskPassword;
using drelm::bookmarks::TPasswordForm;
using drelm::bookmarks::TPasswordPrompts;
using drelm::forms::TForm;
using drelm::testing::TScriptedFormView;
namespace password_names = drelm::bookmarks::password_names;

namespace {

// Records each box as "caption: text" and always answers OK.
class RecordingBoxes : public drelm::forms::TMessageBoxes {
 public:
  std::vector<std::string> Shown;
  int MessageBox(const std::string& text, const std::string& caption, drelm::language::TMessageKind,
                 drelm::forms::TButtonSet) override {
    Shown.push_back(caption + ": " + text);
    return drelm::forms::mrOK;
  }
};

class PasswordPrompt : public ::testing::Test {
 protected:
  RecordingBoxes boxes;
  std::vector<TScriptedFormView::TAction> script;
  std::vector<std::string> captions;
  std::vector<bool> secondFieldShown;
  TPasswordPrompts prompts;

  void SetUp() override {
    prompts.Boxes = &boxes;
    // Each dialog gets a scripted view whose single step notes the caption and whether the confirm
    // field is visible, then runs the test's script in order; the script is read when that step
    // runs, so tests set it before asking.
    prompts.MakeView = [this](TPasswordForm& form) {
      auto view = std::make_unique<TScriptedFormView>(form);
      view->Script.push_back([this](TForm& f) {
        captions.push_back(f.Element(password_names::kForm).Caption);
        secondFieldShown.push_back(f.Element(password_names::kConfirmEdit).Visible);
        for (auto& step : script) step(f);
      });
      return view;
    };
  }
  // Fills both fields as the user would.
  static TScriptedFormView::TAction Type(const char* first, const char* second) {
    return [first, second](TForm& f) {
      f.UserSetText(password_names::kPasswordEdit, first);
      f.UserSetText(password_names::kConfirmEdit, second);
    };
  }
  static TScriptedFormView::TAction Press(const char* button) {
    return [button](TForm& f) { f.UserClick(button); };
  }
};

// A mismatch warns once, empties both fields and leaves ModalResult at mrNone; the matching second
// try closes the only dialog opened, and no form remains afterwards.
TEST_F(PasswordPrompt, MismatchEmptiesBothFieldsAndKeepsTheDialogOpenUntilTheyMatch) {
  script = {Type("abc", "abd"), Press(password_names::kOkButton),
            [](TForm& f) {
              EXPECT_EQ(f.Text(password_names::kPasswordEdit), "");
              EXPECT_EQ(f.Text(password_names::kConfirmEdit), "");
              EXPECT_EQ(f.ModalResult(), drelm::forms::mrNone) << "still open";
            },
            Type("s3cret", "s3cret"), Press(password_names::kOkButton)};
  std::string password = "old";
  EXPECT_TRUE(AskNewPassword(prompts, "Enter Password", password));
  EXPECT_EQ(password, "s3cret");
  EXPECT_EQ(boxes.Shown, (std::vector<std::string>{"Warning: Passwords do not match!"}));
  EXPECT_EQ(captions, (std::vector<std::string>{"Enter Password"}));
  EXPECT_EQ(secondFieldShown, (std::vector<bool>{true}));
  EXPECT_FALSE(TPasswordForm::Exists());
}

// OK with both fields left empty confirms the empty password and stores it.
TEST_F(PasswordPrompt, EmptyConfirmedPasswordIsAccepted) {
  script = {Press(password_names::kOkButton)};
  std::string password = "old";
  EXPECT_TRUE(AskNewPassword(prompts, "Enter new password", password));
  EXPECT_EQ(password, "");
}

// On cancel, AskNewPassword leaves its output alone while AskPassword empties it; closing without
// any button press also returns false.
TEST_F(PasswordPrompt, CancellingLeavesTheOutputAsEachFunctionPromises) {
  script = {Type("typed", "typed"), Press(password_names::kCancelButton)};
  std::string kept = "before";
  EXPECT_FALSE(AskNewPassword(prompts, "Enter new password", kept));
  EXPECT_EQ(kept, "before");
  std::string emptied = "before";
  EXPECT_FALSE(AskPassword(prompts, "Program is locked", emptied));
  EXPECT_EQ(emptied, "");
  script.clear();  // closed with the window's close button
  EXPECT_FALSE(AskPassword(prompts, "Program is locked", emptied));
}

// Only one field is shown, so the confirm text is ignored and no mismatch box appears.
TEST_F(PasswordPrompt, SinglePromptHidesTheSecondFieldAndSkipsTheCheck) {
  script = {Type("pw", "whatever"), Press(password_names::kOkButton)};
  std::string password;
  EXPECT_TRUE(AskPassword(prompts, "Password for bob", password));
  EXPECT_EQ(password, "pw");
  EXPECT_EQ(secondFieldShown, (std::vector<bool>{false}));
  EXPECT_TRUE(boxes.Shown.empty());
}

// The inner request runs while the first dialog is open: it returns false, leaves its output
// untouched (unlike a cancel) and opens no second dialog, so only "first" is captioned.
TEST_F(PasswordPrompt, RequestWhileADialogIsOpenFailsWithoutShowingAnything) {
  bool nested = true;
  std::string inner = "untouched";
  script = {[&](TForm&) { nested = AskPassword(prompts, "second", inner); },
            Press(password_names::kCancelButton)};
  std::string outer;
  EXPECT_FALSE(AskPassword(prompts, "first", outer));
  EXPECT_FALSE(nested);
  EXPECT_EQ(inner, "untouched");
  EXPECT_EQ(captions, (std::vector<std::string>{"first"}));
}

}  // namespace

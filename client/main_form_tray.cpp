// The tray: the window hides as an icon in the desktop's notification area
// (or minimized where the desktop has none) and can be locked there with a
// password held in memory only; the lock holds until the password is given.
#include "client/main_form.h"

namespace drelm::client {

using language::TMessageId;

void TMainForm::WireTray() {
  OnClick(main_names::kTrayOpenItem, [this] { Open2Click(); });
  OnClick(main_names::kTraySetPasswordItem, [this] { Lock1Click(); });
}

void TMainForm::GoToTray() {
  if (view_) view_->HideToTray();
}

void TMainForm::ComeBack() {
  if (view_) view_->BringToFront();
}

void TMainForm::Open2Click() {
  // The menu does not open while locked; a stray "Open" still may not
  // bypass the password.
  if (Locked()) return;
  ComeBack();
}

void TMainForm::GradientCaption1CustomClick() { GoToTray(); }

void TMainForm::Lock1Click() {
  thread_.Check("TMainForm::Lock1Click");
  // Reached through the tray menu, which does not open while locked: a new
  // password never replaces the one set without it.
  if (Locked()) return;
  std::string password = lockPassword_;
  if (bookmarks::AskNewPassword(passwordPrompts_, Message(TMessageId::EnterPasswordCaption), password))
    lockPassword_ = password;
  GoToTray();
}

void TMainForm::TrayIcon1DblClick() {
  thread_.Check("TMainForm::TrayIcon1DblClick");
  if (!Locked()) {
    ComeBack();
    return;
  }
  std::string answer;
  if (!bookmarks::AskPassword(passwordPrompts_, Message(TMessageId::ProgramLocked), answer) ||
      answer != lockPassword_) {
    if (view_) view_->Beep();
    ShowMessageBox(Message(TMessageId::InvalidPassword), language::mkWarning, forms::bsOK);
    GoToTray();
    return;
  }
  lockPassword_.clear();
  ComeBack();
}

}  // namespace drelm::client

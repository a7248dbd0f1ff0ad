#pragma once
// TOnlineCheckWindow: the window "Check for new version"
// (client::TOnlineCheckForm): the version and category fields, the release
// notes and a status bar. The fields stay read-only and greyed until a new
// release is shown. It stays on top; an automatic check keeps it hidden
// unless the logic shows it. Closing it stops the check. GUI thread only.
#include <QDialog>

#include "client/online_check_form.h"
#include "gui/form_binder.h"

class QLabel;
class QPlainTextEdit;

namespace drelm::gui {

class TOnlineCheckWindow : public QDialog, public client::TOnlineCheckView {
 public:
  explicit TOnlineCheckWindow(client::TOnlineCheckForm& form, QWidget* parent = nullptr);
  ~TOnlineCheckWindow() override;

  QPlainTextEdit* Notes() const { return notes_; }

  // forms::TFormView
  void ElementChanged(const forms::TElement& element, forms::TElementProperty property) override;
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string&) override {}
  // client::TOnlineCheckView
  void ShowCheckWindow() override;
  void CloseCheckWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ShowNotes();
  void ShowFieldState(const forms::TElement& element);

  client::TOnlineCheckForm& form_;
  TFormBinder binder_;
  QPlainTextEdit* notes_;
  QLabel* status_;
};

}  // namespace drelm::gui

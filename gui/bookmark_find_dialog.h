#pragma once
// The bookmark manager's find dialog: a search text and "Find Next". It is
// not modal: it stays open while the user works in the manager, and each
// "Find Next" asks the manager for the next match from the current row on.
// The manager closes it when nothing more matches. GUI thread only.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace drelm::gui {

class TBookmarkFindDialog : public QDialog {
 public:
  explicit TBookmarkFindDialog(QWidget* parent);

  // One request for the next match, with the search text.
  std::function<void(const QString& text)> FindNext;

  QLineEdit* TextField() const { return text_; }
  QPushButton* FindNextButton() const { return findNext_; }

 private:
  QLineEdit* text_ = nullptr;
  QPushButton* findNext_ = nullptr;
};

}  // namespace drelm::gui

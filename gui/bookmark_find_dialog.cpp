/*
 * Builds the find dialog's widgets and ties them together: the text field enables Find Next only
 * while it holds text, Find Next hands the current text to the FindNext callback when one is set,
 * and Cancel closes the dialog.
 */
#include "gui/bookmark_find_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace drelm::gui {

TBookmarkFindDialog::TBookmarkFindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Find");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout();
  text_ = new QLineEdit(this);
  text_->setObjectName("FindText");
  fields->addRow("Find what:", text_);
  layout->addLayout(fields);
  auto* buttons = new QDialogButtonBox(this);
  findNext_ = buttons->addButton("Find Next", QDialogButtonBox::ActionRole);
  findNext_->setObjectName("FindNextButton");
  findNext_->setDefault(true);
  // Starts disabled because the field starts empty; the textChanged connection below turns it on
  // with the first character.
  findNext_->setEnabled(false);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(text_, &QLineEdit::textChanged, this,
          [this](const QString& text) { findNext_->setEnabled(!text.isEmpty()); });
  connect(findNext_, &QPushButton::clicked, this, [this] {
    if (FindNext) FindNext(text_->text());
  });
  connect(cancel, &QPushButton::clicked, this, [this] { close(); });
}

}  // namespace drelm::gui

/*
 * Shows a folder tree over a QFileSystemModel and a path field, and passes what the user picks or
 * types to TChangeLocalDirForm as the text of named elements. Paths cross between the form's byte
 * strings and QString through QFile::encodeName and decodeName. The filling_ flag is set while the
 * dialog writes into its own widgets, so the signals those writes raise are not sent back to the
 * form. RunModal fills the path field, shows the dialog, selects the form's tree directory and
 * then runs exec; ElementChanged keeps the widgets in step with later changes from the form.
 */
#include "gui/change_local_dir_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/form_binder.h"

namespace drelm::gui {

namespace names = client::change_local_dir_names;

namespace {

// Local paths are bytes: the file system's own encoding, both ways.
QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Turns a path from the model into the form's folder text, which always ends in exactly one added
// slash: "/usr/lib" becomes "/usr/lib/", "/" stays "/", and an empty path becomes "/".
std::string FolderOf(const QString& path) {
  std::string folder = QFile::encodeName(path).toStdString();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

TChangeLocalDirDialog::TChangeLocalDirDialog(client::TChangeLocalDirForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
  setWindowTitle(ToQString(form.Element(form.Name()).Caption));
  resize(393, 403);
  auto* layout = new QVBoxLayout(this);
  path_ = new QLineEdit(this);
  path_->setObjectName(names::kPathEdit);
  layout->addWidget(path_);
  // Only directories are listed, hidden ones included, without "." and "..". Read-only keeps the
  // tree from renaming or moving anything.
  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  folders_->setReadOnly(true);
  tree_ = new QTreeView(this);
  tree_->setObjectName(names::kTree);
  tree_->setModel(folders_);
  tree_->header()->hide();
  // Only the name column stays visible; every later column of the model is hidden.
  for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
  layout->addWidget(tree_, 1);
  auto* buttons = new QDialogButtonBox(this);
  for (const char* name : {names::kOkButton, names::kCancelButton}) {
    auto* button = buttons->addButton(ToQString(form.Element(name).Caption), QDialogButtonBox::ActionRole);
    button->setObjectName(name);
    button->setDefault(std::string(name) == names::kOkButton);
    // Each button first hands the path field's text to the form, so a path typed without leaving
    // the field still counts. It then reports the click under the button's element name.
    connect(button, &QPushButton::clicked, this, [this, name = std::string(name)] {
      TakePathField();
      form_.UserClick(name);
    });
  }
  layout->addWidget(buttons);
  connect(path_, &QLineEdit::editingFinished, this, [this] { TakePathField(); });
  // Moving the current folder by keyboard or mouse sets the tree's text to that folder with its
  // trailing slash. Moves made by ShowTreeDirectory itself are skipped through filling_.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) {
            if (!filling_ && index.isValid())
              form_.UserSetText(names::kTree, FolderOf(folders_->filePath(index)));
          });
  // The folder is sent before the double click, so the form acts on the folder that was
  // double-clicked.
  connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    if (filling_ || !index.isValid()) return;
    form_.UserSetText(names::kTree, FolderOf(folders_->filePath(index)));
    form_.UserDoubleClick(names::kTree);
  });
}

void TChangeLocalDirDialog::TakePathField() {
  if (!filling_) form_.UserSetText(names::kPathEdit, QFile::encodeName(path_->text()).toStdString());
}

void TChangeLocalDirDialog::ShowTreeDirectory() {
  // The model reads a folder only when the tree is shown: the whole file
  // system is never walked.
  if (!isVisible()) return;
  const QString folder = PathText(form_.TreeDirectory());
  filling_ = true;
  if (folders_->rootPath().isEmpty()) folders_->setRootPath(QStringLiteral("/"));
  const QModelIndex index = folders_->index(folder);
  // A folder the model cannot find leaves the tree's selection as it was.
  if (index.isValid()) {
    tree_->setCurrentIndex(index);
    tree_->expand(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  }
  filling_ = false;
}

void TChangeLocalDirDialog::ElementChanged(const forms::TElement& element, forms::TElementProperty property) {
  if (property == forms::TElementProperty::Text) {
    // The field is rewritten only when its text differs, so an echo of what the user just typed
    // does not reset the field.
    if (element.Name == names::kPathEdit && path_->text() != PathText(element.Text)) {
      filling_ = true;
      path_->setText(PathText(element.Text));
      filling_ = false;
    }
    if (element.Name == names::kTree) ShowTreeDirectory();
  }
  if (property == forms::TElementProperty::Caption) {
    if (element.Name == form_.Name()) setWindowTitle(ToQString(element.Caption));
    if (auto* button = findChild<QPushButton*>(ToQString(element.Name)))
      button->setText(ToQString(element.Caption));
  }
}

void TChangeLocalDirDialog::RunModal() {
  // show() must come before ShowTreeDirectory, which does nothing while the dialog is hidden; exec
  // then runs the modal loop until EndModal calls done.
  filling_ = true;
  path_->setText(PathText(form_.Path()));
  filling_ = false;
  show();
  ShowTreeDirectory();
  exec();
}

// The form's modal result becomes the value that exec returns.
void TChangeLocalDirDialog::EndModal() { done(form_.ModalResult()); }

void TChangeLocalDirDialog::SetFocus(const std::string& elementName) {
  if (auto* widget = findChild<QWidget*>(ToQString(elementName))) widget->setFocus();
}

}  // namespace drelm::gui

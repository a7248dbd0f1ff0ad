/*
 * Shows the form's path history in an editable combo box and the form's tree of remote directories
 * in a QTreeWidget. Each tree item stores a pointer to its TRemoteDirNode under Qt::UserRole, so
 * clicks reach the form as nodes, not as text. TreeChanged only marks the tree stale while the
 * dialog is hidden; Rebuild redraws it from the form's root when RunModal, ShowSelectedNode or a
 * visible TreeChanged needs it. The filling_ flag stops the dialog's own writes into the widgets
 * from being forwarded to the form.
 */
#include "gui/change_remote_dir_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "gui/form_binder.h"

namespace drelm::gui {

namespace names = client::change_remote_dir_names;

namespace {

// Reads back the node pointer that AddChildren stored in the item; a null item gives a null node.
const client::TRemoteDirNode* NodeOf(const QTreeWidgetItem* item) {
  return item ? static_cast<const client::TRemoteDirNode*>(item->data(0, Qt::UserRole).value<const void*>())
              : nullptr;
}

}  // namespace

TChangeRemoteDirDialog::TChangeRemoteDirDialog(client::TChangeRemoteDirForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
  setWindowTitle(ToQString(form.Element(form.Name()).Caption));
  resize(393, 403);
  auto* layout = new QVBoxLayout(this);
  path_ = new QComboBox(this);
  path_->setObjectName(names::kPathCombo);
  path_->setEditable(true);
  // Typed text never adds an entry, so the list holds only what ShowPath takes from the form's
  // history.
  path_->setInsertPolicy(QComboBox::NoInsert);
  layout->addWidget(path_);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(names::kTree);
  tree_->header()->hide();
  layout->addWidget(tree_, 1);
  auto* buttons = new QDialogButtonBox(this);
  for (const char* name : {names::kChangeButton, names::kRootButton, names::kCancelButton}) {
    auto* button = buttons->addButton(ToQString(form.Element(name).Caption), QDialogButtonBox::ActionRole);
    button->setObjectName(name);
    button->setDefault(std::string(name) == names::kChangeButton);
    // Every button first sends the typed path and leaves the field, so the form sees the current
    // text even when a button is clicked straight after typing. Only then is the click reported
    // under the button's element name.
    connect(button, &QPushButton::clicked, this, [this, name = std::string(name)] {
      form_.UserSetText(names::kPathCombo, FromQString(path_->currentText()));
      form_.UserExit(names::kPathCombo);
      form_.UserClick(name);
    });
  }
  layout->addWidget(buttons);
  connect(path_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (filling_) return;
    form_.UserSetText(names::kPathCombo, FromQString(path_->currentText()));
    form_.UserExit(names::kPathCombo);
  });
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (!filling_) form_.SelectNode(NodeOf(item));
  });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (!filling_) form_.NodeDoubleClick(NodeOf(item));
  });
  // The dialog is still hidden here, so this only marks the tree stale; RunModal builds it.
  TreeChanged(nullptr);
  ShowPath();
}

void TChangeRemoteDirDialog::ShowPath() {
  filling_ = true;
  // The list is refilled from scratch to mirror the form's history. The edit text is set after the
  // items so that the field shows the form's path rather than the first history entry.
  path_->clear();
  for (const std::string& item : form_.History()) path_->addItem(ToQString(item));
  path_->setEditText(ToQString(form_.Path()));
  filling_ = false;
}

void TChangeRemoteDirDialog::ElementChanged(const forms::TElement& element,
                                            forms::TElementProperty property) {
  // Any change of the path combo, whatever the property, refills both its list and its text.
  if (element.Name == names::kPathCombo) ShowPath();
  if (property == forms::TElementProperty::Caption) {
    if (element.Name == form_.Name()) setWindowTitle(ToQString(element.Caption));
    if (auto* button = findChild<QPushButton*>(ToQString(element.Name)))
      button->setText(ToQString(element.Caption));
  }
}

void TChangeRemoteDirDialog::RunModal() {
  Rebuild();
  exec();
}

void TChangeRemoteDirDialog::EndModal() { done(form_.ModalResult()); }

void TChangeRemoteDirDialog::SetFocus(const std::string& elementName) {
  if (auto* widget = findChild<QWidget*>(ToQString(elementName))) widget->setFocus();
}

// Builds depth first; a null item puts children at the top level, so the root node itself never
// appears, only its descendants.
void TChangeRemoteDirDialog::AddChildren(QTreeWidgetItem* item, const client::TRemoteDirNode& node) {
  for (const auto& child : node.Children) {
    auto* added = item ? new QTreeWidgetItem(item) : new QTreeWidgetItem(tree_);
    added->setText(0, ToQString(child->Text));
    added->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void*>(child.get())));
    AddChildren(added, *child);
  }
}

void TChangeRemoteDirDialog::TreeChanged(const client::TRemoteDirNode* /*node*/) {
  // The tree changes with every directory and listing while the dialog is
  // hidden: it is rebuilt once, when it is needed.
  stale_ = true;
  if (isVisible()) Rebuild();
}

void TChangeRemoteDirDialog::Rebuild() {
  if (!stale_) return;
  filling_ = true;
  tree_->clear();
  AddChildren(nullptr, form_.Root());
  filling_ = false;
  stale_ = false;
}

void TChangeRemoteDirDialog::ShowSelectedNode(const client::TRemoteDirNode* node) {
  Rebuild();
  // Walks every item depth first and compares stored pointers; the first match is scrolled to and
  // made current. A node not found leaves the selection unchanged.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if (NodeOf(*it) != node) continue;
    filling_ = true;
    tree_->scrollToItem(*it);
    tree_->setCurrentItem(*it);
    filling_ = false;
    return;
  }
}

}  // namespace drelm::gui

#pragma once
// The Qt dialog "Change Remote Directory": an editable path field with the
// history, the tree of the remote directories seen, and the three buttons.
// It draws what TChangeRemoteDirForm holds and forwards the user's input to
// it. GUI thread only.
#include <QDialog>

#include "client/change_remote_dir_form.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace drelm::gui {

class TChangeRemoteDirDialog : public QDialog, public client::TChangeRemoteDirView {
 public:
  TChangeRemoteDirDialog(client::TChangeRemoteDirForm& form, QWidget* parent);

  void ElementChanged(const forms::TElement& element, forms::TElementProperty property) override;
  void RunModal() override;
  void EndModal() override;
  void SetFocus(const std::string& elementName) override;
  void TreeChanged(const client::TRemoteDirNode* node) override;
  void ShowSelectedNode(const client::TRemoteDirNode* node) override;

 private:
  void AddChildren(QTreeWidgetItem* item, const client::TRemoteDirNode& node);
  void ShowPath();
  void Rebuild();

  client::TChangeRemoteDirForm& form_;
  QComboBox* path_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  bool filling_ = false;
  bool stale_ = true;
};

}  // namespace drelm::gui

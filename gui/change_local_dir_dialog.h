#pragma once
// The Qt dialog "Change Local Directory": the local folders as a tree (over
// the file system, read lazily as branches open), the path field, "OK" and
// "Cancel". It draws what TChangeLocalDirForm holds and forwards the user's
// choice to it. GUI thread only.
#include <QDialog>

#include "client/change_local_dir_form.h"

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace drelm::gui {

class TChangeLocalDirDialog : public QDialog, public forms::TFormView {
 public:
  TChangeLocalDirDialog(client::TChangeLocalDirForm& form, QWidget* parent);

  void ElementChanged(const forms::TElement& element, forms::TElementProperty property) override;
  void RunModal() override;
  void EndModal() override;
  void SetFocus(const std::string& elementName) override;

 private:
  void ShowTreeDirectory();
  void TakePathField();

  client::TChangeLocalDirForm& form_;
  QLineEdit* path_ = nullptr;
  QTreeView* tree_ = nullptr;
  QFileSystemModel* folders_ = nullptr;
  bool filling_ = false;
};

}  // namespace drelm::gui

/*
 * Builds the four elements of the local folder dialog and wires their events. A change in the tree
 * copies the tree's folder into the path field, and each button closes the modal dialog with its
 * own result.
 */
#include "client/change_local_dir_form.h"

namespace drelm::client {

namespace names = change_local_dir_names;

TChangeLocalDirForm::TChangeLocalDirForm() : TForm(names::kForm, "Change Local Directory") {
  Build();
  Wire();
}

void TChangeLocalDirForm::Build() {
  Add(names::kPathEdit, forms::TElementKind::Edit, "");
  Add(names::kTree, forms::TElementKind::Other, "");
  Add(names::kOkButton, forms::TElementKind::Button, "", "OK");
  Add(names::kCancelButton, forms::TElementKind::Button, "", "Cancel");
}

void TChangeLocalDirForm::Wire() {
  OnChange(names::kTree, [this] { SetPath(TreeDirectory()); });
  // Going through Click on "OK" means a double click closes the dialog with mrOK through the same
  // handler as the button.
  OnDoubleClick(names::kTree, [this] { Click(names::kOkButton); });
  OnClick(names::kOkButton, [this] { CloseModal(forms::mrOK); });
  OnClick(names::kCancelButton, [this] { CloseModal(forms::mrCancel); });
}

void TChangeLocalDirForm::SetTreeDirectory(const std::string& folder) {
  SetText(names::kTree, folder);
  SetPath(folder);
}

int TChangeLocalDirForm::Execute() { return ShowModal(); }

}  // namespace drelm::client

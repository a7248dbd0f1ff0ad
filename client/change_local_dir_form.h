#pragma once
// TChangeLocalDirForm: the logic of the dialog "Change Local Directory": a
// tree of the local folders, a path field, "OK" and "Cancel". The window
// tells it the local directory whenever that changes; the tree shows that
// folder selected, and choosing a folder in the tree (the tree's text, set
// by its view) fills the path field. A double click on a folder presses
// "OK". The path field may also be typed into: the window changes to
// whatever it holds, relative to the current directory. Main thread only.
#include <string>

#include "client/change_local_dir_names.h"
#include "forms/form.h"

namespace drelm::client {

class TChangeLocalDirForm : public forms::TForm {
 public:
  TChangeLocalDirForm();

  // The folder the tree shows selected; setting it also fills the path field.
  const std::string& TreeDirectory() const { return Text(change_local_dir_names::kTree); }
  void SetTreeDirectory(const std::string& folder);

  const std::string& Path() const { return Text(change_local_dir_names::kPathEdit); }
  void SetPath(const std::string& path) { SetText(change_local_dir_names::kPathEdit, path); }

  // Shows the dialog modally; mrOK when "OK" was pressed.
  int Execute();

 private:
  void Build();
  void Wire();
};

}  // namespace drelm::client

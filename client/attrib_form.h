#pragma once
// TAttribForm: the logic of the dialog "UNIX File Flags". Three groups
// (Owner, Group, Public) of the boxes Read (4), Write (2) and Execute/List
// (1); every box click sets the number field to the permission as three
// octal digits (rwxr-xr-x: "755"). The field may also be edited by hand;
// its text is used as it stands. Main thread only.
#include <string>

#include "client/file_dialog_names.h"
#include "forms/form.h"

namespace drelm::client {

class TAttribForm : public forms::TForm {
 public:
  TAttribForm();

  // Sets the nine boxes from a listing's permission text ("drwxr-x---"):
  // characters 2 to 10, a box checked unless its character is "-". False
  // (nothing changed) for a text shorter than 10 characters.
  bool Fill(const std::string& flags);
  // The number field's text.
  const std::string& Mode() const { return Text(attrib_names::kNumberField); }

 private:
  void BoxClicked();
};

}  // namespace drelm::client

#pragma once
// The message box of the client: a text, a kind (the caption and icon) and a
// set of buttons in; the pressed button out. The box is modal for the whole
// program. Closing it without a button counts as Cancel.
#include <string>

#include "language/dialog_captions.h"

namespace drelm::forms {

enum TButtonSet { bsOK = 0, bsYesNo = 1, bsOKCancel = 2, bsYesNoCancel = 3 };

// The results, with the numbers the platform gives them.
enum TModalResult { mrNone = 0, mrOK = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

using language::TMessageKind;

class TMessageBoxes {
 public:
  virtual ~TMessageBoxes() = default;
  // `caption` is the DialogCaptions text of the kind.
  virtual int MessageBox(const std::string& text, const std::string& caption, TMessageKind kind,
                         TButtonSet buttons) = 0;
};

}  // namespace drelm::forms

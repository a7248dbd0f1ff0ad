#pragma once
// TTimerForm: the queue timer dialog's controls with their built-in texts.
// The main window builds one for every showing, lets the language file
// replace its captions by component name, and hands the texts to the front
// end's dialog, which draws the pickers itself. Main thread only.
#include "client/queue_timer.h"
#include "client/timer_form_names.h"
#include "forms/form.h"

namespace drelm::client {

class TTimerForm : public forms::TForm {
 public:
  TTimerForm();

  // The captions as they stand now (after translation).
  TTimerTexts Texts() const;
};

}  // namespace drelm::client

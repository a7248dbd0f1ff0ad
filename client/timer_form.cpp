/*
 * Builds the timer dialog's form with its default captions. It also reads those captions back as a
 * TTimerTexts, including any a language file has replaced.
 */
#include "client/timer_form.h"

namespace drelm::client {

namespace names = timer_form_names;

TTimerForm::TTimerForm() : TForm(names::kForm, "") {
  // A default TTimerTexts supplies the starting captions, so the form and the struct begin from
  // the same texts.
  const TTimerTexts texts;
  Add(names::kCurrentTimeLabel, forms::TElementKind::Label, "", texts.CurrentTime);
  Add(names::kCurrentTimeEdit, forms::TElementKind::Edit, "");
  Add(names::kStartAtLabel, forms::TElementKind::Label, "", texts.StartAt);
  // The pickers have no kind of their own, so they are added as Other with no caption.
  Add(names::kDatePicker, forms::TElementKind::Other, "");
  Add(names::kTimePicker, forms::TElementKind::Other, "");
  Add(names::kSetButton, forms::TElementKind::Button, "", texts.SetTimer);
  Add(names::kStopButton, forms::TElementKind::Button, "", texts.StopTimer);
}

// Each caption is read back from the form, so any replacement made by a language file reaches the
// dialog request.
TTimerTexts TTimerForm::Texts() const {
  TTimerTexts texts;
  texts.CurrentTime = Element(names::kCurrentTimeLabel).Caption;
  texts.StartAt = Element(names::kStartAtLabel).Caption;
  texts.SetTimer = Element(names::kSetButton).Caption;
  texts.StopTimer = Element(names::kStopButton).Caption;
  return texts;
}

}  // namespace drelm::client

#pragma once
// What a window logic asks of whatever draws it: show the new state of one
// element, run the window modally and end that, and move the focus. The Qt
// windows implement it; tests record the calls. Main thread only.
#include <string>

#include "forms/form_element.h"

namespace drelm::forms {

class TFormView {
 public:
  virtual ~TFormView() = default;
  // The element's state changed; `property` says which part.
  virtual void ElementChanged(const TElement& element, TElementProperty property) = 0;
  // Shows the window modally and returns when EndModal was called (or the
  // user closed the window, which counts as mrCancel).
  virtual void RunModal() = 0;
  virtual void EndModal() = 0;
  virtual void SetFocus(const std::string& elementName) = 0;
};

}  // namespace drelm::forms

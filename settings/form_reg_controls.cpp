/*
 * Adapts a named element of a form to the edit and check-box interfaces of registry-bound
 * controls; every read and write goes through the form by element name. Each constructor looks the
 * element up once. For an edit whose element has LowerCase set, text is lowered in both
 * directions. The check box sets its state quietly and forwards OnClick to the element's click.
 */
#include "settings/form_reg_controls.h"

#include <utility>

#include "engine/text_tools.h"

namespace drelm::settings {

TFormRegEdit::TFormRegEdit(forms::TForm& form, std::string element)
    : form_(form), element_(std::move(element)) {
  form_.Element(element_);
}

std::string TFormRegEdit::Text() const {
  const forms::TElement& element = form_.Element(element_);
  // With LowerCase set, "ABC.txt" reads as "abc.txt".
  return element.LowerCase ? engine::AsciiLowerCopy(element.Text) : element.Text;
}

void TFormRegEdit::SetText(const std::string& text) {
  form_.SetText(element_, form_.Element(element_).LowerCase ? engine::AsciiLowerCopy(text) : text);
}

TFormRegCheckbox::TFormRegCheckbox(forms::TForm& form, std::string element)
    : form_(form), element_(std::move(element)) {
  form_.Element(element_);
  // The element's own click handler runs when the variable changes the state.
  OnClick = [this](TRegCheckbox&) { form_.Click(element_); };
}

bool TFormRegCheckbox::Checked() const { return form_.Checked(element_); }

void TFormRegCheckbox::SetChecked(bool checked) { form_.SetCheckedQuietly(element_, checked); }

}  // namespace drelm::settings

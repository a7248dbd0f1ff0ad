/*
 * Builds the permission dialog and keeps its number field in step with the nine boxes. kBoxes
 * holds three boxes per group, with groups in owner, group, public order and boxes in read, write,
 * execute order, so index g*3+b is box b of group g.
 */
#include "client/attrib_form.h"

#include "settings/caption_colors.h"

namespace drelm::client {

namespace names = attrib_names;
using forms::TElementKind;

TAttribForm::TAttribForm() : TForm(names::kForm, "UNIX File Flags") {
  Add(settings::kCaptionBarElement, TElementKind::Other, "", "UNIX File Flags");
  const char* groups[3] = {names::kOwnerGroup, names::kGroupGroup, names::kPublicGroup};
  const char* groupCaptions[3] = {"Owner", "Group", "Public"};
  const char* boxCaptions[3] = {"Read", "Write", "Execute/List"};
  for (int g = 0; g < 3; ++g) {
    Add(groups[g], TElementKind::GroupBox, "", groupCaptions[g]);
    for (int b = 0; b < 3; ++b) {
      Add(names::kBoxes[g * 3 + b], TElementKind::CheckBox, groups[g], boxCaptions[b]);
      OnClick(names::kBoxes[g * 3 + b], [this] { BoxClicked(); });
    }
  }
  Add(names::kNumericGroup, TElementKind::GroupBox, "", "Numeric");
  Add(names::kNumberField, TElementKind::Edit, names::kNumericGroup);
  // The field starts as a single "0" until a box is clicked or Fill runs.
  SetText(names::kNumberField, std::string(1, '0'));
  Add(names::kNumberHint, TElementKind::Label, names::kNumericGroup, "1 = Execute, 2 = Write, 4 = Read");
  Add(names::kSetButton, TElementKind::Button, "", "Set Attributes");
  Add(names::kCancelButton, TElementKind::Button, "", "Cancel");
  OnClick(names::kSetButton, [this] { CloseModal(forms::mrOK); });
  OnClick(names::kCancelButton, [this] { CloseModal(forms::mrCancel); });
}

void TAttribForm::BoxClicked() {
  // Read, write and execute weigh 4, 2 and 1 within a group, so read plus execute checked in one
  // group gives the digit 5.
  static constexpr int kBits[3] = {4, 2, 1};
  char digits[3] = {};
  for (int g = 0; g < 3; ++g) {
    int value = 0;
    for (int b = 0; b < 3; ++b)
      if (Checked(names::kBoxes[g * 3 + b])) value += kBits[b];
    digits[g] = static_cast<char>('0' + value);
  }
  SetText(names::kNumberField, std::string(digits, sizeof digits));
}

bool TAttribForm::Fill(const std::string& flags) {
  if (flags.size() < 10) return false;
  // The first character is the file type and is skipped, so box i reads character i+1:
  // "drwxr-x---" checks the owner's three boxes and the group's read and execute.
  for (int i = 0; i < 9; ++i) SetChecked(names::kBoxes[i], flags[static_cast<std::size_t>(i) + 1] != '-');
  BoxClicked();
  return true;
}

}  // namespace drelm::client

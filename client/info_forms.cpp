/*
 * Builds the two read-only dialogs and fills them in. Each constructor adds the caption bar, pairs
 * of a label and a read-only edit, and an "OK" button that closes the dialog with mrOK. Each Show
 * writes the values into those edits; TDirInfoForm's Show also sets the window caption, the
 * caption bar and the path label.
 */
#include "client/info_forms.h"

#include "client/byte_size.h"
#include "settings/caption_colors.h"

namespace drelm::client {

using forms::TElementKind;

TDirInfoForm::TDirInfoForm() : TForm(dir_info_names::kForm, "Directory Info") {
  namespace names = dir_info_names;
  Add(settings::kCaptionBarElement, TElementKind::Other, "", "Directory Info");
  Add(names::kPathLabel, TElementKind::Label, "", "");
  // The captions, the value names and names::kCaptions are matched by position, so these arrays
  // and kCaptions must keep the same order and six entries.
  const char* captions[6] = {"Total Size:",    "Total Files:",    "Total Directories",
                             "Selected Size:", "Selected Files:", "Selected Directories:"};
  const char* values[6] = {names::kTotalSize,    names::kTotalFiles,    names::kTotalDirectories,
                           names::kSelectedSize, names::kSelectedFiles, names::kSelectedDirectories};
  for (int i = 0; i < 6; ++i) {
    Add(names::kCaptions[i], TElementKind::Label, "", captions[i]);
    // The value edits are read-only, so the dialog only shows sums the caller computed.
    Add(values[i], TElementKind::Edit, "").ReadOnly = true;
  }
  Add(names::kOkButton, TElementKind::Button, "", "OK");
  OnClick(names::kOkButton, [this] { CloseModal(forms::mrOK); });
}

// The same caption goes to the window and to its caption bar. The two sizes pass through
// FormatByteSize64, and the four counts are written as plain decimal numbers.
void TDirInfoForm::Show(const std::string& caption, const std::string& path, const TDirInfoSums& sums) {
  namespace names = dir_info_names;
  SetCaption(Name(), caption);
  SetCaption(settings::kCaptionBarElement, caption);
  SetCaption(names::kPathLabel, path);
  SetText(names::kTotalSize, FormatByteSize64(sums.TotalSize));
  SetText(names::kTotalFiles, std::to_string(sums.TotalFiles));
  SetText(names::kTotalDirectories, std::to_string(sums.TotalDirectories));
  SetText(names::kSelectedSize, FormatByteSize64(sums.SelectedSize));
  SetText(names::kSelectedFiles, std::to_string(sums.SelectedFiles));
  SetText(names::kSelectedDirectories, std::to_string(sums.SelectedDirectories));
}

// Builds four label and field pairs in one loop; lines and fields are matched by position.
TInfoForm::TInfoForm() : TForm(server_info_names::kForm, "Server Information") {
  namespace names = server_info_names;
  Add(settings::kCaptionBarElement, TElementKind::Other, "", "Server Information");
  const std::pair<const char*, const char*> lines[4] = {
      {names::kHostLabel, "Hostname:"},
      {names::kAddressLabel, "IP:"},
      {names::kSystemLabel, "Server Decription:"},
      {names::kResumeLabel, "Server supports resuming of broken downloads:"}};
  const char* fields[4] = {names::kHostField, names::kAddressField, names::kSystemField, names::kResumeField};
  for (int i = 0; i < 4; ++i) {
    Add(lines[i].first, TElementKind::Label, "", lines[i].second);
    Add(fields[i], TElementKind::Edit, "").ReadOnly = true;
  }
  // The resume field reads "yes" until Show writes the caller's text over it.
  Mutable(names::kResumeField).Text = "yes";
  Add(names::kOkButton, TElementKind::Button, "", "OK");
  OnClick(names::kOkButton, [this] { CloseModal(forms::mrOK); });
}

void TInfoForm::Show(const std::string& host, const std::string& address, const std::string& system,
                     const std::string& resumes) {
  namespace names = server_info_names;
  SetText(names::kHostField, host);
  SetText(names::kAddressField, address);
  SetText(names::kSystemField, system);
  SetText(names::kResumeField, resumes);
}

}  // namespace drelm::client

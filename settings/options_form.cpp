/*
 * Builds the options dialog's element tree and attaches its click handlers. The constructor runs
 * Build, which adds every page, group and control by its fixed name and sets the starting enabled
 * states, then Wire, which hooks those names to handlers. The handlers open chooser dialogs
 * through Choosers when it is set, keep the sound rows and proxy fields enabled to match their
 * check boxes and radio buttons, and write chosen values back into fields or samples. samples_ and
 * sampleFont_ hold the picked colors and font. Execute refreshes the samples from
 * MainCaptionColors before showing, and Accept passes them to OnAcceptColors.
 */
#include "settings/options_form.h"

#include <utility>

#include "platform/text_format.h"

namespace drelm::settings {

using forms::TElement;
using forms::TElementKind;
using namespace options_names;

// One row per event sound, in the order the Sounds page lists them; Build and Wire both walk this
// table, so a row added here gets its controls and handlers.
const TOptionsForm::TSoundRow TOptionsForm::kSoundRows[5] = {
    {kConnectSoundCheckBox, kConnectSoundEdit, kConnectSoundButton},
    {kDownloadSoundCheckBox, kDownloadSoundEdit, kDownloadSoundButton},
    {kUploadSoundCheckBox, kUploadSoundEdit, kUploadSoundButton},
    {kFailureSoundCheckBox, kFailureSoundEdit, kFailureSoundButton},
    {kSnatchSoundCheckBox, kSnatchSoundEdit, kSnatchSoundButton},
};

namespace {

// Indexed like samples_: 0 first color, 1 second color, 2 text color.
const char* const kColorSamples[3] = {kFirstColorSample, kSecondColorSample, kTextColorSample};

}  // namespace

// Build must run first: Wire attaches handlers to elements by the names Build added.
TOptionsForm::TOptionsForm() : TForm(kForm, "Options") {
  Build();
  Wire();
}

void TOptionsForm::Build() {
  // The caption bar element is added first, owned by no element.
  Add(kCaptionBarElement, TElementKind::Other, "");
  auto page = [this](const char* name, const char* caption) {
    Add(name, TElementKind::TabSheet, kPages, caption);
  };
  auto group = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::GroupBox, owner, caption);
  };
  auto label = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::Label, owner, caption);
  };
  auto check = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::CheckBox, owner, caption);
  };
  // Returns the element so callers can set more fields, as the sound rows do with Enabled.
  auto edit = [this](const char* name, const char* owner, bool lower = false) {
    TElement& e = Add(name, TElementKind::Edit, owner);
    e.LowerCase = lower;
    return &e;
  };
  auto number = [this](const char* name, const char* owner) { Add(name, TElementKind::NumEdit, owner); };
  auto speed = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::SpeedButton, owner, caption);
  };

  // Items lists the page captions in the order the pages are added below.
  TElement& pages = Add(kPages, TElementKind::PageControl, "");
  pages.Items = {"Appearance", "Files",       "Transfers", "Sounds",
                 "Firewall",   "Connections", "HTTP",      "File Types"};
  page(kAppearancePage, "Appearance");
  page(kFilesPage, "Files");
  page(kTransfersPage, "Transfers");
  page(kSoundsPage, "Sounds");
  page(kFirewallPage, "Firewall");
  page(kConnectionsPage, "Connections");
  page(kHttpPage, "HTTP");
  page(kFileTypesPage, "File Types");

  // Appearance
  group(kFontGroup, kAppearancePage, "Main Window Font");
  // The starting caption matches sampleFont_'s default, "MS Sans Serif", 8.
  label(kFontSample, kFontGroup, "MS Sans Serif, 8");
  speed(kFontButton, kFontGroup, "...");
  group(kGradientGroup, kAppearancePage, "Title Bar Gradient");
  label(kFirstColorLabel, kGradientGroup, "First Color");
  speed(kFirstColorButton, kGradientGroup, "...");
  Add(kFirstColorSample, TElementKind::Panel, kGradientGroup);
  label(kSecondColorLabel, kGradientGroup, "Second Color");
  speed(kSecondColorButton, kGradientGroup, "...");
  Add(kSecondColorSample, TElementKind::Panel, kGradientGroup);
  label(kTextColorLabel, kGradientGroup, "Font Color");
  speed(kTextColorButton, kGradientGroup, "...");
  Add(kTextColorSample, TElementKind::Panel, kGradientGroup);
  group(kUpdateGroup, kAppearancePage, "Update Checker");
  check(kUpdateCheckBox, kUpdateGroup, "Check for updates on program startup once a week");

  // Files
  group(kMiscFilesGroup, kFilesPage, "Misc File Settings");
  check(kAddToRecentCheckBox, kMiscFilesGroup, "Add downloaded files to Recent Files");
  check(kRecycleBinCheckBox, kMiscFilesGroup, "Delete to Recycle Bin");
  group(kLogFilesGroup, kFilesPage, "Log Files");
  check(kLogCommandsCheckBox, kLogFilesGroup, "Log FTP commands and responses (ftpcmd.txt)");
  check(kLogDownloadsCheckBox, kLogFilesGroup, "Log Downloads (download.txt)");
  check(kLogUploadsCheckBox, kLogFilesGroup, "Log Uploads (upload.txt)");
  label(kLogFilesNote, kLogFilesGroup,
        "Logfiles are placed in program directory, and they are flushed after 500 KB Size");

  // Transfers
  group(kFtpGroup, kTransfersPage, "FTP Options");
  check(kRemoveFailedJobsCheckBox, kFtpGroup, "Remove jobs from queue when all login attempts fail.");
  label(kListCommandLabel, kFtpGroup, "LIST command:");
  edit(kListCommandEdit, kFtpGroup);
  group(kQueueGroup, kTransfersPage, "Queue Options");
  label(kUrlFolderLabel, kQueueGroup, "URL Download local dir (leave empty for current)");
  edit(kUrlFolderEdit, kQueueGroup);
  speed(kUrlFolderButton, kQueueGroup, "...");

  // Sounds
  group(kSoundsGroup, kSoundsPage, "Event Sounds");
  const char* soundCaptions[5] = {"Play on Connect", "Play on Download", "Play on Upload", "Play on Failure",
                                  "Play on URL Snatch"};
  // The file fields and "..." buttons start disabled; the row's check box handler in Wire enables
  // them.
  for (int i = 0; i < 5; ++i) {
    check(kSoundRows[i].CheckBox, kSoundsGroup, soundCaptions[i]);
    edit(kSoundRows[i].Edit, kSoundsGroup)->Enabled = false;
    speed(kSoundRows[i].Button, kSoundsGroup, "...");
    // speed returns nothing, so the button is fetched again through Mutable to disable it.
    Mutable(kSoundRows[i].Button).Enabled = false;
  }

  // Firewall
  group(kFirewallGroup, kFirewallPage, "Firewall Settings");
  // "Do not use" starts checked; the other radios carry tags 1 to 3.
  Add(kNoProxyRadio, TElementKind::RadioButton, kFirewallGroup, "Do not use").Checked = true;
  Add(kPassiveModeRadio, TElementKind::RadioButton, kFirewallGroup, "PASV Mode").Tag = 1;
  Add(kUserAtHostRadio, TElementKind::RadioButton, kFirewallGroup, "USER@HOST").Tag = 2;
  Add(kUserAtHostLoginRadio, TElementKind::RadioButton, kFirewallGroup, "USER@HOST + Login").Tag = 3;
  label(kProxyHostLabel, kFirewallGroup, "Proxy Host:Port:");
  edit(kProxyHostEdit, kFirewallGroup);
  label(kProxyUserLabel, kFirewallGroup, "User:");
  edit(kProxyUserEdit, kFirewallGroup);
  label(kProxyPasswordLabel, kFirewallGroup, "Password:");
  edit(kProxyPasswordEdit, kFirewallGroup);
  // Only the proxy password field masks its text.
  Mutable(kProxyPasswordEdit).Password = true;

  // Connections
  group(kConnectionGroup, kConnectionsPage, "Default Connection Settings");
  label(kTimeoutLabel, kConnectionGroup, "Connection timeout:");
  number(kTimeoutEdit, kConnectionGroup);
  label(kTimeoutUnit, kConnectionGroup, "(seconds)");
  label(kIdleTimeoutLabel, kConnectionGroup, "Idle timeout for threads:");
  number(kIdleTimeoutEdit, kConnectionGroup);
  label(kIdleTimeoutUnit, kConnectionGroup, "(seconds)");
  label(kRetryDelayLabel, kConnectionGroup, "Delay between login retries:");
  number(kRetryDelayEdit, kConnectionGroup);
  label(kRetryDelayUnit, kConnectionGroup, "(seconds)");
  label(kLoginAttemptsLabel, kConnectionGroup, "Number of login attempts:");
  number(kLoginAttemptsEdit, kConnectionGroup);

  // HTTP
  group(kHttpProxyGroup, kHttpPage, "HTTP Proxy");
  edit(kHttpProxyEdit, kHttpProxyGroup);
  group(kUrlSnatcherGroup, kHttpPage, "URL Snatcher");
  // LowerCase makes the bound edit show and take its text in lower case, here and for the ASCII
  // file types.
  edit(kSnatchIgnoreEdit, kUrlSnatcherGroup, true);
  label(kSnatchIgnoreLabel, kUrlSnatcherGroup, "Ignore the following file types, e.g. \".html.htm.txt\"");

  // File Types
  group(kAsciiTypesGroup, kFileTypesPage, "ASCII File Types");
  edit(kAsciiTypesEdit, kAsciiTypesGroup, true);

  Add(kAcceptButton, TElementKind::Button, "", "Accept");
  Add(kCancelButton, TElementKind::Button, "", "Cancel");
  // Run once the radios exist: with "Do not use" checked, all three proxy fields start disabled.
  UpdateProxyFields();
}

void TOptionsForm::Wire() {
  // With no Choosers set, the chooser buttons do nothing.
  OnClick(kFontButton, [this] {
    if (!Choosers) return;
    if (std::optional<TFontChoice> font = Choosers->ChooseFont(sampleFont_)) SetSampleFont(*font);
  });
  // i is captured by value so each button edits its own sample: button i sets samples_[i] and
  // panel kColorSamples[i].
  for (int i = 0; i < 3; ++i) {
    OnClick(i == 0   ? kFirstColorButton
            : i == 1 ? kSecondColorButton
                     : kTextColorButton,
            [this, i] {
              if (!Choosers) return;
              if (std::optional<TColor> color = Choosers->ChooseColor(samples_[i])) SetSampleColor(i, *color);
            });
  }
  // row is copied into each handler, so the handlers do not depend on the loop variable.
  for (const TSoundRow& row : kSoundRows) {
    OnClick(row.CheckBox, [this, row] {
      // Edit and button follow the check box. When a loaded setting changes the box, the bound
      // check box runs this handler too, so the enabled states match the loaded value.
      SetEnabled(row.Edit, Checked(row.CheckBox));
      SetEnabled(row.Button, Checked(row.CheckBox));
    });
    OnClick(row.Button, [this, row] {
      if (!Choosers) return;
      // The chosen path goes into the file field; a store pass later takes it from there into the
      // bound variable.
      if (std::optional<std::string> file = Choosers->ChooseWaveFile(WaveFolder)) SetText(row.Edit, *file);
    });
  }
  OnClick(kUrlFolderButton, [this] {
    if (!Choosers) return;
    // The folder chooser starts at the folder currently in the field and has an empty title.
    if (std::optional<std::string> folder = Choosers->ChooseFolder("", Text(kUrlFolderEdit)))
      SetText(kUrlFolderEdit, *folder);
  });
  // Each firewall radio recomputes the proxy fields after a click, whatever its tag.
  for (const char* radio : {kUserAtHostRadio, kPassiveModeRadio, kNoProxyRadio, kUserAtHostLoginRadio}) {
    OnClick(radio, [this] { UpdateProxyFields(); });
  }
  OnClick(kAcceptButton, [this] {
    // Accept reports the three samples in the order First, Second, Text before closing with mrOK;
    // Cancel reports nothing.
    if (OnAcceptColors) OnAcceptColors({samples_[0], samples_[1], samples_[2]});
    CloseModal(forms::mrOK);
  });
  OnClick(kCancelButton, [this] { CloseModal(forms::mrCancel); });
}

// E.g. Name "Arial", Size 10 gives the caption "Arial, 10".
void TOptionsForm::SetSampleFont(const TFontChoice& font) {
  sampleFont_ = font;
  SetCaption(kFontSample, platform::FormatText("%s, %d", {font.Name, font.Size}));
}

// index is not range-checked; valid values are 0 to 2.
TColor TOptionsForm::SampleColor(int index) const { return samples_[index]; }

void TOptionsForm::SetSampleColor(int index, TColor color) {
  samples_[index] = color;
  // The sample panel takes the color as its int value.
  SetValue(kColorSamples[index], static_cast<int>(color));
}

// The host field is enabled for either USER@HOST radio, user and password only for "USER@HOST +
// Login"; PASV or "Do not use" disables all three.
void TOptionsForm::UpdateProxyFields() {
  const bool userAtHost = Checked(kUserAtHostRadio) || Checked(kUserAtHostLoginRadio);
  SetEnabled(kProxyHostEdit, userAtHost);
  SetEnabled(kProxyUserEdit, Checked(kUserAtHostLoginRadio));
  SetEnabled(kProxyPasswordEdit, Checked(kUserAtHostLoginRadio));
}

// Each showing resets the samples to the main window's current colors, so a pick left by an
// earlier Cancel is replaced. Without MainCaptionColors the samples keep their last values.
int TOptionsForm::Execute() {
  if (MainCaptionColors) {
    const TCaptionColors colors = MainCaptionColors();
    SetSampleColor(0, colors.First);
    SetSampleColor(1, colors.Second);
    SetSampleColor(2, colors.Text);
    ShowCaptionColors(*this, colors);
  }
  return ShowModal();
}

}  // namespace drelm::settings

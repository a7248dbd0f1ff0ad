/*
 * Groups the names by dialog page, in the order Build adds the elements. The number in a string
 * follows neither page nor screen order, e.g. "RegCheckbox12" is on the first page and
 * "RadioButton3" comes first among the radios. So code must always use the C++ constant, never
 * build or guess a string. Every element that Build adds, the dialog itself included, has exactly
 * one constant here.
 */
#pragma once
// The component names of the options dialog's elements, one C++ name each.
// The strings are the names the language file addresses, so they never
// change; the C++ names say what the element is. The dialog's logic, the
// settings module (which binds settings to these controls), the Qt dialog and
// the tests use these. Plain constants; any thread.
namespace drelm::settings::options_names {

// Passed to TForm as the dialog's own name.
inline constexpr const char* kForm = "OptionsForm";  // the dialog itself

// The page control that owns all eight tab sheets; its Items give the tab captions.
inline constexpr const char* kPages = "PageControl1";
// The tab sheets are numbered in page order, Appearance first.
inline constexpr const char* kAppearancePage = "TabSheet1";
inline constexpr const char* kFilesPage = "TabSheet2";
inline constexpr const char* kTransfersPage = "TabSheet3";
inline constexpr const char* kSoundsPage = "TabSheet4";
inline constexpr const char* kFirewallPage = "TabSheet5";
inline constexpr const char* kConnectionsPage = "TabSheet6";
inline constexpr const char* kHttpPage = "TabSheet7";
inline constexpr const char* kFileTypesPage = "TabSheet8";

// ---- Appearance ------------------------------------------------------------------------
inline constexpr const char* kFontGroup = "GroupBox1";
// Build sets its starting caption to the default sample font.
inline constexpr const char* kFontSample = "Label1";  // shows "name, size" in the chosen font
inline constexpr const char* kFontButton = "SpeedButton1";
inline constexpr const char* kGradientGroup = "GroupBox2";
inline constexpr const char* kFirstColorLabel = "Label2";
inline constexpr const char* kFirstColorButton = "SpeedButton2";
// The three sample panels show the colors kept in samples_, in index order 0, 1, 2.
inline constexpr const char* kFirstColorSample = "Panel1";
inline constexpr const char* kSecondColorLabel = "Label3";
inline constexpr const char* kSecondColorButton = "SpeedButton3";
inline constexpr const char* kSecondColorSample = "Panel2";
inline constexpr const char* kTextColorLabel = "Label4";
inline constexpr const char* kTextColorButton = "SpeedButton4";
inline constexpr const char* kTextColorSample = "Panel3";
inline constexpr const char* kUpdateGroup = "GroupBox3";
// Bound to a setting, like every "RegCheckbox" name.
inline constexpr const char* kUpdateCheckBox = "RegCheckbox12";  // check for updates weekly

// ---- Files ---------------------------------------------------------------------------------
inline constexpr const char* kMiscFilesGroup = "GroupBox4";
// The Files page check boxes are numbered from 1 in their screen order.
inline constexpr const char* kAddToRecentCheckBox = "RegCheckbox1";
inline constexpr const char* kRecycleBinCheckBox = "RegCheckbox2";
inline constexpr const char* kLogFilesGroup = "GroupBox5";
inline constexpr const char* kLogCommandsCheckBox = "RegCheckbox3";
inline constexpr const char* kLogDownloadsCheckBox = "RegCheckbox4";
inline constexpr const char* kLogUploadsCheckBox = "RegCheckbox5";
inline constexpr const char* kLogFilesNote = "Label5";

// ---- Transfers -----------------------------------------------------------------------------
inline constexpr const char* kFtpGroup = "GroupBox6";
inline constexpr const char* kRemoveFailedJobsCheckBox = "RegCheckbox6";
inline constexpr const char* kListCommandLabel = "Label6";
// The LIST command field; its string number is above the URL folder's even though it comes first
// on the page.
inline constexpr const char* kListCommandEdit = "RegEdit8";
inline constexpr const char* kQueueGroup = "GroupBox7";
inline constexpr const char* kUrlFolderLabel = "Label7";
// Its "..." button opens the folder chooser at the field's current text.
inline constexpr const char* kUrlFolderEdit = "RegEdit6";  // where URL downloads land
inline constexpr const char* kUrlFolderButton = "SpeedButton10";

// ---- Sounds: a check box, a wave file field and its "..." button per event ------------------------
inline constexpr const char* kSoundsGroup = "GroupBox8";
// Each sound event has a check box, file field and button; kSoundRows lists them in this order.
inline constexpr const char* kConnectSoundCheckBox = "RegCheckbox7";
inline constexpr const char* kConnectSoundEdit = "RegEdit1";
inline constexpr const char* kConnectSoundButton = "SpeedButton5";
inline constexpr const char* kDownloadSoundCheckBox = "RegCheckbox8";
inline constexpr const char* kDownloadSoundEdit = "RegEdit2";
inline constexpr const char* kDownloadSoundButton = "SpeedButton6";
inline constexpr const char* kUploadSoundCheckBox = "RegCheckbox9";
inline constexpr const char* kUploadSoundEdit = "RegEdit3";
inline constexpr const char* kUploadSoundButton = "SpeedButton7";
inline constexpr const char* kFailureSoundCheckBox = "RegCheckbox10";
inline constexpr const char* kFailureSoundEdit = "RegEdit4";
inline constexpr const char* kFailureSoundButton = "SpeedButton8";
inline constexpr const char* kSnatchSoundCheckBox = "RegCheckbox11";
inline constexpr const char* kSnatchSoundEdit = "RegEdit5";
inline constexpr const char* kSnatchSoundButton = "SpeedButton9";

// ---- Firewall ------------------------------------------------------------------------------
inline constexpr const char* kFirewallGroup = "GroupBox9";
// "Do not use" starts checked. Its string number is 3 although it is the first radio; the radios
// are listed in screen order.
inline constexpr const char* kNoProxyRadio = "RadioButton3";
inline constexpr const char* kPassiveModeRadio = "RadioButton2";
inline constexpr const char* kUserAtHostRadio = "RadioButton1";
inline constexpr const char* kUserAtHostLoginRadio = "RadioButton4";
inline constexpr const char* kProxyHostLabel = "Label8";
// Enabled for both USER@HOST radios.
inline constexpr const char* kProxyHostEdit = "EnhEdit1";  // host:port
inline constexpr const char* kProxyUserLabel = "Label9";
inline constexpr const char* kProxyUserEdit = "EnhEdit2";
inline constexpr const char* kProxyPasswordLabel = "Label10";
// The only masked field; enabled only for "USER@HOST + Login", like the user field.
inline constexpr const char* kProxyPasswordEdit = "EnhEdit3";

// ---- Connections ---------------------------------------------------------------------------
inline constexpr const char* kConnectionGroup = "GroupBox10";
inline constexpr const char* kTimeoutLabel = "Label11";
// The NumEdit numbers do not follow screen order: idle timeout is 4, retry delay 3, login attempts
// 2.
inline constexpr const char* kTimeoutEdit = "NumEdit1";
inline constexpr const char* kTimeoutUnit = "Label12";
inline constexpr const char* kIdleTimeoutLabel = "Label13";
inline constexpr const char* kIdleTimeoutEdit = "NumEdit4";
inline constexpr const char* kIdleTimeoutUnit = "Label14";
inline constexpr const char* kRetryDelayLabel = "Label15";
inline constexpr const char* kRetryDelayEdit = "NumEdit3";
inline constexpr const char* kRetryDelayUnit = "Label16";
inline constexpr const char* kLoginAttemptsLabel = "Label17";
inline constexpr const char* kLoginAttemptsEdit = "NumEdit2";

// ---- HTTP ----------------------------------------------------------------------------------
inline constexpr const char* kHttpProxyGroup = "GroupBox11";
// The HTTP proxy field has no label of its own; its group caption names it.
inline constexpr const char* kHttpProxyEdit = "RegEdit7";
inline constexpr const char* kUrlSnatcherGroup = "GroupBox12";
// A lower-case field; the label below gives the format, e.g. ".html.htm.txt".
inline constexpr const char* kSnatchIgnoreEdit = "RegEdit9";  // file types the URL snatcher ignores
inline constexpr const char* kSnatchIgnoreLabel = "Label18";

// ---- File Types ----------------------------------------------------------------------------
inline constexpr const char* kAsciiTypesGroup = "GroupBox13";
// Also lower-case; holds the file types treated as ASCII.
inline constexpr const char* kAsciiTypesEdit = "RegEdit10";

// Accept closes with mrOK after reporting the colors; Cancel closes with mrCancel.
inline constexpr const char* kAcceptButton = "Button1";
inline constexpr const char* kCancelButton = "Button2";

}  // namespace drelm::settings::options_names

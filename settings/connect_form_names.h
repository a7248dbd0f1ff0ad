#pragma once
// The component names of the connect dialog's elements, one C++ name each.
// The strings are the names the language file addresses, so they never
// change; the C++ names say what the element is. The dialog's logic, the Qt
// dialog and the tests use these. Plain constants; any thread.
namespace drelm::settings::connect_names {

inline constexpr const char* kForm = "ConnectForm";  // the dialog itself

inline constexpr const char* kPages = "PageControl1";
inline constexpr const char* kLoginPage = "TabSheet1";
inline constexpr const char* kAdvancedPage = "TabSheet2";
inline constexpr const char* kConnectionPage = "TabSheet3";

// ---- Login Information ---------------------------------------------------------------------
inline constexpr const char* kHostLabel = "Label1";
inline constexpr const char* kHostEdit = "Edit1";  // a host name or a URL
inline constexpr const char* kPortLabel = "Label2";
inline constexpr const char* kPortEdit = "NumEdit1";
inline constexpr const char* kAnonymousRadio = "RadioButton2";
inline constexpr const char* kPersonalRadio = "RadioButton1";
inline constexpr const char* kUserLabel = "Label3";
inline constexpr const char* kUserEdit = "Edit2";
inline constexpr const char* kPasswordLabel = "Label4";
inline constexpr const char* kPasswordEdit = "Edit3";
inline constexpr const char* kRemoteDirLabel = "Label5";
inline constexpr const char* kRemoteDirEdit = "Edit5";
// FTP over TLS: one of four choices (engine::TTlsMode).
inline constexpr const char* kEncryptionGroup = "EncryptionGroup";
inline constexpr const char* kTlsIfOfferedRadio = "TlsIfOfferedRadio";
inline constexpr const char* kTlsRequiredRadio = "TlsRequiredRadio";
inline constexpr const char* kTlsImplicitRadio = "TlsImplicitRadio";
inline constexpr const char* kTlsPlainRadio = "TlsPlainRadio";

// ---- Advanced Settings ---------------------------------------------------------------------
inline constexpr const char* kLocalDirLabel = "Label6";
inline constexpr const char* kLocalDirEdit = "Edit4";
inline constexpr const char* kLocalDirButton = "SpeedButton1";
inline constexpr const char* kLoginLimitGroup = "GroupBox1";
inline constexpr const char* kUnlimitedLoginsRadio = "RadioButton3";
inline constexpr const char* kSingleLoginRadio = "RadioButton5";
inline constexpr const char* kLimitedLoginsRadio = "RadioButton4";
inline constexpr const char* kLoginLimitEdit = "NumEdit6";

// ---- Connection Settings -------------------------------------------------------------------
inline constexpr const char* kRetriesLabel = "Label7";
inline constexpr const char* kRetriesEdit = "NumEdit2";
inline constexpr const char* kTimeoutLabel = "Label8";
inline constexpr const char* kTimeoutEdit = "NumEdit3";
inline constexpr const char* kRetryDelayLabel = "Label9";
inline constexpr const char* kRetryDelayEdit = "NumEdit4";
inline constexpr const char* kIdleTimeoutLabel = "Label10";
inline constexpr const char* kIdleTimeoutEdit = "NumEdit5";
inline constexpr const char* kProxyCheckBox = "ProxyCheckbox";

inline constexpr const char* kOkButton = "Button2";
inline constexpr const char* kCancelButton = "Button3";
inline constexpr const char* kClearButton = "Button1";

}  // namespace drelm::settings::connect_names

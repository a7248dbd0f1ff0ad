#pragma once
// The component names of the small dialogs of the file commands: the
// permission dialog, the directory information dialog and the server
// information dialog. They are the keys of the language file's sections
// "AttribForm", "DirInfoForm" and "ServerInfoForm". Plain constants; any thread.
namespace drelm::client::attrib_names {

inline constexpr const char* kForm = "AttribForm";
inline constexpr const char* kOwnerGroup = "GroupBox1";
inline constexpr const char* kGroupGroup = "GroupBox2";
inline constexpr const char* kPublicGroup = "GroupBox3";
inline constexpr const char* kNumericGroup = "GroupBox4";
// The nine boxes: Owner Read, Write, Execute/List, then Group, then Public.
inline constexpr const char* kBoxes[9] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5",
                                          "CheckBox6", "CheckBox7", "CheckBox8", "CheckBox9"};
inline constexpr const char* kNumberField = "NumEdit1";
inline constexpr const char* kNumberHint = "Label1";
inline constexpr const char* kSetButton = "Button1";
inline constexpr const char* kCancelButton = "Button2";

}  // namespace drelm::client::attrib_names

namespace drelm::client::dir_info_names {

inline constexpr const char* kForm = "DirInfoForm";
inline constexpr const char* kPathLabel = "PathLabel";
// The six lines: a caption label and a value label each.
inline constexpr const char* kCaptions[6] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};
inline constexpr const char* kTotalSize = "TotalSizeLabel";
inline constexpr const char* kTotalFiles = "TotalFilesLabel";
inline constexpr const char* kTotalDirectories = "TotalDirsLabel";
inline constexpr const char* kSelectedSize = "SelSizeLabel";
inline constexpr const char* kSelectedFiles = "SelFilesLabel";
inline constexpr const char* kSelectedDirectories = "SelDirsLabel";
inline constexpr const char* kOkButton = "Button1";

}  // namespace drelm::client::dir_info_names

namespace drelm::client::server_info_names {

inline constexpr const char* kForm = "ServerInfoForm";  // also its language section
inline constexpr const char* kHostLabel = "Label1";
inline constexpr const char* kHostField = "Edit1";
inline constexpr const char* kAddressLabel = "Label2";
inline constexpr const char* kAddressField = "Edit2";
inline constexpr const char* kSystemLabel = "Label3";
inline constexpr const char* kSystemField = "Edit3";
inline constexpr const char* kResumeLabel = "Label4";
inline constexpr const char* kResumeField = "Edit4";
inline constexpr const char* kOkButton = "Button1";

}  // namespace drelm::client::server_info_names

#pragma once
// The component names of the remote change-directory dialog. Plain
// constants; any thread.
namespace drelm::client::change_remote_dir_names {

inline constexpr const char* kForm = "ChangeRemoteDirForm";
inline constexpr const char* kPathCombo = "ComboBox1";  // the path field and its history
inline constexpr const char* kTree = "TreeView1";
inline constexpr const char* kChangeButton = "Button1";  // "Change Directory", the default
inline constexpr const char* kRootButton = "Button2";    // "Change To Root"
inline constexpr const char* kCancelButton = "Button3";

}  // namespace drelm::client::change_remote_dir_names

#pragma once
// The component names of the local change-directory dialog. Plain
// constants; any thread.
namespace drelm::client::change_local_dir_names {

inline constexpr const char* kForm = "ChangeLocalDirForm";
inline constexpr const char* kPathEdit = "Edit1";  // the folder to change to
inline constexpr const char* kTree = "TreeView1";  // the local folders; its text is the chosen one
inline constexpr const char* kOkButton = "Button1";
inline constexpr const char* kCancelButton = "Button2";

}  // namespace drelm::client::change_local_dir_names

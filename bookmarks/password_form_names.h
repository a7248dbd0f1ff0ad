#pragma once
// The component names of the password prompt's elements, one C++ name each.
// The strings are the names the language file addresses, so they never
// change; the C++ names say what the element is. Plain constants; any thread.
namespace drelm::bookmarks::password_names {

inline constexpr const char* kForm = "PasswordForm";  // the dialog itself
inline constexpr const char* kPasswordLabel = "Label1";
inline constexpr const char* kConfirmLabel = "Label2";
inline constexpr const char* kPasswordEdit = "Edit1";
inline constexpr const char* kConfirmEdit = "Edit2";  // shown only when the password is set anew
inline constexpr const char* kOkButton = "Button1";
inline constexpr const char* kCancelButton = "Button2";

}  // namespace drelm::bookmarks::password_names

#pragma once
// The component names of the bookmark manager's window, as its language
// sections key them: "BookmarkForm" for the window, the list's columns and
// the buttons, and one section per menu ("BookmarkForm.MainMenu",
// "BookmarkForm.ViewStyleMenu", "BookmarkForm.TreePopup",
// "BookmarkForm.BMPopup") for the menu items. The strings are the names the
// language file addresses, so they never change. Plain constants; any thread.
namespace drelm::bookmarks::bookmark_names {

inline constexpr const char* kForm = "BookmarkForm";
inline constexpr const char* kFolderTree = "TreeView1";
inline constexpr const char* kBookmarkList = "ListView1";  // its items are the column titles
inline constexpr const char* kConnectButton = "ConnectButton";
inline constexpr const char* kCloseButton = "CloseButton";

// The menus: the menu bar and three popups.
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kViewStyleMenu = "ViewStyleMenu";  // shown under the menu bar's "View"
inline constexpr const char* kTreePopup = "TreePopup";
inline constexpr const char* kListPopup = "BMPopup";

// The menu bar.
inline constexpr const char* kFolderMenu = "Folder1";
inline constexpr const char* kAddFolderItem = "AddFolder1";
inline constexpr const char* kAddFolderBelowItem = "AddFolderBelow1";
inline constexpr const char* kDeleteFolderItem = "DeleteFolder1";
inline constexpr const char* kImportItem = "Import1";
inline constexpr const char* kBookmarkMenu = "Bookmark1";
inline constexpr const char* kConnectItem = "Connect1";
inline constexpr const char* kAddBookmarkItem = "AddBookmark1";
inline constexpr const char* kAddURLItem = "AddURL1";
inline constexpr const char* kEditBookmarkItem = "EditBookmark1";
inline constexpr const char* kRenameBookmarkItem = "RenameBookmark1";
inline constexpr const char* kSecureBookmarkItem = "SecureBookmark1";
inline constexpr const char* kDeleteBookmarkItem = "DeleteBookmark1";
inline constexpr const char* kFindItem = "Find1";
inline constexpr const char* kFindByDescriptionItem = "FindByDescription1";
inline constexpr const char* kFindByHostItem = "FindByHost1";
inline constexpr const char* kViewMenu = "View1";

// The view styles.
inline constexpr const char* kShowIconsItem = "ShowIcons1";
inline constexpr const char* kShowDetailsItem = "ShowDetails1";

// The folder tree's popup.
inline constexpr const char* kTreeAddFolderItem = "AddFolder2";
inline constexpr const char* kTreeAddFolderBelowItem = "AddFolderBelow2";
inline constexpr const char* kTreeDeleteFolderItem = "DeleteFolder2";
inline constexpr const char* kTreeImportItem = "Import2";

// The bookmark list's popup.
inline constexpr const char* kListConnectItem = "Connect2";
inline constexpr const char* kListAddBookmarkItem = "AddBookmark2";
inline constexpr const char* kListAddURLItem = "AddURL2";
inline constexpr const char* kListEditBookmarkItem = "EditBookmark2";
inline constexpr const char* kListRenameBookmarkItem = "RenameBookmark2";
inline constexpr const char* kListSecureBookmarkItem = "SecureBookmark2";
inline constexpr const char* kListDeleteBookmarkItem = "DeleteBookmark2";

}  // namespace drelm::bookmarks::bookmark_names

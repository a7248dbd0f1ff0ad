/*
 * Builds the bookmark manager's texts as named elements of one form and lets the language loader
 * replace them. The constructor adds the tree, the list with its four column titles and the two
 * buttons, then each menu as an element followed by its items, filed under that menu's name.
 * TranslateBookmarkManager later reads the window section and then one section per menu. The
 * English texts set here stay wherever a section does not replace them.
 */
#include "bookmarks/bookmark_manager_texts.h"

#include <vector>

#include "bookmarks/bookmark_manager_form.h"
#include "bookmarks/bookmark_manager_names.h"
#include "forms/menu_entries.h"
#include "language/res_loader.h"

namespace drelm::bookmarks {

using forms::TElementKind;
using namespace bookmark_names;

TBookmarkManagerTexts::TBookmarkManagerTexts() : TForm(kForm, "Bookmarks") {
  Add(kFolderTree, TElementKind::Other, "");
  Add(kBookmarkList, TElementKind::ListView, "").Items = {"Description", "Host", "Username", "Directory"};
  Add(kConnectButton, TElementKind::Button, "", "Connect");
  Add(kCloseButton, TElementKind::Button, "", "Close");

  Add(kMainMenu, TElementKind::MainMenu, "");
  // The last argument names the parent, so Folder1, Bookmark1 and View1 become the parents of the
  // item lists added next.
  forms::AddMenuItems(*this, {{kFolderMenu, "&Folder"}, {kBookmarkMenu, "&Bookmark"}, {kViewMenu, "&View"}},
                      kMainMenu);
  // The fourth field holds a mask constant from the form's header; items without one leave it out
  // or pass 0. Each "-" item gets its own name, N1 to N4 across the menus.
  forms::AddMenuItems(*this,
                      {{kAddFolderItem, "Add Folder"},
                       {kAddFolderBelowItem, "Add Folder Below"},
                       {kDeleteFolderItem, "Delete Folder", "", kNeedsFolder},
                       {"N1", "-"},
                       {kImportItem, "Import ..."}},
                      kFolderMenu);
  // Only this Connect carries Ctrl+C; the list popup's Connect has no shortcut. The sixth field is
  // true only on the two Find By items here and on the two view-style items below.
  forms::AddMenuItems(*this,
                      {{kConnectItem, "Connect", "Ctrl+C", kNeedsOneBookmark},
                       {kAddBookmarkItem, "Add Bookmark", "", kNeedsFolder},
                       {kAddURLItem, "Add URL (Clipboard)", "", kNeedsFolder},
                       {kEditBookmarkItem, "Edit Bookmark", "", kNeedsOneBookmark},
                       {kRenameBookmarkItem, "Rename Bookmark", "", kNeedsOneBookmark},
                       {kSecureBookmarkItem, "Secure Bookmark", "", kNeedsOneBookmark},
                       {kDeleteBookmarkItem, "Delete Bookmark", "", kNeedsBookmarks},
                       {"N2", "-"},
                       {kFindItem, "Find ...", "Ctrl+F"},
                       {kFindByDescriptionItem, "Find By &Description", "", 0, {}, true},
                       {kFindByHostItem, "Find By &Host", "", 0, {}, true}},
                      kBookmarkMenu);

  Add(kViewStyleMenu, TElementKind::PopupMenu, "");
  forms::AddMenuItems(
      *this,
      {{kShowIconsItem, "Show Icons", "", 0, {}, true}, {kShowDetailsItem, "Show Details", "", 0, {}, true}},
      kViewStyleMenu);

  Add(kTreePopup, TElementKind::PopupMenu, "");
  forms::AddMenuItems(*this,
                      {{kTreeAddFolderItem, "Add Folder"},
                       {kTreeAddFolderBelowItem, "Add Folder Below"},
                       {kTreeDeleteFolderItem, "Delete Folder", "", kNeedsFolder},
                       {"N3", "-"},
                       {kTreeImportItem, "Import ..."}},
                      kTreePopup);

  Add(kListPopup, TElementKind::PopupMenu, "");
  forms::AddMenuItems(*this,
                      {{kListConnectItem, "Connect", "", kNeedsOneBookmark},
                       {"N4", "-"},
                       {kListAddBookmarkItem, "Add Bookmark", "", kNeedsFolder},
                       {kListAddURLItem, "Add URL (Clipboard)", "", kNeedsFolder},
                       {kListEditBookmarkItem, "Edit Bookmark", "", kNeedsOneBookmark},
                       {kListRenameBookmarkItem, "Rename Bookmark", "", kNeedsOneBookmark},
                       {kListSecureBookmarkItem, "Secure Bookmark", "", kNeedsOneBookmark},
                       {kListDeleteBookmarkItem, "Delete Bookmark", "", kNeedsBookmarks}},
                      kListPopup);
}

void TranslateBookmarkManager(language::TResLoader& loader, TBookmarkManagerTexts& texts) {
  loader.TranslateForm(texts, kForm);
  // Each menu reads the section named after the form and the menu, for example
  // "BookmarkForm.BMPopup" for the list popup. The menus are read in the order they were built.
  for (const char* menu : {kMainMenu, kViewStyleMenu, kTreePopup, kListPopup}) {
    forms::TMenuTarget target(texts, menu);
    loader.TranslateMenu(target, std::string(kForm) + "." + menu);
  }
}

}  // namespace drelm::bookmarks

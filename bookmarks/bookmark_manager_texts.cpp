#include "bookmarks/bookmark_manager_texts.h"

#include <vector>

#include "bookmarks/bookmark_manager_form.h"
#include "bookmarks/bookmark_manager_names.h"
#include "language/res_loader.h"

namespace drelm::bookmarks {

using forms::TElementKind;
using namespace bookmark_names;

namespace {

struct TItem {
  const char* Name;
  const char* Caption;  // "-" for a separator
  int Mask = 0;
  const char* ShortCut = "";
  bool Toggle = false;  // a radio item of its menu
};

void AddItems(forms::TForm& form, const std::string& owner, const std::vector<TItem>& items) {
  for (const TItem& entry : items) {
    forms::TElement item;
    item.Name = entry.Name;
    item.Kind = TElementKind::MenuItem;
    item.Owner = owner;
    item.Caption = entry.Caption;
    item.Tag = entry.Mask;
    item.ShortCut = entry.ShortCut;
    item.Toggle = entry.Toggle;
    form.Add(std::move(item));
  }
}

}  // namespace

TBookmarkManagerTexts::TBookmarkManagerTexts() : TForm(kForm, "Bookmarks") {
  Add(kFolderTree, TElementKind::Other, "");
  Add(kBookmarkList, TElementKind::ListView, "").Items = {"Description", "Host", "Username", "Directory"};
  Add(kConnectButton, TElementKind::Button, "", "Connect");
  Add(kCloseButton, TElementKind::Button, "", "Close");

  Add(kMainMenu, TElementKind::MainMenu, "");
  AddItems(*this, kMainMenu, {{kFolderMenu, "&Folder"}, {kBookmarkMenu, "&Bookmark"}, {kViewMenu, "&View"}});
  AddItems(*this, kFolderMenu,
           {{kAddFolderItem, "Add Folder"},
            {kAddFolderBelowItem, "Add Folder Below"},
            {kDeleteFolderItem, "Delete Folder", kNeedsFolder},
            {"N1", "-"},
            {kImportItem, "Import ..."}});
  AddItems(*this, kBookmarkMenu,
           {{kConnectItem, "Connect", kNeedsOneBookmark, "Ctrl+C"},
            {kAddBookmarkItem, "Add Bookmark", kNeedsFolder},
            {kAddURLItem, "Add URL (Clipboard)", kNeedsFolder},
            {kEditBookmarkItem, "Edit Bookmark", kNeedsOneBookmark},
            {kRenameBookmarkItem, "Rename Bookmark", kNeedsOneBookmark},
            {kSecureBookmarkItem, "Secure Bookmark", kNeedsOneBookmark},
            {kDeleteBookmarkItem, "Delete Bookmark", kNeedsBookmarks},
            {"N2", "-"},
            {kFindItem, "Find ...", 0, "Ctrl+F"},
            {kFindByDescriptionItem, "Find By &Description", 0, "", true},
            {kFindByHostItem, "Find By &Host", 0, "", true}});

  Add(kViewStyleMenu, TElementKind::PopupMenu, "");
  AddItems(*this, kViewStyleMenu,
           {{kShowIconsItem, "Show Icons", 0, "", true}, {kShowDetailsItem, "Show Details", 0, "", true}});

  Add(kTreePopup, TElementKind::PopupMenu, "");
  AddItems(*this, kTreePopup,
           {{kTreeAddFolderItem, "Add Folder"},
            {kTreeAddFolderBelowItem, "Add Folder Below"},
            {kTreeDeleteFolderItem, "Delete Folder", kNeedsFolder},
            {"N3", "-"},
            {kTreeImportItem, "Import ..."}});

  Add(kListPopup, TElementKind::PopupMenu, "");
  AddItems(*this, kListPopup,
           {{kListConnectItem, "Connect", kNeedsOneBookmark},
            {"N4", "-"},
            {kListAddBookmarkItem, "Add Bookmark", kNeedsFolder},
            {kListAddURLItem, "Add URL (Clipboard)", kNeedsFolder},
            {kListEditBookmarkItem, "Edit Bookmark", kNeedsOneBookmark},
            {kListRenameBookmarkItem, "Rename Bookmark", kNeedsOneBookmark},
            {kListSecureBookmarkItem, "Secure Bookmark", kNeedsOneBookmark},
            {kListDeleteBookmarkItem, "Delete Bookmark", kNeedsBookmarks}});
}

void TranslateBookmarkManager(language::TResLoader& loader, TBookmarkManagerTexts& texts) {
  loader.TranslateForm(texts, kForm);
  for (const char* menu : {kMainMenu, kViewStyleMenu, kTreePopup, kListPopup}) {
    forms::TMenuTarget target(texts, menu);
    loader.TranslateMenu(target, std::string(kForm) + "." + menu);
  }
}

}  // namespace drelm::bookmarks

#pragma once
// TBookmarkForm: the logic of the bookmark manager, in which the user keeps
// servers as bookmarks in a tree of folders and picks one to connect to.
// Holds the tree, the selected folder and rows, the search and the state of
// the commands; the window that shows it, the connect dialog, the password
// prompts and the message boxes come in through TBookmarkFormHooks, so the
// logic runs without a toolkit. Lives from start-up to the end of the
// program. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookmarks/bookmark_data.h"
#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_manager_texts.h"
#include "language/message_ids.h"

namespace drelm::bookmarks {

// The command masks: a command is enabled when every bit of its mask holds.
inline constexpr int kNeedsFolder = 1;
inline constexpr int kNeedsBookmarks = 2;
inline constexpr int kNeedsOneBookmark = 4;

// The text a folder or bookmark gets when its name is edited to nothing.
inline constexpr const char* kDefaultName = "Default";
inline constexpr const char* kInvalidURLText = "Invalid URL";
inline constexpr const char* kSecuredColumnText = "***";
// At most this much of the clipboard is read for "Add URL (Clipboard)".
inline constexpr std::size_t kClipboardURLMax = 4096;

// What a drag in the manager carries: the folder selected in the tree, or
// the rows selected in the list.
enum class TBookmarkDrag { Folder, Bookmarks };

// One row of the bookmark list.
struct TBookmarkRow {
  std::string Caption;  // the description
  std::string Host;     // host ":" port, or "***"
  std::string Username;
  std::string Directory;
  int Image = 0;  // 0 plain, 2 secured
};

struct TBookmarkFormHooks {
  // Shows the connect dialog, cleared to its defaults (no values) or filled
  // from a bookmark, and clears it again afterwards. On OK: the dialog's
  // fields as a bookmark (Description and UsagePassword untouched).
  std::function<std::optional<TBookmarkData>(const std::optional<TBookmarkData>& fill)> RunConnectDialog;
  // The password prompts; true on OK with the answer.
  std::function<bool(const std::string& caption, std::string& answer)> AskPassword;
  std::function<bool(const std::string& caption, std::string& answer)> AskNewPassword;
  // A Yes/No question of kind Warning; true on Yes.
  std::function<bool(const std::string& question)> ConfirmWarning;
  // A message of kind Warning, a plain message, and the error display.
  std::function<void(const std::string& text)> ShowWarning;
  std::function<void(const std::string& text)> ShowMessage;
  std::function<void(const std::string& text)> ShowError;
  // The texts of the language file.
  std::function<std::string(language::TMessageId)> Message;
  // A bookmark from a URL (host, user, password, remote folder, port and the
  // connection numbers of the settings); none when the text is not a URL.
  std::function<std::optional<TBookmarkData>(std::string_view text)> BookmarkFromURL;
  // The window starts editing a folder's name or a row's caption in place.
  std::function<void(TBookmarkFolder& folder)> EditFolderName;
  std::function<void(int row)> EditCaption;
  // The main window's StartRemoteDir, set when a bookmark is chosen.
  std::function<void(const std::string& remoteDir)> SetStartRemoteDir;
};

class TBookmarkForm {
 public:
  TBookmarkForm(std::string fileName, TBookmarkDefaults defaults, TBookmarkFormHooks hooks);

  // Before each showing: reloads the tree when the file changed on disk
  // since this manager saved it (always at the first showing).
  void Show();
  // At every close: saves the tree. A save that fails is shown and the
  // tree stays as it is in memory; the next showing does not reload over it.
  void Close();

  // The window sets its in-place editing hooks once it exists.
  TBookmarkFormHooks& Hooks() { return hooks_; }
  const std::string& FileName() const { return fileName_; }
  const TBookmarkTree& Tree() const { return tree_; }
  TBookmarkTree& Tree() { return tree_; }
  TBookmarkFolder* SelectedFolder() const { return folder_; }
  const std::vector<int>& SelectedRows() const { return rows_; }
  const std::string& StatusLine() const { return status_; }
  const std::optional<TBookmarkData>& ChosenBookmark() const { return chosen_; }
  // Whether a command of the mask is enabled now (0: always).
  bool Enabled(int mask) const;
  // The rows of the selected folder's list.
  std::vector<TBookmarkRow> Rows() const;

  void SelectFolder(TBookmarkFolder* folder);
  void SelectRows(std::vector<int> rows);

  void AddFolder();
  void AddFolderBelow();
  void DeleteFolder();
  // The end of an in-place edit of a folder's name.
  void RenameFolder(TBookmarkFolder& folder, const std::string& name);

  void AddBookmark();
  // "Add URL (Clipboard)" with the clipboard's text.
  void AddURL(std::string_view clipboard);
  // Whether the context menu offers "Add URL (Clipboard)" for this text.
  static bool ClipboardHoldsFtpURL(std::string_view clipboard);
  void DeleteBookmarks();
  void RenameBookmark(int row, const std::string& description);
  void EditBookmark();
  void SecureBookmark();
  // True when the manager is to close with OK (ChosenBookmark is set).
  bool Connect();

  bool FindByHost = false;
  // The list in detail view ("Show Details") rather than as icons; the
  // window shows it and keeps the user's choice here.
  bool ShowDetails = false;
  // One request of the find dialog; false when the dialog is to close.
  bool FindNext(const std::string& text);

  // Moves the selected rows of `source` to the end of `target`'s list.
  void DropBookmarks(TBookmarkFolder& source, TBookmarkFolder& target);
  // Moves a folder to be the last child of `target`; false (nothing moved)
  // when the target lies inside it or is the folder itself.
  bool DropFolder(TBookmarkFolder& folder, TBookmarkFolder& target);

  // A drag starts in the tree or in the list: the selected folder becomes
  // the drag's source.
  void StartDrag() { dragSource_ = folder_; }
  TBookmarkFolder* DragSourceFolder() const { return dragSource_; }
  // Whether a drag may be dropped on `target`: any folder but the source.
  bool CanDropOn(const TBookmarkFolder* target) const;
  // Drops the drag on `target`: the source's selected rows go to the end of
  // its list, or the source folder becomes its last child (a target inside
  // the source changes nothing). False when nothing moved.
  bool Drop(TBookmarkDrag kind, TBookmarkFolder& target);

  // The window's texts, which the language file may replace.
  TBookmarkManagerTexts& Texts() { return texts_; }
  const TBookmarkManagerTexts& Texts() const { return texts_; }

  // The main window's "Add Bookmark ...": appends to the selected folder (the
  // first folder, or a new "Default Folder") and saves at once.
  void AddFromSession(TBookmarkData bookmark);

 private:
  TBookmarkData* OneSelected();
  // Asks the usage password of a secured bookmark; true when it may be used.
  bool Unlocked(const TBookmarkData& bookmark, language::TMessageId caption);
  void AppendAndEdit(TBookmarkData bookmark);
  void Load();
  void Save();
  std::string Text(language::TMessageId id) const;

  std::string fileName_;
  TBookmarkDefaults defaults_;
  TBookmarkFormHooks hooks_;
  TBookmarkTree tree_;
  TBookmarkFolder* folder_ = nullptr;
  std::vector<int> rows_;
  std::string status_;
  std::optional<TBookmarkData> chosen_;
  TBookmarkFolder* dragSource_ = nullptr;
  TBookmarkManagerTexts texts_;
  // The file's time when this manager last saved or loaded it; none before
  // the first load.
  std::optional<std::filesystem::file_time_type> savedStamp_;
  // The tree holds changes a failed save did not write.
  bool unsaved_ = false;
};

}  // namespace drelm::bookmarks

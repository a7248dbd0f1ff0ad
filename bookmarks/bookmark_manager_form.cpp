/*
 * Implements the manager's logic on a TBookmarkTree that it owns: folder_ and rows_ name the
 * selection, and commands act on them, then call SelectRows or SelectFolder to keep the selection
 * and status line consistent. Every dialog and message goes through hooks_, and a missing hook
 * makes a command stop or skip that step. Show and Save compare the file's modification time with
 * savedStamp_ so the tree is reloaded only when the file changed since this manager last read or
 * wrote it, and unsaved_ keeps a failed save from being replaced by a reload.
 */
#include "bookmarks/bookmark_manager_form.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace drelm::bookmarks {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::filesystem::file_time_type> FileStamp(const std::string& fileName) {
  std::error_code error;
  // The error_code overload turns a missing file into nullopt instead of an exception.
  const auto stamp = std::filesystem::last_write_time(fileName, error);
  if (error) return std::nullopt;
  return stamp;
}

}  // namespace

TBookmarkForm::TBookmarkForm(std::string fileName, TBookmarkDefaults defaults, TBookmarkFormHooks hooks)
    : fileName_(std::move(fileName)), defaults_(defaults), hooks_(std::move(hooks)) {}

std::string TBookmarkForm::Text(language::TMessageId id) const {
  return hooks_.Message ? hooks_.Message(id) : std::string();
}

void TBookmarkForm::Show() {
  if (unsaved_) return;  // a failed save: what is in memory is newer than the file
  const auto stamp = FileStamp(fileName_);
  // A missing file has no stamp, so it is reloaded at each showing; a file saved here and
  // untouched since keeps its stamp and is not read again.
  if (!savedStamp_ || !stamp || *stamp != *savedStamp_) Load();
}

void TBookmarkForm::Load() {
  // LoadBookmarkFile empties the tree first, so every pointer into it is dropped before the call.
  folder_ = nullptr;
  dragSource_ = nullptr;
  rows_.clear();
  status_.clear();
  try {
    LoadBookmarkFile(fileName_, tree_, defaults_);
  } catch (const std::exception& e) {
    // What was read before the damage stays in the tree.
    if (hooks_.ShowError) hooks_.ShowError(e.what());
  }
  // The stamp is taken even after an error, so a damaged file is not reread until it changes.
  savedStamp_ = FileStamp(fileName_);
}

void TBookmarkForm::Save() {
  try {
    SaveBookmarkFile(fileName_, tree_);
    unsaved_ = false;
  } catch (const std::exception& e) {
    unsaved_ = true;
    if (hooks_.ShowError) hooks_.ShowError(e.what());
  }
  // After a failed save this records the old file's time; unsaved_ then blocks the reload in Show.
  savedStamp_ = FileStamp(fileName_);
}

void TBookmarkForm::Close() { Save(); }

bool TBookmarkForm::Enabled(int mask) const {
  if ((mask & kNeedsFolder) && folder_ == nullptr) return false;
  if ((mask & kNeedsBookmarks) && rows_.empty()) return false;
  if ((mask & kNeedsOneBookmark) && rows_.size() != 1) return false;
  return true;
}

std::vector<TBookmarkRow> TBookmarkForm::Rows() const {
  std::vector<TBookmarkRow> rows;
  if (folder_ == nullptr) return rows;
  for (const TBookmarkData& b : folder_->Bookmarks) {
    if (b.Secured())
      rows.push_back({b.Description, kSecuredColumnText, kSecuredColumnText, kSecuredColumnText, 2});
    else
      rows.push_back({b.Description, b.Hostname + ":" + std::to_string(b.Port), b.Username, b.RemoteDir, 0});
  }
  return rows;
}

void TBookmarkForm::SelectFolder(TBookmarkFolder* folder) {
  folder_ = folder;
  SelectRows({});
}

void TBookmarkForm::SelectRows(std::vector<int> rows) {
  const int count = folder_ == nullptr ? 0 : static_cast<int>(folder_->Bookmarks.size());
  // Example: {3, 1, 3, 9} in a folder of four bookmarks becomes {1, 3}; the sorted order lets
  // deletions run from the end.
  std::erase_if(rows, [count](int row) { return row < 0 || row >= count; });
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows_ = std::move(rows);
  status_.clear();
  if (rows_.size() == 1) {
    const TBookmarkData& b = folder_->Bookmarks[static_cast<std::size_t>(rows_[0])];
    // A secured bookmark still shows host and port, but not its remote folder.
    status_ = b.Hostname + ":" + std::to_string(b.Port) + " " + (b.Secured() ? std::string() : b.RemoteDir);
  }
}

TBookmarkData* TBookmarkForm::OneSelected() {
  if (folder_ == nullptr || rows_.size() != 1) return nullptr;
  return &folder_->Bookmarks[static_cast<std::size_t>(rows_[0])];
}

void TBookmarkForm::AddFolder() {
  // The new folder is a sibling of the selected one; for a top-level folder its Parent is the
  // root, so the new one is top-level too.
  TBookmarkFolder* parent = folder_ == nullptr ? &tree_.Root() : folder_->Parent;
  TBookmarkFolder& added = parent->AddChild(kDefaultName);
  SelectFolder(&added);
  if (hooks_.EditFolderName) hooks_.EditFolderName(added);
}

void TBookmarkForm::AddFolderBelow() {
  TBookmarkFolder* parent = folder_ == nullptr ? &tree_.Root() : folder_;
  TBookmarkFolder& added = parent->AddChild(kDefaultName);
  SelectFolder(&added);
  if (hooks_.EditFolderName) hooks_.EditFolderName(added);
}

void TBookmarkForm::RenameFolder(TBookmarkFolder& folder, const std::string& name) {
  folder.Name = name.empty() ? kDefaultName : name;
}

void TBookmarkForm::DeleteFolder() {
  if (folder_ == nullptr) return;
  if (hooks_.ConfirmWarning && !hooks_.ConfirmWarning(Text(language::TMessageId::ConfirmDeleteFolder)))
    return;
  TBookmarkFolder* parent = folder_->Parent;
  auto& siblings = parent->Children;
  // Erasing the owning pointer frees the folder with all its subfolders and bookmarks; dragSource_
  // is reset below because it may point into that subtree.
  std::erase_if(siblings, [this](const std::unique_ptr<TBookmarkFolder>& f) { return f.get() == folder_; });
  dragSource_ = nullptr;
  // Deleting a top-level folder leaves no folder selected rather than selecting the hidden root.
  SelectFolder(tree_.IsRoot(parent) ? nullptr : parent);
}

void TBookmarkForm::AppendAndEdit(TBookmarkData bookmark) {
  folder_->Bookmarks.push_back(std::move(bookmark));
  const int row = static_cast<int>(folder_->Bookmarks.size()) - 1;
  SelectRows({row});
  if (hooks_.EditCaption) hooks_.EditCaption(row);
}

void TBookmarkForm::AddBookmark() {
  if (folder_ == nullptr || !hooks_.RunConnectDialog) return;
  std::optional<TBookmarkData> made = hooks_.RunConnectDialog(std::nullopt);
  if (!made) return;
  made->Description = made->Hostname;
  // The dialog leaves UsagePassword untouched, so it is cleared here and the new bookmark starts
  // unsecured.
  made->UsagePassword.clear();
  AppendAndEdit(std::move(*made));
}

bool TBookmarkForm::ClipboardHoldsFtpURL(std::string_view clipboard) {
  return clipboard.size() >= 6 && Upper(clipboard.substr(0, 6)) == "FTP://";
}

void TBookmarkForm::AddURL(std::string_view clipboard) {
  if (folder_ == nullptr) return;
  clipboard = clipboard.substr(0, kClipboardURLMax);
  std::optional<TBookmarkData> made;
  if (hooks_.BookmarkFromURL) made = hooks_.BookmarkFromURL(clipboard);
  if (!made) {
    if (hooks_.ShowMessage) hooks_.ShowMessage(kInvalidURLText);
    return;
  }
  made->Description = made->Hostname;
  made->UsagePassword.clear();
  AppendAndEdit(std::move(*made));
}

void TBookmarkForm::DeleteBookmarks() {
  if (folder_ == nullptr || rows_.empty()) return;
  if (hooks_.ConfirmWarning && !hooks_.ConfirmWarning(Text(language::TMessageId::ConfirmDeleteBookmarks)))
    return;
  // rows_ is sorted ascending, so erasing from the highest index keeps the lower ones valid: rows
  // {1, 3} erase index 3, then 1.
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
    folder_->Bookmarks.erase(folder_->Bookmarks.begin() + *it);
  SelectRows({});
}

void TBookmarkForm::RenameBookmark(int row, const std::string& description) {
  if (folder_ == nullptr || row < 0 || row >= static_cast<int>(folder_->Bookmarks.size())) return;
  folder_->Bookmarks[static_cast<std::size_t>(row)].Description =
      description.empty() ? kDefaultName : description;
}

bool TBookmarkForm::Unlocked(const TBookmarkData& bookmark, language::TMessageId caption) {
  if (!bookmark.Secured()) return true;
  std::string answer;
  if (!hooks_.AskPassword || !hooks_.AskPassword(Text(caption), answer)) return false;
  if (answer == bookmark.UsagePassword) return true;
  if (hooks_.ShowWarning) hooks_.ShowWarning(Text(language::TMessageId::InvalidPassword));
  return false;
}

void TBookmarkForm::EditBookmark() {
  TBookmarkData* bookmark = OneSelected();
  if (bookmark == nullptr || !hooks_.RunConnectDialog) return;
  if (!Unlocked(*bookmark, language::TMessageId::SecondSecuredBookmarkPassword)) return;
  std::optional<TBookmarkData> edited = hooks_.RunConnectDialog(*bookmark);
  if (!edited) return;
  // The dialog's result does not carry these two fields, so they are taken over from the bookmark
  // being replaced.
  edited->Description = bookmark->Description;
  edited->UsagePassword = bookmark->UsagePassword;
  *bookmark = std::move(*edited);
  // Reselecting the same row rebuilds the status line from the edited values.
  SelectRows(rows_);
}

void TBookmarkForm::SecureBookmark() {
  TBookmarkData* bookmark = OneSelected();
  if (bookmark == nullptr) return;
  if (!Unlocked(*bookmark, language::TMessageId::EnterOldPassword)) return;
  std::string answer;
  if (!hooks_.AskNewPassword || !hooks_.AskNewPassword(Text(language::TMessageId::EnterNewPassword), answer))
    return;
  // An empty answer leaves the bookmark unsecured, since Secured() only tests for a non-empty
  // password.
  bookmark->UsagePassword = answer;
  SelectRows(rows_);
}

bool TBookmarkForm::Connect() {
  TBookmarkData* bookmark = OneSelected();
  if (bookmark == nullptr) return false;
  chosen_ = *bookmark;
  if (hooks_.SetStartRemoteDir) hooks_.SetStartRemoteDir(bookmark->RemoteDir);
  // True only for an unsecured bookmark or a matching usage password.
  return Unlocked(*bookmark, language::TMessageId::SecuredBookmarkPassword);
}

bool TBookmarkForm::FindNext(const std::string& text) {
  if (folder_ == nullptr) return false;
  const std::string wanted = Upper(text);
  if (wanted.empty()) return false;
  const std::vector<TBookmarkFolder*> folders = tree_.PreOrder();
  auto at = std::find(folders.begin(), folders.end(), folder_);
  // The search starts just after the first selected row of the selected folder, or at its first
  // row, and walks forward through the pre-order list without wrapping; each later folder starts
  // at row 0.
  std::size_t row = rows_.empty() ? 0 : static_cast<std::size_t>(rows_.front()) + 1;
  for (; at != folders.end(); ++at, row = 0) {
    const auto& list = (*at)->Bookmarks;
    for (; row < list.size(); ++row) {
      const std::string& field = FindByHost ? list[row].Hostname : list[row].Description;
      // Matching is a case-insensitive substring test on the host name or the description, as
      // FindByHost selects.
      if (Upper(field).find(wanted) == std::string::npos) continue;
      SelectFolder(*at);
      SelectRows({static_cast<int>(row)});
      return true;
    }
  }
  return false;
}

void TBookmarkForm::DropBookmarks(TBookmarkFolder& source, TBookmarkFolder& target) {
  if (&source == &target) return;
  // Only the selected folder has selected rows; from any other source nothing is moved.
  std::vector<int> rows = &source == folder_ ? rows_ : std::vector<int>{};
  // Rows are appended in ascending order first and erased from the end afterwards, so the indices
  // stay valid in both loops.
  for (int row : rows) target.Bookmarks.push_back(source.Bookmarks[static_cast<std::size_t>(row)]);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    source.Bookmarks.erase(source.Bookmarks.begin() + *it);
  SelectRows({});
}

bool TBookmarkForm::DropFolder(TBookmarkFolder& folder, TBookmarkFolder& target) {
  // Contains is true for the folder itself too, so a drop on the folder or on any folder below it
  // is refused, which keeps the tree free of cycles.
  if (folder.Contains(&target) || tree_.IsRoot(&folder)) return false;
  auto& siblings = folder.Parent->Children;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&folder](const std::unique_ptr<TBookmarkFolder>& f) { return f.get() == &folder; });
  if (it == siblings.end()) return false;
  std::unique_ptr<TBookmarkFolder> moved = std::move(*it);
  siblings.erase(it);
  // Parent must follow the move, since Level and Contains walk it.
  moved->Parent = &target;
  target.Children.push_back(std::move(moved));
  SelectRows({});
  return true;
}

bool TBookmarkForm::CanDropOn(const TBookmarkFolder* target) const {
  return dragSource_ != nullptr && target != nullptr && target != dragSource_ && !tree_.IsRoot(target);
}

bool TBookmarkForm::Drop(TBookmarkDrag kind, TBookmarkFolder& target) {
  if (!CanDropOn(&target)) return false;
  TBookmarkFolder& source = *dragSource_;
  // The drag ends here even when the drop then moves nothing.
  dragSource_ = nullptr;
  if (kind == TBookmarkDrag::Folder) return DropFolder(source, target);
  if (&source != folder_ || rows_.empty()) return false;
  DropBookmarks(source, target);
  return true;
}

void TBookmarkForm::AddFromSession(TBookmarkData bookmark) {
  if (folder_ == nullptr) {
    // With nothing selected the bookmark goes to the first top-level folder, which is created
    // first under the language's default-folder text when the tree is empty.
    if (tree_.Empty()) tree_.AddTopLevel(Text(language::TMessageId::DefaultFolder));
    SelectFolder(tree_.Root().Children.front().get());
  }
  folder_->Bookmarks.push_back(std::move(bookmark));
  SelectRows({});
  Save();
}

}  // namespace drelm::bookmarks

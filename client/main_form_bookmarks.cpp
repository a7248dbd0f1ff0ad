// The main window's side of the bookmark manager: making it with the
// connect dialog, the password prompts and the message boxes of the
// window, connecting with a chosen bookmark, and "Add Bookmark ...".
#include <algorithm>

#include "bookmarks/bookmark_file.h"
#include "client/bookmark_values.h"
#include "client/main_form.h"
#include "engine/server_info.h"
#include "engine/url_data.h"
#include "settings/connection_limits.h"

namespace drelm::client {

using language::TMessageId;

namespace {

// Widens the value and both bounds to 64 bits before clamping, then narrows the result back. For
// example, with a range of 10 to 60, a value of 5 becomes 10 and a value of 9999 becomes 60.
// std::clamp needs range.Min to be no greater than range.Max.
std::int32_t Clamped(std::int32_t value, const settings::TNumberRange& range) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, range.Min, range.Max));
}

}  // namespace

// The Bookmarks menu item and the tool bar button share one handler, so both open the same
// manager.
void TMainForm::WireBookmarks() {
  OnClick(main_names::kBookmarksItem, [this] { BookmarkClick(); });
  OnClick(main_names::kBookmarksButton, [this] { BookmarkClick(); });
  OnClick(main_names::kAddBookmarkItem, [this] { AddBookmark1Click(); });
}

// Until the manager form exists, the setting lives in bookmarkShowDetails_. After that, the form's
// own flag is the live value.
bool TMainForm::BookmarkShowDetails() const {
  return bookmarkForm_ ? bookmarkForm_->ShowDetails : bookmarkShowDetails_;
}

// Writes both copies so they stay in step. A value set before the form is built is copied into the
// form when BookmarkForm creates it.
void TMainForm::SetBookmarkShowDetails(bool on) {
  bookmarkShowDetails_ = on;
  if (bookmarkForm_) bookmarkForm_->ShowDetails = on;
}

// Builds the manager only once and returns the same object on every later call. The hooks let the
// manager use this window's connect dialog, password prompts and message boxes.
bookmarks::TBookmarkForm& TMainForm::BookmarkForm() {
  if (bookmarkForm_) return *bookmarkForm_;
  bookmarks::TBookmarkFormHooks hooks;
  // Returns nullopt when there is no ConnectForm or the dialog ends with anything other than OK.
  // The fields are cleared before and after the dialog so values from one use do not appear in the
  // next.
  hooks.RunConnectDialog =
      [this](const std::optional<bookmarks::TBookmarkData>& fill) -> std::optional<bookmarks::TBookmarkData> {
    if (!ConnectForm) return std::nullopt;
    ConnectForm->ClearFields();
    if (fill) ConnectForm->Fill(ConnectValuesFromBookmark(*fill));
    const bool ok = ConnectForm->Execute() == forms::mrOK;
    std::optional<bookmarks::TBookmarkData> made;
    if (ok) {
      made = BookmarkFromConnectValues(ConnectForm->Read());
      // MaxLogin is read separately from the other connect values and cut to 16 bits.
      made->MaxLogin = static_cast<std::uint16_t>(ConnectForm->MaxLoginValue());
    }
    ConnectForm->ClearFields();
    return made;
  };
  // Both password hooks share the same passwordPrompts_ state.
  hooks.AskPassword = [this](const std::string& caption, std::string& answer) {
    return bookmarks::AskPassword(passwordPrompts_, caption, answer);
  };
  hooks.AskNewPassword = [this](const std::string& caption, std::string& answer) {
    return bookmarks::AskNewPassword(passwordPrompts_, caption, answer);
  };
  // Only a Yes answer counts as confirmation. No, or closing the box, returns false.
  hooks.ConfirmWarning = [this](const std::string& question) {
    return ShowMessageBox(question, language::mkWarning, forms::bsYesNo) == forms::mrYes;
  };
  hooks.ShowWarning = [this](const std::string& text) {
    ShowMessageBox(text, language::mkWarning, forms::bsOK);
  };
  hooks.ShowMessage = [this](const std::string& text) {
    ShowMessageBox(text, language::mkInformation, forms::bsOK);
  };
  hooks.ShowError = [this](const std::string& text) { ShowError(text); };
  hooks.Message = [this](TMessageId id) { return Message(id); };
  // The numbers for a bookmark made from a URL come from the DataModule1 settings. Without
  // DataModule1, TBookmarkNumbers keeps its own defaults.
  hooks.BookmarkFromURL = [this](std::string_view text) {
    TBookmarkNumbers numbers;
    if (DataModule1) {
      numbers.ConRetries = DataModule1->Int("ConRetries").Value();
      numbers.ConTimeout = DataModule1->Int("ConTimeout").Value();
      numbers.RetryDelay = DataModule1->Int("RetryDelay").Value();
      numbers.IdleTimeout = DataModule1->Int("IdleTimeout").Value();
    }
    return BookmarkFromURL(text, numbers);
  };
  hooks.SetStartRemoteDir = [this](const std::string& dir) { StartRemoteDir = dir; };
  bookmarks::TBookmarkDefaults defaults;
  if (DataModule1) {
    // Keeps only the low 16 bits. For example, 70000 & 0xFFFF is 4464, not 65535.
    defaults.RetryDelay = static_cast<std::uint16_t>(DataModule1->Int("RetryDelay").Value() & 0xFFFF);
    defaults.Idletimeout = static_cast<std::uint16_t>(DataModule1->Int("IdleTimeout").Value() & 0xFFFF);
  }
  bookmarkForm_ = std::make_unique<bookmarks::TBookmarkForm>(host_.ProgramDir + bookmarks::kBookmarkFileName,
                                                             defaults, std::move(hooks));
  // Carries over a ShowDetails value set before the form existed.
  bookmarkForm_->ShowDetails = bookmarkShowDetails_;
  // A failed translation is reported, but the form is still kept and returned with its
  // untranslated texts.
  try {
    if (Resloader1.FileExists()) bookmarks::TranslateBookmarkManager(Resloader1, bookmarkForm_->Texts());
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  return *bookmarkForm_;
}

// Nothing happens when the host gives no ShowBookmarkManager. A connection starts only when the
// manager returns true, a bookmark was chosen and the user allows the current session to close.
void TMainForm::BookmarkClick() {
  thread_.Check("TMainForm::BookmarkClick");
  if (!host_.ShowBookmarkManager) return;
  bookmarks::TBookmarkForm& manager = BookmarkForm();
  if (!host_.ShowBookmarkManager(manager) || !manager.ChosenBookmark()) return;
  if (!ConfirmCloseSession(true)) return;
  ConnectToBookmark(*manager.ChosenBookmark());
}

// Copies a usable bookmark into DrelmControl1 and returns StartSession's result. An unusable
// bookmark shows the InvalidUrl message and returns false before anything is changed.
bool TMainForm::ConnectToBookmark(const bookmarks::TBookmarkData& bookmark) {
  thread_.Check("TMainForm::ConnectToBookmark");
  if (!BookmarkUsable(bookmark)) {
    ShowMessageBox(Message(TMessageId::InvalidUrl), language::mkError, forms::bsOK);
    return false;
  }
  DrelmControl1.Hostname = bookmark.Hostname;
  DrelmControl1.Username = bookmark.Username;
  DrelmControl1.Password = bookmark.Password;
  // A stored port of 0 means the default FTP port.
  DrelmControl1.Port = bookmark.Port == 0 ? engine::kDefaultFTPPort : bookmark.Port;
  // Each number is forced into its settings range, so an out-of-range value in the bookmark file
  // cannot reach the engine.
  DrelmControl1.Timeout = Clamped(bookmark.Timeout, settings::kConTimeoutRange);
  DrelmControl1.RetryDelay = Clamped(bookmark.RetryDelay, settings::kRetryDelayRange);
  DrelmControl1.ConRetries =
      static_cast<std::uint16_t>(Clamped(bookmark.ConRetries, settings::kConRetriesRange));
  DrelmControl1.Idletimeout = Clamped(bookmark.Idletimeout, settings::kIdleTimeoutRange);
  DrelmControl1.MaxLogin = bookmark.MaxLogin;
  DrelmControl1.UseProxy = bookmark.UseProxy;
  DrelmControl1.Tls = EngineTls(bookmark.Tls);
  // An empty LocalDir leaves the local pane where it is. The directory change happens before
  // StartSession.
  StartRemoteDir = bookmark.RemoteDir;
  if (!bookmark.LocalDir.empty()) ChangeLocalDir(bookmark.LocalDir);
  return StartSession();
}

// Makes a bookmark from the live session. It returns quietly when there is no connection or no
// server info.
void TMainForm::AddBookmark1Click() {
  thread_.Check("TMainForm::AddBookmark1Click");
  const engine::TFTPServerInfo* info = DrelmControl1.ServerInfo();
  if (!DrelmControl1.Connected() || info == nullptr) return;
  bookmarks::TBookmarkData b;
  b.Hostname = DrelmControl1.RemoteHost();
  b.Username = info->Username;
  b.Password = info->Password;
  b.Port = info->Port;
  b.ConRetries = info->ConRetries;
  // The masks keep the low 16 bits, as in BookmarkForm.
  b.Timeout = static_cast<std::uint16_t>(info->Timeout & 0xFFFF);
  b.Idletimeout = static_cast<std::uint16_t>(info->Idletimeout & 0xFFFF);
  b.RetryDelay = static_cast<std::uint16_t>(info->RetryDelay & 0xFFFF);
  b.MaxLogin = info->MaxLogin;
  b.RemoteDir = DrelmControl1.RemoteDir();
  b.UseProxy = info->UseProxy;
  b.Tls = BookmarkTls(info->Tls);
  std::string description;
  // The description stays empty when there is no view or the user cancels the prompt.
  if (!view_ || !view_->InputQuery(Message(TMessageId::NewBookmark),
                                   Message(TMessageId::BookmarkDescriptionPrompt), description))
    description.clear();
  b.Description = description;
  bookmarks::TBookmarkForm& manager = BookmarkForm();
  manager.Show();  // the tree as the file holds it before adding
  // The new bookmark is added after Show, into the manager that is already open.
  manager.AddFromSession(std::move(b));
}

}  // namespace drelm::client

#pragma once
// TFTPSearchForm: the logic of the search window ("FTPSearchForm"). It takes
// the search parameters from its fields, runs an online::TFTPSearch, lists
// the hits (host, path, date, size, and the whole URL behind each row) and
// hands a chosen hit to the main window (queued for download, or connected
// to) or to the clipboard. The list stays bounded by the search's own caps
// on the answer. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/form_view.h"
#include "language/dialog_captions.h"
#include "language/message_ids.h"
#include "online/ftp_search.h"
#include "platform/event_loop.h"

namespace drelm::client {

namespace search_names {
inline constexpr const char* kForm = "FTPSearchForm";
inline constexpr const char* kPages = "PageControl1";
inline constexpr const char* kSearchPage = "TabSheet1";
inline constexpr const char* kAdvancedPage = "TabSheet2";
inline constexpr const char* kFilenameLabel = "Label1";
inline constexpr const char* kFilenameEdit = "FilenameEdit";
inline constexpr const char* kDomainLabel = "Label2";
inline constexpr const char* kDomainEdit = "DomainEdit";
inline constexpr const char* kMaxHitsLabel = "Label3";
inline constexpr const char* kMaxHitsEdit = "MaxHitsEdit";
inline constexpr const char* kSearchButton = "SearchButton";
inline constexpr const char* kStopButton = "StopButton";
inline constexpr const char* kMinSizeLabel = "Label4";
inline constexpr const char* kMinSizeEdit = "MinSizeEdit";
inline constexpr const char* kMaxSizeLabel = "Label5";
inline constexpr const char* kMaxSizeEdit = "MaxSizeEdit";
inline constexpr const char* kSortLabel = "Label6";
inline constexpr const char* kSortCombo = "SortCombo";
inline constexpr const char* kResultList = "ResultList";
inline constexpr const char* kStatusBar = "StatusBar1";
inline constexpr const char* kPopup = "SearchPopup";
inline constexpr const char* kQueueItem = "AddFileToQueue1";
inline constexpr const char* kConnectItem = "ConnectToServer1";
inline constexpr const char* kCopyItem = "CopyURLToClipboard1";
}  // namespace search_names

// One row of the result list.
struct TSearchRow {
  std::string Host;  // "error" when the URL does not parse
  std::string Path;  // the URL's directory and file name
  std::string Date;
  std::string Size;
  std::string URL;
  bool IsDirectory = false;
};

// What the search window does for the logic beyond a form's view.
class TFTPSearchView : public forms::TFormView {
 public:
  // Rows were appended at the end, or the list was emptied.
  virtual void RowsAdded(std::size_t first, std::size_t count) = 0;
  virtual void RowsCleared() = 0;
  // Shows the window (not modal); it stays on top.
  virtual void ShowSearchWindow() = 0;
  virtual void CloseSearchWindow() = 0;
  // Puts the text on the clipboard.
  virtual void SetClipboardText(const std::string& text) = 0;
};

// What the search window asks of the main window.
struct TFTPSearchHost {
  std::function<std::string(language::TMessageId)> Message;
  std::function<void(const std::string& text, language::TMessageKind kind)> ShowMessage;
  std::function<void(const std::string& url)> QueueURL;
  std::function<void(const std::string& url)> ConnectURL;
};

class TFTPSearchForm : public forms::TForm {
 public:
  TFTPSearchForm(platform::TEventLoop& loop, TFTPSearchHost host);
  ~TFTPSearchForm() override;

  // The window showing the form, when the form owns it; it goes first.
  std::unique_ptr<TFTPSearchView> OwnedView;
  void AttachSearchView(TFTPSearchView* view);

  // The component; the main window sets the service and the proxy.
  online::TFTPSearch Search1;

  const std::vector<TSearchRow>& Rows() const { return rows_; }
  int HitCount() const { return hits_; }
  // The row the user selected; -1 for none.
  int SelectedRow() const { return selected_; }
  void SelectRow(int row);

  // ---- commands -----------------------------------------------------------------
  void SearchButtonClick();
  void StopButtonClick();
  // The popup menu opens: its items follow the selection.
  void SearchPopupPopup();
  void AddFileToQueue1Click();
  void ConnectToServer1Click();
  void CopyURLToClipboard1Click();
  // The window closes: the search stops; the owner lets go of the form.
  void FormClose();
  std::function<void(TFTPSearchForm&)> OnClosed;

  // The status panels' texts (two).
  const std::string& StatusText(int panel) const;

 private:
  void Build();
  void SetStatus(int panel, const std::string& text);
  void FindFile(const online::TFTPSearchResult& result);
  std::string MessageText(language::TMessageId id) const;
  const TSearchRow* Selected() const;

  TFTPSearchHost host_;
  TFTPSearchView* view_ = nullptr;
  std::vector<TSearchRow> rows_;
  int hits_ = 0;
  int selected_ = -1;
  bool closed_ = false;
};

}  // namespace drelm::client

/*
 * Builds the FTP search window as a tree of named elements and connects it to the Search1
 * component. A click copies the fields into Search1 and starts it, Search1's callbacks fill rows_
 * and the status bar, and the popup items act on the selected row through the host's optional
 * callbacks. Status panel 0 carries progress messages and panel 1 the hit count. The view is
 * optional; when attached it hears of row changes and handles the clipboard.
 */
#include "client/ftp_search_form.h"

#include "engine/url_data.h"
#include "language/message_table.h"
#include "platform/text_format.h"

namespace drelm::client {

using forms::TElementKind;
namespace names = search_names;

namespace {

// A position in this list is the combo's Value handed to Search1.SortOrder.
constexpr const char* kSortOrders[] = {"unsorted", "Host", "Host (distance)", "Size", "Date"};

}  // namespace

TFTPSearchForm::TFTPSearchForm(platform::TEventLoop& loop, TFTPSearchHost host)
    : forms::TForm(names::kForm, "FTPSearch Interface"), Search1(loop), host_(std::move(host)) {
  Build();
  Search1.OnConnecting = [this] {
    std::string text = MessageText(language::TMessageId::SearchConnecting);
    // The message names the built-in host; the window names the one in use.
    const std::string builtIn = language::kFTPSearchHostName;
    // The replacement happens only when Search1.ServiceHost is set and the built-in name occurs in
    // the message; otherwise the text is shown unchanged.
    if (const std::size_t at = text.find(builtIn); at != std::string::npos && !Search1.ServiceHost.empty())
      text.replace(at, builtIn.size(), Search1.ServiceHost);
    SetStatus(0, text);
  };
  Search1.OnConnected = [this] {
    SetStatus(0, MessageText(language::TMessageId::ReceivingSearchResults));
    // The hit count restarts on each connection, so panel 1 counts only this search's results.
    hits_ = 0;
  };
  Search1.OnFindFile = [this](const online::TFTPSearchResult& result) { FindFile(result); };
  Search1.OnError = [this](const std::string& message) {
    if (host_.ShowMessage)
      host_.ShowMessage(MessageText(language::TMessageId::SearchFailure) + message, language::mkError);
    // Both status panels are cleared whether or not the host has a ShowMessage callback.
    SetStatus(0, "");
    SetStatus(1, "");
  };
  Search1.OnEndSearch = [this] {
    SetStatus(0, MessageText(language::TMessageId::SearchComplete));
    SetEnabled(names::kSearchButton, true);
    SetEnabled(names::kStopButton, false);
  };
}

TFTPSearchForm::~TFTPSearchForm() {
  // The view goes before the elements it shows.
  view_ = nullptr;
  AttachView(nullptr);
  OwnedView.reset();
}

void TFTPSearchForm::Build() {
  // Each element names its owner, so owners are added before what they hold, e.g. the page control
  // before its tab sheets.
  const auto add = [this](const char* name, TElementKind kind, const char* owner, const char* caption = "") {
    return &Add(name, kind, owner, caption);
  };
  add(names::kPages, TElementKind::PageControl, names::kForm);
  Mutable(names::kPages).Items = {"Search Parameters", "Advanced Settings"};
  add(names::kSearchPage, TElementKind::TabSheet, names::kPages, "Search Parameters");
  add(names::kFilenameLabel, TElementKind::Label, names::kSearchPage, "&File to search for:");
  add(names::kFilenameEdit, TElementKind::Edit, names::kSearchPage);
  add(names::kDomainLabel, TElementKind::Label, names::kSearchPage, "Limit to &domain:");
  add(names::kDomainEdit, TElementKind::Edit, names::kSearchPage);
  add(names::kMaxHitsLabel, TElementKind::Label, names::kSearchPage, "&Max hits:");
  forms::TElement* maxHits = add(names::kMaxHitsEdit, TElementKind::NumEdit, names::kSearchPage);
  // Max hits defaults to 50 within 1..10000, while the two size fields get only INT32_MAX as their
  // maximum.
  maxHits->Value = 50;
  maxHits->Min = 1;
  maxHits->Max = 10000;
  add(names::kSearchButton, TElementKind::Button, names::kSearchPage, "&Search");
  add(names::kStopButton, TElementKind::Button, names::kSearchPage, "Stop Search")->Enabled = false;
  add(names::kAdvancedPage, TElementKind::TabSheet, names::kPages, "Advanced Settings");
  add(names::kMinSizeLabel, TElementKind::Label, names::kAdvancedPage, "Minimum size:");
  forms::TElement* minSize = add(names::kMinSizeEdit, TElementKind::NumEdit, names::kAdvancedPage);
  add(names::kMaxSizeLabel, TElementKind::Label, names::kAdvancedPage, "Maximum size:");
  forms::TElement* maxSize = add(names::kMaxSizeEdit, TElementKind::NumEdit, names::kAdvancedPage);
  for (forms::TElement* size : {minSize, maxSize}) size->Max = INT32_MAX;
  add(names::kSortLabel, TElementKind::Label, names::kAdvancedPage, "Sort order:");
  forms::TElement* sort = add(names::kSortCombo, TElementKind::ComboBox, names::kAdvancedPage);
  sort->Items.assign(std::begin(kSortOrders), std::end(kSortOrders));
  sort->Value = 0;
  sort->Text = kSortOrders[0];
  // Max 4 is the last index of the five sort orders, and Value 0 with Text "unsorted" selects the
  // first.
  sort->Max = 4;
  add(names::kResultList, TElementKind::ListView, names::kForm)->Items = {"Host", "Path", "Date", "Size"};
  add(names::kStatusBar, TElementKind::StatusBar, names::kForm)->Items = {"", ""};
  add(names::kPopup, TElementKind::PopupMenu, names::kForm);
  add(names::kQueueItem, TElementKind::MenuItem, names::kPopup, "Add file to queue");
  add(names::kConnectItem, TElementKind::MenuItem, names::kPopup, "Connect to server");
  add(names::kCopyItem, TElementKind::MenuItem, names::kPopup, "Copy URL to clipboard");
  OnClick(names::kSearchButton, [this] { SearchButtonClick(); });
  OnClick(names::kStopButton, [this] { StopButtonClick(); });
  OnClick(names::kPopup, [this] { SearchPopupPopup(); });
  OnClick(names::kQueueItem, [this] { AddFileToQueue1Click(); });
  // A double click on a result does what "Add file to queue" does.
  OnDoubleClick(names::kResultList, [this] { AddFileToQueue1Click(); });
  OnClick(names::kConnectItem, [this] { ConnectToServer1Click(); });
  OnClick(names::kCopyItem, [this] { CopyURLToClipboard1Click(); });
}

void TFTPSearchForm::AttachSearchView(TFTPSearchView* view) {
  view_ = view;
  AttachView(view);
}

std::string TFTPSearchForm::MessageText(language::TMessageId id) const {
  // Without a host Message callback, the built-in default table, indexed through MessageIndex,
  // supplies the text.
  return host_.Message ? host_.Message(id)
                       : std::string(language::DefaultMessages()[language::MessageIndex(id)]);
}

void TFTPSearchForm::SetStatus(int panel, const std::string& text) {
  SetItem(names::kStatusBar, panel, text);
}

const std::string& TFTPSearchForm::StatusText(int panel) const {
  // at() throws std::out_of_range for any panel but 0 and 1, the two Build gives the status bar.
  return Element(names::kStatusBar).Items.at(static_cast<std::size_t>(panel));
}

void TFTPSearchForm::SearchButtonClick() {
  // A click during a search does nothing, and an empty filename shows an error and changes nothing
  // else.
  if (Search1.Searching()) return;
  const std::string& filename = Text(names::kFilenameEdit);
  if (filename.empty()) {
    if (host_.ShowMessage)
      host_.ShowMessage(MessageText(language::TMessageId::EmptyFilename), language::mkError);
    return;
  }
  SetStatus(0, "");
  SetStatus(1, "");
  // Old results, the selection and the count are dropped, and the view is told, before the new
  // search starts.
  rows_.clear();
  selected_ = -1;
  hits_ = 0;
  if (view_) view_->RowsCleared();
  Search1.Filename = filename;
  Search1.Domain = Text(names::kDomainEdit);
  Search1.MaxHits = Value(names::kMaxHitsEdit);
  Search1.Minsize = Value(names::kMinSizeEdit);
  Search1.Maxsize = Value(names::kMaxSizeEdit);
  Search1.SortOrder = Value(names::kSortCombo);
  // The buttons switch before Search() so that only Stop is offered while the search runs.
  SetEnabled(names::kSearchButton, false);
  SetEnabled(names::kStopButton, true);
  Search1.Search();
}

void TFTPSearchForm::StopButtonClick() {
  Search1.StopSearch();
  SetEnabled(names::kStopButton, false);
}

void TFTPSearchForm::FindFile(const online::TFTPSearchResult& result) {
  TSearchRow row;
  engine::TURLData url;
  // A URL that does not parse still yields a row, with host "error" and an empty path, and it is
  // counted.
  if (engine::ParseURL(result.URL, url)) {
    row.Host = url.Host;
    row.Path = url.RemoteDir + url.FileName;
  } else {
    row.Host = "error";
  }
  row.Date = result.Date;
  row.Size = result.Size;
  row.URL = result.URL;
  row.IsDirectory = result.IsDirectory;
  rows_.push_back(std::move(row));
  if (view_) view_->RowsAdded(rows_.size() - 1, 1);
  ++hits_;
  SetStatus(1, platform::FormatText(MessageText(language::TMessageId::FilesFound), {hits_}));
}

void TFTPSearchForm::SelectRow(int row) {
  // An index outside rows_ clears the selection to -1.
  selected_ = row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? row : -1;
}

const TSearchRow* TFTPSearchForm::Selected() const {
  // The returned pointer points into rows_ and holds only until rows_ next changes.
  return selected_ >= 0 ? &rows_[static_cast<std::size_t>(selected_)] : nullptr;
}

void TFTPSearchForm::SearchPopupPopup() {
  const TSearchRow* row = Selected();
  // A directory is no file to download.
  SetEnabled(names::kQueueItem, row && !row->IsDirectory);
  for (const char* item : {names::kConnectItem, names::kCopyItem}) SetEnabled(item, row != nullptr);
}

void TFTPSearchForm::AddFileToQueue1Click() {
  const TSearchRow* row = Selected();
  if (!row) return;
  // A double click on a directory opens it on its server instead.
  if (row->IsDirectory) {
    ConnectToServer1Click();
    return;
  }
  if (host_.QueueURL) host_.QueueURL(row->URL);
}

void TFTPSearchForm::ConnectToServer1Click() {
  const TSearchRow* row = Selected();
  if (!row || !host_.ConnectURL) return;
  // A directory's URL names the directory itself as the one to start in.
  host_.ConnectURL(row->IsDirectory && !row->URL.ends_with('/') ? row->URL + "/" : row->URL);
}

void TFTPSearchForm::CopyURLToClipboard1Click() {
  if (const TSearchRow* row = Selected(); row && view_) view_->SetClipboardText(row->URL);
}

void TFTPSearchForm::FormClose() {
  // closed_ makes closing happen once: later calls neither stop the search again nor call OnClosed
  // again.
  if (closed_) return;
  closed_ = true;
  Search1.StopSearch();
  if (OnClosed) OnClosed(*this);
}

}  // namespace drelm::client

// The web services the main window reaches: the FTP search windows (from
// "&Tools" and from the panes' "FTPSearch this file"), the version check
// window (from "Check for update" and the weekly check at start-up), and
// what they hand back: a hit to queue or to connect to, a usage report sent.
#include <algorithm>
#include <stdexcept>

#include "client/main_form.h"
#include "engine/date_time.h"
#include "engine/ftp_strings.h"
#include "engine/http_request.h"
#include "language/message_table.h"

namespace drelm::client {

using forms::TElementKind;
using settings::TPane;

namespace online_menu_names {
inline constexpr const char* kLocalSearchItem = "FTPSearch2";
inline constexpr const char* kRemoteSearchItem = "FTPSearchthisfile1";
}  // namespace online_menu_names

namespace {

// "invalid proxy server port setting"
constexpr const char* kInvalidProxyPort = "invalid proxy server port setting";

// The service a setting names, written "host" or "host:port". An empty
// setting means no service was chosen: nothing is contacted then.
engine::THttpTarget ServiceTarget(const std::string& key, const std::string& text) {
  // Callers pass an empty fallback to SettingText, so a missing setting and an empty one both end
  // here. The thrown text names the key, and each caller shows it or logs it.
  if (text.empty())
    throw std::runtime_error("No server is set for this service (" + key + " in the settings)");
  // Each character must be above a space, not DEL and not "/". So "host:8080" passes, while "a
  // host" or "host/path" is refused before any connection is tried.
  const bool clean = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && c != 0x7f && c != '/';
  });
  if (!clean) throw std::runtime_error("invalid " + key + " setting");
  // A setting without a colon gets port 80, so "host" becomes {"host", 80} and is never handed to
  // ParseHttpProxy.
  if (text.find(':') == std::string::npos) return {text, 80};
  // A "host:port" setting is parsed like the proxy setting. A parse failure is rethrown as a
  // runtime_error naming the key, so the callers' std::exception handlers can report it.
  try {
    return *engine::ParseHttpProxy(text);
  } catch (const engine::EConvertError&) {
    throw std::runtime_error("invalid " + key + " setting");
  }
}

}  // namespace

// These names must match the ones WireOnlineCommands attaches handlers to and the ones
// OnlineMenusPopup enables.
void TMainForm::BuildOnlineMenus() {
  Add(online_menu_names::kLocalSearchItem, TElementKind::MenuItem, main_names::kLocalPopupMenu,
      "FTPSearch this file");
  Add(online_menu_names::kRemoteSearchItem, TElementKind::MenuItem, main_names::kRemotePopupMenu,
      "FTPSearch this file");
}

void TMainForm::WireOnlineCommands() {
  OnClick(main_names::kFtpSearchItem, [this] { FTPSearch1Click(); });
  OnClick(main_names::kCheckForUpdateItem, [this] { Checkforupdate1Click(); });
  OnClick(online_menu_names::kLocalSearchItem, [this] { FTPSearchThisFileClick(TPane::Local); });
  OnClick(online_menu_names::kRemoteSearchItem, [this] { FTPSearchThisFileClick(TPane::Remote); });
}

// FTPSearchThisFileClick reads only the first selected row. The local item needs at least one
// selected row. The remote item needs a connection and exactly one selected row.
void TMainForm::OnlineMenusPopup(TPane pane) {
  if (pane == TPane::Local) {
    SetEnabled(online_menu_names::kLocalSearchItem, localPane_.SelectedCount() > 0);
  } else {
    SetEnabled(online_menu_names::kRemoteSearchItem,
               DrelmControl1.Connected() && remotePane_.SelectedCount() == 1);
  }
}

// Without DataModule1, or when the stored value is empty, the fallback is returned, so an unset
// key and an empty one cannot be told apart.
std::string TMainForm::SettingText(const char* key, const std::string& fallback) const {
  if (!DataModule1) return fallback;
  const std::string value = DataModule1->Str(key).Value();
  return value.empty() ? fallback : value;
}

// The service and the proxy are resolved before any window is made, so a bad setting throws and no
// window is left half built. Only the Tools menu passes true. The pane command leaves the proxy
// host empty and the port at 0.
TFTPSearchForm& TMainForm::OpenSearchForm(bool withProxy) {
  const engine::THttpTarget service = ServiceTarget("FTPSearchServer", SettingText("FTPSearchServer", ""));
  std::string proxyHost;
  std::uint16_t proxyPort = 0;
  // An empty HTTPProxyServer means no proxy, and the form keeps the empty host and port 0.
  if (withProxy && !DrelmControl1.HTTPProxyServer.empty()) {
    try {
      const std::optional<engine::THttpTarget> proxy = engine::ParseHttpProxy(DrelmControl1.HTTPProxyServer);
      proxyHost = proxy->Host;
      proxyPort = proxy->Port;
    } catch (const engine::EConvertError&) {
      throw std::runtime_error(kInvalidProxyPort);
    }
  }
  // These callbacks capture this, so the search window reports hits through the main form's own
  // queueing and connecting code.
  TFTPSearchHost host;
  host.Message = [this](language::TMessageId id) { return Message(id); };
  host.ShowMessage = [this](const std::string& text, language::TMessageKind kind) {
    ShowMessageBox(text, kind, forms::bsOK);
  };
  host.QueueURL = [this](const std::string& url) { QueueURLDownload(url); };
  host.ConnectURL = [this](const std::string& url) { ConnectToURL(url); };
  // The window is held by the unique_ptr. The reference `made` stays valid after the pointer moves
  // into searchForms_, because the form itself does not move.
  auto form = std::make_unique<TFTPSearchForm>(*host_.Loop, std::move(host));
  TFTPSearchForm& made = *form;
  made.Search1.ServiceHost = service.Host;
  made.Search1.ServicePort = service.Port;
  made.Search1.HTTPProxyServer = proxyHost;
  made.Search1.HTTPProxyPort = proxyPort;
  // A failed translation is shown, but the window still opens untranslated.
  try {
    if (Resloader1.FileExists()) {
      Resloader1.TranslateForm(made, search_names::kForm);
      forms::TMenuTarget menu(made, search_names::kPopup);
      Resloader1.TranslateMenu(menu, std::string(search_names::kForm) + "." + search_names::kPopup);
    }
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  // Several search windows can be open at once. The erase matches by address, so only the window
  // that closed is dropped.
  made.OnClosed = [this](TFTPSearchForm& closed) {
    // The window is still inside its own close handling: it goes at the next turn.
    TFTPSearchForm* gone = &closed;
    host_.Loop->Post([this, gone] {
      std::erase_if(searchForms_, [gone](const auto& held) { return held.get() == gone; });
    });
  };
  // Without a MakeSearchView factory, OwnedView stays empty, and the callers skip
  // ShowSearchWindow.
  if (host_.MakeSearchView) {
    made.OwnedView = host_.MakeSearchView(made);
    made.AttachSearchView(made.OwnedView.get());
  }
  searchForms_.push_back(std::move(form));
  return made;
}

void TMainForm::FTPSearch1Click() {
  if (!host_.Loop || !host_.WebServices) return;
  try {
    TFTPSearchForm& form = OpenSearchForm(true);
    if (form.OwnedView) form.OwnedView->ShowSearchWindow();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

// Nothing opens when no row is selected or the entry has no name. Otherwise the name is put in the
// filename field and the search starts at once, without waiting for the user.
void TMainForm::FTPSearchThisFileClick(TPane pane) {
  if (!host_.Loop || !host_.WebServices) return;
  const TPaneModel& model = pane == TPane::Remote ? remotePane_ : localPane_;
  const engine::TDirListEntry* entry = model.Entry(model.FirstSelected());
  if (!entry || entry->Name.empty()) return;
  try {
    TFTPSearchForm& form = OpenSearchForm(false);
    if (form.OwnedView) form.OwnedView->ShowSearchWindow();
    form.SetText(search_names::kFilenameEdit, entry->Name);
    form.SearchButtonClick();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

// The usage counters are sent only while the "Statistics" setting is non-empty. NowDays comes from
// host_.Now when one is set, and from the clock otherwise.
void TMainForm::OpenOnlineCheck(bool autoMode) {
  online::TVersionCheckConfig config;
  const engine::THttpTarget server = ServiceTarget("UpdateServer", SettingText("UpdateServer", ""));
  config.ServerHost = server.Host;
  config.ServerPort = server.Port;
  config.UserDir = SettingText("UpdatePath", "");
  config.HTTPProxy = DrelmControl1.HTTPProxyServer;
  if (DataModule1 && !DataModule1->Str("Statistics").Value().empty()) {
    const settings::TUsageStatistics counters = DataModule1->UsageCounters();
    config.Usage = online::TUsageCounters{counters.Starts, counters.Uptime, counters.Since};
  }
  config.NowDays = host_.Now ? host_.Now() : engine::Now();
  TOnlineCheckHost host;
  host.Message = [this](language::TMessageId id) { return Message(id); };
  host.ShowMessage = [this](const std::string& text, language::TMessageKind kind) {
    ShowMessageBox(text, kind, forms::bsOK);
  };
  // The host name is captured by value because config is moved into the form below.
  host.ReportSent = [this, server = config.ServerHost] {
    if (DataModule1) DataModule1->UsageReportSent();
    AddLogLine("Usage statistics sent to " + server);
  };
  // The previous check window is destroyed before the new one is built, so at most one exists at a
  // time.
  onlineCheck_.reset();
  onlineCheck_ = std::make_unique<TOnlineCheckForm>(*host_.Loop, std::move(host), std::move(config), autoMode,
                                                    host_.OnlineCheckCloseDelayMs);
  TOnlineCheckForm& made = *onlineCheck_;
  try {
    if (Resloader1.FileExists()) Resloader1.TranslateForm(made, online_check_names::kForm);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  // The posted reset runs only if this window is still the current one. A newer check opened in
  // the meantime is left alone.
  made.OnClosed = [this](TOnlineCheckForm& closed) {
    TOnlineCheckForm* gone = &closed;
    host_.Loop->Post([this, gone] {
      if (onlineCheck_.get() == gone) onlineCheck_.reset();
    });
  };
  if (host_.MakeOnlineCheckView) {
    made.OwnedView = host_.MakeOnlineCheckView(made);
    made.AttachCheckView(made.OwnedView.get());
  }
  // In automatic mode the window is not shown here.
  if (!autoMode) made.Show();
}

void TMainForm::Checkforupdate1Click() {
  if (!host_.Loop || !host_.WebServices) return;
  try {
    OpenOnlineCheck(false);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

// Returns false when web services are off or the check could not start, and true once a check
// window exists.
bool TMainForm::StartAutomaticUpdateCheck() {
  if (!host_.Loop || !host_.WebServices) return false;
  // A check that cannot start is logged, not shown: the window was not asked for.
  try {
    OpenOnlineCheck(true);
  } catch (const std::exception& error) {
    AddLogLine(std::string("! ") + error.what());
    return false;
  }
  return true;
}

}  // namespace drelm::client

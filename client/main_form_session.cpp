// Sessions of the main connection: opening one from the connect dialog or
// a URL, closing it, the three connection states of the window, and the
// controller's events that move between them.
#include <stdexcept>

#include "bookmarks/password_form.h"
#include "client/main_form.h"
#include "engine/server_info.h"
#include "engine/url_data.h"
#include "engine/worker.h"
#include "platform/text_format.h"

namespace drelm::client {

using language::TMessageId;

namespace {

// EnableByTag masks: 16 the connect buttons, 8 "Abort login process", 4
// what needs a session, 2 "Disconnect"; 1 is carried along with them.
constexpr int kTagAbort = 8;
constexpr int kAllButAbort = 23;    // 16 | 4 | 2 | 1
constexpr int kSessionTags = 22;    // 16 | 4 | 2
constexpr int kIdleTags = 17;       // 16 | 1
constexpr int kConnectedTags = 14;  // 8 | 4 | 2

}  // namespace

void TMainForm::EnableByTag(int mask, bool value) {
  forms::TForm::EnableByTag(mask, value, main_names::kMainToolBar, main_names::kMainMenu);
}

void TMainForm::WireSessionEvents() {
  DrelmControl1.OnLogin = [this](engine::TDrelm& sender) { DrelmLogin(sender); };
  DrelmControl1.OnDisconnect = [this](engine::TDrelm& sender) { DrelmControl1Disconnect(sender); };
  DrelmControl1.OnDirList = [this](engine::TDrelm& sender) { DrelmControl1DirList(sender); };
  DrelmControl1.OnChangeDir = [this](engine::TDrelm& sender) { DrelmControl1ChangeDir(sender); };
  DrelmControl1.OnNoChangeDir = [this](engine::TDrelm& sender) { DrelmControl1NoChangeDir(sender); };
  DrelmControl1.OnNoDirList = [this](engine::TDrelm& sender) { DrelmControl1NoDirList(sender); };
  queue_.BeforeWorkerStarts = [this](engine::TFTPServerInfo& info) { certificateTrust_.Apply(info); };
  OnClick(main_names::kConnectButton, [this] { ConnectButtonClick(); });
  OnClick(main_names::kConnectItem, [this] { ConnectButtonClick(); });
  for (const char* name :
       {main_names::kDisconnectButton, main_names::kAbortButton, main_names::kDisconnectItem})
    OnClick(name, [this] { DisconnectButtonClick(); });
}

// ---- opening and closing ----------------------------------------------------------------------

void TMainForm::ConnectButtonClick() {
  thread_.Check("TMainForm::ConnectButtonClick");
  if (!ConnectForm) return;
  if (ConnectForm->Showing()) ConnectForm->CloseModal(forms::mrCancel);
  if (ConnectForm->Execute() != forms::mrOK || !ConfirmCloseSession(true)) return;
  const settings::TConnectValues values = ConnectForm->Read();
  DrelmControl1.Hostname = values.Hostname;
  DrelmControl1.Username = values.Username;
  DrelmControl1.Password = values.Password;
  DrelmControl1.Port = values.Port;
  DrelmControl1.Timeout = values.Timeout;
  DrelmControl1.RetryDelay = values.RetryDelay;
  DrelmControl1.ConRetries = values.ConRetries;
  DrelmControl1.Idletimeout = values.Idletimeout;
  DrelmControl1.MaxLogin = static_cast<std::uint16_t>(ConnectForm->MaxLoginValue());
  DrelmControl1.UseProxy = values.UseProxy;
  DrelmControl1.Tls = values.Tls;
  StartRemoteDir = values.RemoteDir;
  if (!values.LocalDir.empty()) ChangeLocalDir(values.LocalDir);
  StartSession();
}

bool TMainForm::ConfirmCloseSession(bool ask) {
  thread_.Check("TMainForm::ConfirmCloseSession");
  int answer = forms::mrOK;
  if (DrelmControl1.Connected()) {
    const engine::TFTPServerInfo* info = DrelmControl1.ServerInfo();
    const bool transfersWait =
        queue_.Count() > 0 && QueueProcessingOn() && info != nullptr && info->JobRefs.load() >= 2;
    if (!transfersWait) {
      if (ask)
        answer = ShowMessageBox(Message(TMessageId::ConfirmDisconnect), language::mkConfirmation,
                                forms::bsOKCancel);
    } else {
      answer = ShowMessageBox(Message(TMessageId::KeepConnectionForTransfers), language::mkConfirmation,
                              forms::bsYesNoCancel);
    }
    if (answer == forms::mrOK || answer == forms::mrNo) {
      DrelmControl1.Disconnect();
    } else if (answer == forms::mrYes) {
      DrelmControl1.ReleaseMainThread();
      // Released only while idle: a busy session stays, and no second one
      // may start beside it (the window would show it as gone).
      if (DrelmControl1.Connected()) return false;
    } else {
      return false;
    }
  }
  StopListingProgress();
  return true;
}

void TMainForm::DisconnectButtonClick() { ConfirmCloseSession(false); }

bool TMainForm::StartSession() {
  thread_.Check("TMainForm::StartSession");
  if (DrelmControl1.Username.empty()) {
    std::string user;
    if (!view_ ||
        !view_->InputQuery(Message(TMessageId::LoginCaption), Message(TMessageId::UsernameNeeded), user))
      return false;
    DrelmControl1.Username = user;
  }
  if (DrelmControl1.Password.empty()) {
    std::string password;
    if (!bookmarks::AskPassword(passwordPrompts_, Message(TMessageId::PasswordFor) + DrelmControl1.Username,
                                password))
      return false;
    DrelmControl1.Password = password;
  }
  // The account takes the certificates the user trusts for its host and
  // port; a known account without a worker also takes the encryption the
  // user has just chosen (the choice of a running one stays as it is).
  certificateTrust_.ApplyToConnect(DrelmControl1);
  if (engine::TFTPServerInfo* known =
          DrelmControl1.FindServerInfo(DrelmControl1.Hostname, DrelmControl1.Username, DrelmControl1.Port);
      known != nullptr && known->ThreadRefs.load() == 0)
    known->Tls = DrelmControl1.Tls;
  ShowConnectingState();
  try {
    DrelmControl1.Connect();
  } catch (const std::exception&) {
    // Already connected, no host, no user or password: the state says it.
    ShowDisconnectedState();
    return false;
  }
  return true;
}

void TMainForm::ConnectToURL(const std::string& url) {
  thread_.Check("TMainForm::ConnectToURL");
  engine::TURLData parsed;
  if (!engine::ParseURL(url, parsed)) {
    ShowMessageBox(Message(TMessageId::InvalidUrl), language::mkError, forms::bsOK);
    return;
  }
  if (!ConfirmCloseSession(true)) return;
  DrelmControl1.Hostname = parsed.Host;
  DrelmControl1.Username = parsed.Username;
  DrelmControl1.Password = parsed.Password;
  DrelmControl1.Port = parsed.Port;
  if (DataModule1) {
    DrelmControl1.ConRetries = static_cast<std::uint16_t>(DataModule1->Int("ConRetries").Value());
    DrelmControl1.RetryDelay = DataModule1->Int("RetryDelay").Value();
    DrelmControl1.Timeout = DataModule1->Int("ConTimeout").Value();
    DrelmControl1.Idletimeout = DataModule1->Int("IdleTimeout").Value();
  }
  DrelmControl1.MaxLogin = 0;
  DrelmControl1.UseProxy = true;
  // A new connection asks for TLS when the server offers it; an ftps:// URL
  // speaks it from the first byte.
  DrelmControl1.Tls = parsed.ImplicitTls ? engine::tmImplicit : engine::tmExplicitIfOffered;
  StartRemoteDir = parsed.RemoteDir;
  StartSession();
}

// ---- the three states ------------------------------------------------------------------------------

void TMainForm::ShowConnectingState() {
  EnableByTag(kAllButAbort, false);
  EnableByTag(kTagAbort, true);
}

void TMainForm::ShowConnectedState() {
  EnableByTag(kTagAbort, false);
  EnableByTag(kSessionTags, true);
  SetEnabled(main_names::kRemoteList, true);
  connectedShown_ = true;
  CheckRemoteChange();
  CheckLocalChange();
  if (const engine::TFTPServerInfo* info = DrelmControl1.ServerInfo()) {
    SetCaption(Name(),
               platform::FormatText("%s @ %s [%s] ", {info->Username, info->Hostname, info->Address}));
    if (view_) view_->SetApplicationTitle(platform::FormatText("DrelmFTP [%s]", {info->Hostname}));
  } else {
    SetCaption(Name(), Message(TMessageId::NotConnected));
    if (view_) view_->SetApplicationTitle(Message(TMessageId::TitleNotConnected));
  }
}

void TMainForm::ShowDisconnectedState() {
  StartRemoteDir.clear();
  if (destroying_) return;
  AddLogLine(Message(TMessageId::Disconnected));
  ChangeRemoteDirForm.ClearTree();
  SetCaption(Name(), Message(TMessageId::NotConnected));
  StopListingProgress();
  SetItem(main_names::kStatusBar, 3, "");
  EnableByTag(kIdleTags, true);
  EnableByTag(kConnectedTags, false);
  remotePane_.Clear();
  SetEnabled(main_names::kRemoteList, false);
  connectedShown_ = false;
  Focus(main_names::kLocalList);
  DirCache.Clear();
  CheckRemoteChange();
  if (view_) view_->SetApplicationTitle(Message(TMessageId::TitleNotConnected));
}

// ---- the controller's events -------------------------------------------------------------------------

void TMainForm::DrelmLogin(engine::TDrelm& sender) {
  // Read here, while the worker waits: the server information dialog shows them.
  serverSystemType_ = sender.Report().SystemType;
  serverRestSupported_ = sender.Report().RestSupported;
  if (!StartRemoteDir.empty())
    DrelmControl1.ChangeDir(StartRemoteDir);
  else
    RequestRemoteListing();
  AddLogLine(Message(TMessageId::LoginCompleted));
  PlayEventSound(TEventSound::Connect);
}

void TMainForm::DrelmControl1Disconnect(engine::TDrelm& /*sender*/) { ShowDisconnectedState(); }

}  // namespace drelm::client

/*
 * Builds the connect dialog's elements, wires their events and moves its settings in and out as
 * TConnectValues. The constructor runs Build, then Wire, then ClearFields, so the handlers exist
 * before the first clearing checks buttons that fire them. The Follow methods keep dependent state
 * in step: OK is enabled only while there is a host, the login limit field only with the limited
 * button, and the port moves between the plain and implicit TLS defaults. Accept takes a typed URL
 * apart and checks the text fields before it closes with mrOK.
 */
#include "settings/connect_form.h"

#include "engine/command_text.h"
#include "engine/text_tools.h"
#include "engine/url_data.h"

namespace drelm::settings {

using namespace connect_names;

namespace {

// The encryption buttons in the order the dialog shows them, with the mode
// each stands for.
struct TTlsChoice {
  const char* Element;
  engine::TTlsMode Mode;
  const char* Caption;
};
// TlsValue reports the first checked entry in this order and falls back on tmExplicitIfOffered
// when none is checked.
constexpr TTlsChoice kTlsChoices[] = {
    {kTlsIfOfferedRadio, engine::tmExplicitIfOffered, "explicit TLS if the server offers it"},
    {kTlsRequiredRadio, engine::tmExplicitRequired, "require explicit TLS"},
    {kTlsImplicitRadio, engine::tmImplicit, "implicit TLS"},
    {kTlsPlainRadio, engine::tmPlain, "plain FTP (insecure)"},
};

// The text fields that go into commands or paths, with the names the
// refusal gives them, in the order the dialog shows them.
struct TTextField {
  const char* Element;
  const char* What;
};
// Only these fields are checked, in this order, so focus and refusal go to the first failing one;
// the port and number fields are not checked.
constexpr TTextField kTextFields[] = {
    {kHostEdit, "host name"},          {kUserEdit, "user name"},        {kPasswordEdit, "password"},
    {kRemoteDirEdit, "remote folder"}, {kLocalDirEdit, "local folder"},
};

// Returns a pointer into the static table, or nullptr when no field breaks a command.
const TTextField* FirstBrokenField(const forms::TForm& form) {
  for (const TTextField& field : kTextFields)
    if (engine::HoldsCommandBreak(form.Text(field.Element))) return &field;
  return nullptr;
}

std::string Refusal(const TTextField& field) {
  return std::string("The ") + field.What + " must not hold a line break or a NUL character.";
}

}  // namespace

using forms::TElement;
using forms::TElementKind;

TConnectForm::TConnectForm() : TForm(kForm, "Connect to") {
  Build();
  Wire();
  ClearFields();
}

void TConnectForm::Build() {
  Add(kCaptionBarElement, TElementKind::Other, "");
  auto label = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::Label, owner, caption);
  };
  TElement& pages = Add(kPages, TElementKind::PageControl, "");
  pages.Items = {"Login Information", "Advanced Settings", "Connection Settings"};
  Add(kLoginPage, TElementKind::TabSheet, kPages, "Login Information");
  Add(kAdvancedPage, TElementKind::TabSheet, kPages, "Advanced Settings");
  Add(kConnectionPage, TElementKind::TabSheet, kPages, "Connection Settings");

  label(kHostLabel, kLoginPage, "&Host or URL:");
  Add(kHostEdit, TElementKind::Edit, kLoginPage);
  label(kPortLabel, kLoginPage, "P&ort:");
  Add(kPortEdit, TElementKind::NumEdit, kLoginPage);
  Add(kAnonymousRadio, TElementKind::RadioButton, kLoginPage, "&Anonymous login");
  Add(kPersonalRadio, TElementKind::RadioButton, kLoginPage, "Personal &login");
  label(kUserLabel, kLoginPage, "&Username:");
  Add(kUserEdit, TElementKind::Edit, kLoginPage);
  label(kPasswordLabel, kLoginPage, "&Password");
  Add(kPasswordEdit, TElementKind::Edit, kLoginPage).Password = true;
  label(kRemoteDirLabel, kLoginPage, "Remote Directory:");
  Add(kRemoteDirEdit, TElementKind::Edit, kLoginPage);
  Add(kEncryptionGroup, TElementKind::GroupBox, kLoginPage, "Encryption:");
  for (const TTlsChoice& choice : kTlsChoices)
    Add(choice.Element, TElementKind::RadioButton, kEncryptionGroup, choice.Caption);

  label(kLocalDirLabel, kAdvancedPage, "Local Directory:");
  Add(kLocalDirEdit, TElementKind::Edit, kAdvancedPage);
  Add(kLocalDirButton, TElementKind::SpeedButton, kAdvancedPage, "...");
  Add(kLoginLimitGroup, TElementKind::GroupBox, kAdvancedPage, "Number of logins allowed on this server:");
  Add(kUnlimitedLoginsRadio, TElementKind::RadioButton, kLoginLimitGroup, "unlimited");
  Add(kSingleLoginRadio, TElementKind::RadioButton, kLoginLimitGroup, "login only once");
  Add(kLimitedLoginsRadio, TElementKind::RadioButton, kLoginLimitGroup, "limited:");
  Add(kLoginLimitEdit, TElementKind::NumEdit, kLoginLimitGroup);

  label(kRetriesLabel, kConnectionPage, "Connection Retries:");
  // Each connection number field takes its Min and Max from its TNumberRange.
  auto number = [this](const char* name, TNumberRange range) {
    TElement& field = Add(name, TElementKind::NumEdit, kConnectionPage);
    field.Min = range.Min;
    field.Max = range.Max;
  };
  number(kRetriesEdit, kConRetriesRange);
  label(kTimeoutLabel, kConnectionPage, "Connection Timeout (sec):");
  number(kTimeoutEdit, kConTimeoutRange);
  label(kRetryDelayLabel, kConnectionPage, "Login Retry Delay (sec):");
  number(kRetryDelayEdit, kRetryDelayRange);
  label(kIdleTimeoutLabel, kConnectionPage, "Idle Timeout (sec):");
  number(kIdleTimeoutEdit, kIdleTimeoutRange);
  Add(kProxyCheckBox, TElementKind::CheckBox, kConnectionPage, "Use proxy server for this connection");

  Add(kOkButton, TElementKind::Button, "", "OK");
  Add(kCancelButton, TElementKind::Button, "", "Cancel");
  Add(kClearButton, TElementKind::Button, "", "Clear");
}

void TConnectForm::Wire() {
  OnClick(kAnonymousRadio, [this] {
    // The handler runs on every click but acts only when the button ends up checked, filling in
    // the anonymous user and the offered password.
    if (!Checked(kAnonymousRadio)) return;
    SetText(kUserEdit, std::string(engine::kAnonymousUser));
    SetText(kPasswordEdit, kConnectAnonymousPassword);
  });
  OnClick(kPersonalRadio, [this] {
    if (Checked(kPersonalRadio)) Focus(kUserEdit);
  });
  OnChange(kUserEdit, [this] {
    // A name equal to kAnonymousUser in any letter case checks the anonymous button. Any other
    // name checks the personal button quietly, so its click handler does not move the focus away
    // from the field being typed in.
    if (engine::AsciiLowerCopy(Text(kUserEdit)) == engine::kAnonymousUser) {
      SetChecked(kAnonymousRadio, true);
    } else {
      SetCheckedQuietly(kPersonalRadio, true);
    }
    FollowHost();
  });
  OnChange(kHostEdit, [this] { FollowHost(); });
  OnChange(kPasswordEdit, [this] { FollowHost(); });
  // Leaving the host field takes a URL apart; OK's state follows the host and password fields
  // through their change handlers.
  OnExit(kHostEdit, [this] { TakeURLApart(); });
  for (const char* radio : {kUnlimitedLoginsRadio, kLimitedLoginsRadio, kSingleLoginRadio}) {
    OnClick(radio, [this] { FollowLoginLimit(); });
  }
  OnClick(kLocalDirButton, [this] {
    // Without a folder browser the button does nothing; a cancelled choice (nullopt) leaves the
    // field unchanged.
    if (!ChooseFolder) return;
    if (std::optional<std::string> folder = ChooseFolder("Select download directory"))
      SetText(kLocalDirEdit, *folder);
  });
  // Every encryption button re-runs FollowTlsChoice, so the port follows the chosen mode.
  for (const TTlsChoice& choice : kTlsChoices) OnClick(choice.Element, [this] { FollowTlsChoice(); });
  OnClick(kOkButton, [this] { Accept(); });
  OnClick(kCancelButton, [this] { CloseModal(forms::mrCancel); });
  OnClick(kClearButton, [this] { ClearFields(); });
}

void TConnectForm::TakeURLApart() {
  engine::TURLData url;
  // When ParseURL refuses the text, every field is left as it is.
  if (!engine::ParseURL(Text(kHostEdit), url)) return;
  // Each part replaces its field even when it is empty. Setting the user field runs its change
  // handler, which picks the anonymous or personal button from the new name.
  SetText(kHostEdit, url.Host);
  SetText(kUserEdit, url.Username);
  SetText(kPasswordEdit, url.Password);
  // An ftps:// URL names a server that speaks TLS from the first byte; an
  // ftp:// one a server that does not, which may still offer AUTH TLS.
  // Before the port: the URL's port wins over the button's.
  if (url.ImplicitTls)
    SetTlsValue(engine::tmImplicit);
  else if (TlsValue() == engine::tmImplicit)
    SetTlsValue(engine::tmExplicitIfOffered);
  SetValue(kPortEdit, url.Port);
  SetText(kRemoteDirEdit, url.RemoteDir);
}

// A URL typed into the host field and confirmed with Enter never left the
// field: it is taken apart first, so that its decoded parts are checked too.
void TConnectForm::Accept() {
  TakeURLApart();
  if (const TTextField* broken = FirstBrokenField(*this)) {
    Focus(broken->Element);
    // Without ShowRefusal, the dialog still stays open with the focus on the field.
    if (ShowRefusal) ShowRefusal(Refusal(*broken));
    return;
  }
  CloseModal(forms::mrOK);
}

std::string TConnectForm::RefusedField() const {
  const TTextField* broken = FirstBrokenField(*this);
  return broken ? Refusal(*broken) : std::string();
}

// Implicit TLS has a port of its own: the usual port of the one form
// follows a change to the other; a port the user chose stays.
void TConnectForm::FollowTlsChoice() {
  // With the port at kDefaultFTPPort, clicking the implicit button sets kDefaultImplicitTlsPort,
  // and going back restores it; a port such as 2121 is left alone.
  const int port = Value(kPortEdit);
  const bool implicit = Checked(kTlsImplicitRadio);
  if (implicit && port == engine::kDefaultFTPPort) SetValue(kPortEdit, engine::kDefaultImplicitTlsPort);
  if (!implicit && port == engine::kDefaultImplicitTlsPort) SetValue(kPortEdit, engine::kDefaultFTPPort);
}

// Any non-empty host text enables OK, even one made of blanks only.
void TConnectForm::FollowHost() { SetEnabled(kOkButton, !Text(kHostEdit).empty()); }

void TConnectForm::FollowLoginLimit() { SetEnabled(kLoginLimitEdit, Checked(kLimitedLoginsRadio)); }

void TConnectForm::ClearFields() {
  // Without a Defaults provider, the struct's own numbers apply: 50 retries, a 120 s timeout, a 5
  // s retry delay and 30 s idle.
  const TConnectDefaults defaults = Defaults ? Defaults() : TConnectDefaults{};
  SetText(kHostEdit, "");
  // Checking it again re-applies the anonymous account.
  if (Checked(kAnonymousRadio)) SetCheckedQuietly(kAnonymousRadio, false);
  SetChecked(kAnonymousRadio, true);
  SetText(kLocalDirEdit, "");
  SetText(kRemoteDirEdit, "");
  // Set before the port, so that 21 stands whatever FollowTlsChoice did when the button was
  // checked.
  SetTlsValue(engine::tmExplicitIfOffered);
  SetValue(kPortEdit, engine::kDefaultFTPPort);
  SetValue(kRetriesEdit, defaults.ConRetries);
  SetValue(kTimeoutEdit, defaults.ConTimeout);
  SetValue(kRetryDelayEdit, defaults.RetryDelay);
  SetValue(kIdleTimeoutEdit, defaults.IdleTimeout);
  SetChecked(kUnlimitedLoginsRadio, true);
  // Called outright, so the limit field follows even when the unlimited button was already checked
  // and no click ran.
  FollowLoginLimit();
  SetChecked(kProxyCheckBox, true);
  FollowHost();
}

int TConnectForm::MaxLoginValue() const {
  // Unlimited gives 0 and once gives 1; the limited button, or no button at all, gives the limit
  // field's number.
  if (Checked(kUnlimitedLoginsRadio)) return 0;
  if (Checked(kSingleLoginRadio)) return 1;
  return Value(kLoginLimitEdit);
}

engine::TTlsMode TConnectForm::TlsValue() const {
  for (const TTlsChoice& choice : kTlsChoices)
    if (Checked(choice.Element)) return choice.Mode;
  return engine::tmExplicitIfOffered;
}

void TConnectForm::SetTlsValue(engine::TTlsMode mode) {
  for (const TTlsChoice& choice : kTlsChoices)
    if (choice.Mode == mode) SetChecked(choice.Element, true);
}

void TConnectForm::Fill(const TConnectValues& values) {
  SetText(kHostEdit, values.Hostname);
  SetText(kUserEdit, values.Username);
  SetText(kPasswordEdit, values.Password);
  SetText(kLocalDirEdit, values.LocalDir);
  SetText(kRemoteDirEdit, values.RemoteDir);
  // Before the port: choosing a button may move the port between 21 and 990.
  SetTlsValue(values.Tls);
  SetValue(kPortEdit, values.Port);
  SetValue(kRetriesEdit, values.ConRetries);
  SetValue(kTimeoutEdit, values.Timeout);
  SetValue(kRetryDelayEdit, values.RetryDelay);
  SetValue(kIdleTimeoutEdit, values.Idletimeout);
  // Any other number, e.g. 5, checks the limited button and puts 5 in the limit field; for 0 and 1
  // that field keeps its earlier value.
  if (values.MaxLogin == 0) {
    SetChecked(kUnlimitedLoginsRadio, true);
  } else if (values.MaxLogin == 1) {
    SetChecked(kSingleLoginRadio, true);
  } else {
    SetChecked(kLimitedLoginsRadio, true);
    SetValue(kLoginLimitEdit, values.MaxLogin);
  }
  FollowLoginLimit();
  SetChecked(kProxyCheckBox, values.UseProxy);
  FollowHost();
}

TConnectValues TConnectForm::Read() const {
  TConnectValues values;
  values.Hostname = Text(kHostEdit);
  values.Username = Text(kUserEdit);
  values.Password = Text(kPasswordEdit);
  values.LocalDir = Text(kLocalDirEdit);
  values.RemoteDir = Text(kRemoteDirEdit);
  // Each number passes through 16 bits, Timeout, RetryDelay and Idletimeout too, although their
  // fields are wider: a field value of 70000 comes back as 4464.
  values.Port = static_cast<std::uint16_t>(Value(kPortEdit));
  values.ConRetries = static_cast<std::uint16_t>(Value(kRetriesEdit));
  values.Timeout = static_cast<std::uint16_t>(Value(kTimeoutEdit));
  values.RetryDelay = static_cast<std::uint16_t>(Value(kRetryDelayEdit));
  values.Idletimeout = static_cast<std::uint16_t>(Value(kIdleTimeoutEdit));
  values.MaxLogin = static_cast<std::uint16_t>(MaxLoginValue());
  values.UseProxy = Checked(kProxyCheckBox);
  values.Tls = TlsValue();
  return values;
}

int TConnectForm::Execute() {
  // The caption bar takes the main window's colours anew on each showing; without a provider it
  // keeps the colours it had.
  if (MainCaptionColors) ShowCaptionColors(*this, MainCaptionColors());
  return ShowModal();
}

}  // namespace drelm::settings

#include "settings/connect_form.h"

#include "engine/command_text.h"
#include "engine/text_tools.h"
#include "engine/url_data.h"

namespace drelm::settings {

namespace {

// The text fields that go into commands or paths, with the names the
// refusal gives them, in the order the dialog shows them.
struct TTextField {
  const char* Element;
  const char* What;
};
constexpr TTextField kTextFields[] = {
    {"Edit1", "host name"},     {"Edit2", "user name"},    {"Edit3", "password"},
    {"Edit5", "remote folder"}, {"Edit4", "local folder"},
};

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

TConnectForm::TConnectForm() : TForm("ConnectForm", "Connect to") {
  Build();
  Wire();
  ClearFields();
}

void TConnectForm::Build() {
  Add(kCaptionBarElement, TElementKind::Other, "");
  auto label = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::Label, owner, caption);
  };
  TElement& pages = Add("PageControl1", TElementKind::PageControl, "");
  pages.Items = {"Login Information", "Advanced Settings", "Connection Settings"};
  Add("TabSheet1", TElementKind::TabSheet, "PageControl1", "Login Information");
  Add("TabSheet2", TElementKind::TabSheet, "PageControl1", "Advanced Settings");
  Add("TabSheet3", TElementKind::TabSheet, "PageControl1", "Connection Settings");

  label("Label1", "TabSheet1", "&Host or URL:");
  Add("Edit1", TElementKind::Edit, "TabSheet1");
  label("Label2", "TabSheet1", "P&ort:");
  Add("NumEdit1", TElementKind::NumEdit, "TabSheet1");
  Add("RadioButton2", TElementKind::RadioButton, "TabSheet1", "&Anonymous login");
  Add("RadioButton1", TElementKind::RadioButton, "TabSheet1", "Personal &login");
  label("Label3", "TabSheet1", "&Username:");
  Add("Edit2", TElementKind::Edit, "TabSheet1");
  label("Label4", "TabSheet1", "&Password");
  Add("Edit3", TElementKind::Edit, "TabSheet1").Password = true;
  label("Label5", "TabSheet1", "Remote Directory:");
  Add("Edit5", TElementKind::Edit, "TabSheet1");

  label("Label6", "TabSheet2", "Local Directory:");
  Add("Edit4", TElementKind::Edit, "TabSheet2");
  Add("SpeedButton1", TElementKind::SpeedButton, "TabSheet2", "...");
  Add("GroupBox1", TElementKind::GroupBox, "TabSheet2", "Number of logins allowed on this server:");
  Add("RadioButton3", TElementKind::RadioButton, "GroupBox1", "unlimited");
  Add("RadioButton5", TElementKind::RadioButton, "GroupBox1", "login only once");
  Add("RadioButton4", TElementKind::RadioButton, "GroupBox1", "limited:");
  Add("NumEdit6", TElementKind::NumEdit, "GroupBox1");

  label("Label7", "TabSheet3", "Connection Retries:");
  auto number = [this](const char* name, TNumberRange range) {
    TElement& field = Add(name, TElementKind::NumEdit, "TabSheet3");
    field.Min = range.Min;
    field.Max = range.Max;
  };
  number("NumEdit2", kConRetriesRange);
  label("Label8", "TabSheet3", "Connection Timeout (sec):");
  number("NumEdit3", kConTimeoutRange);
  label("Label9", "TabSheet3", "Login Retry Delay (sec):");
  number("NumEdit4", kRetryDelayRange);
  label("Label10", "TabSheet3", "Idle Timeout (sec):");
  number("NumEdit5", kIdleTimeoutRange);
  Add("ProxyCheckbox", TElementKind::CheckBox, "TabSheet3", "Use proxy server for this connection");

  Add("Button2", TElementKind::Button, "", "OK");
  Add("Button3", TElementKind::Button, "", "Cancel");
  Add("Button1", TElementKind::Button, "", "Clear");
}

void TConnectForm::Wire() {
  OnClick("RadioButton2", [this] {
    if (!Checked("RadioButton2")) return;
    SetText("Edit2", std::string(engine::kAnonymousUser));
    SetText("Edit3", kConnectAnonymousPassword);
  });
  OnClick("RadioButton1", [this] {
    if (Checked("RadioButton1")) Focus("Edit2");
  });
  OnChange("Edit2", [this] {
    if (engine::AsciiLowerCopy(Text("Edit2")) == engine::kAnonymousUser) {
      SetChecked("RadioButton2", true);
    } else {
      SetCheckedQuietly("RadioButton1", true);
    }
    FollowHost();
  });
  OnChange("Edit1", [this] { FollowHost(); });
  OnChange("Edit3", [this] { FollowHost(); });
  OnExit("Edit1", [this] { TakeURLApart(); });
  for (const char* radio : {"RadioButton3", "RadioButton4", "RadioButton5"}) {
    OnClick(radio, [this] { FollowLoginLimit(); });
  }
  OnClick("SpeedButton1", [this] {
    if (!ChooseFolder) return;
    if (std::optional<std::string> folder = ChooseFolder("Select download directory"))
      SetText("Edit4", *folder);
  });
  OnClick("Button2", [this] { Accept(); });
  OnClick("Button3", [this] { CloseModal(forms::mrCancel); });
  OnClick("Button1", [this] { ClearFields(); });
}

void TConnectForm::TakeURLApart() {
  engine::TURLData url;
  if (!engine::ParseURL(Text("Edit1"), url)) return;
  SetText("Edit1", url.Host);
  SetText("Edit2", url.Username);
  SetText("Edit3", url.Password);
  SetValue("NumEdit1", url.Port);
  SetText("Edit5", url.RemoteDir);
}

// A URL typed into the host field and confirmed with Enter never left the
// field: it is taken apart first, so that its decoded parts are checked too.
void TConnectForm::Accept() {
  TakeURLApart();
  if (const TTextField* broken = FirstBrokenField(*this)) {
    Focus(broken->Element);
    if (ShowRefusal) ShowRefusal(Refusal(*broken));
    return;
  }
  CloseModal(forms::mrOK);
}

std::string TConnectForm::RefusedField() const {
  const TTextField* broken = FirstBrokenField(*this);
  return broken ? Refusal(*broken) : std::string();
}

void TConnectForm::FollowHost() { SetEnabled("Button2", !Text("Edit1").empty()); }

void TConnectForm::FollowLoginLimit() { SetEnabled("NumEdit6", Checked("RadioButton4")); }

void TConnectForm::ClearFields() {
  const TConnectDefaults defaults = Defaults ? Defaults() : TConnectDefaults{};
  SetText("Edit1", "");
  // Checking it again re-applies the anonymous account.
  if (Checked("RadioButton2")) SetCheckedQuietly("RadioButton2", false);
  SetChecked("RadioButton2", true);
  SetText("Edit4", "");
  SetText("Edit5", "");
  SetValue("NumEdit1", engine::kDefaultFTPPort);
  SetValue("NumEdit2", defaults.ConRetries);
  SetValue("NumEdit3", defaults.ConTimeout);
  SetValue("NumEdit4", defaults.RetryDelay);
  SetValue("NumEdit5", defaults.IdleTimeout);
  SetChecked("RadioButton3", true);
  FollowLoginLimit();
  SetChecked("ProxyCheckbox", true);
  FollowHost();
}

int TConnectForm::MaxLoginValue() const {
  if (Checked("RadioButton3")) return 0;
  if (Checked("RadioButton5")) return 1;
  return Value("NumEdit6");
}

void TConnectForm::Fill(const TConnectValues& values) {
  SetText("Edit1", values.Hostname);
  SetText("Edit2", values.Username);
  SetText("Edit3", values.Password);
  SetText("Edit4", values.LocalDir);
  SetText("Edit5", values.RemoteDir);
  SetValue("NumEdit1", values.Port);
  SetValue("NumEdit2", values.ConRetries);
  SetValue("NumEdit3", values.Timeout);
  SetValue("NumEdit4", values.RetryDelay);
  SetValue("NumEdit5", values.Idletimeout);
  if (values.MaxLogin == 0) {
    SetChecked("RadioButton3", true);
  } else if (values.MaxLogin == 1) {
    SetChecked("RadioButton5", true);
  } else {
    SetChecked("RadioButton4", true);
    SetValue("NumEdit6", values.MaxLogin);
  }
  FollowLoginLimit();
  SetChecked("ProxyCheckbox", values.UseProxy);
  FollowHost();
}

TConnectValues TConnectForm::Read() const {
  TConnectValues values;
  values.Hostname = Text("Edit1");
  values.Username = Text("Edit2");
  values.Password = Text("Edit3");
  values.LocalDir = Text("Edit4");
  values.RemoteDir = Text("Edit5");
  values.Port = static_cast<std::uint16_t>(Value("NumEdit1"));
  values.ConRetries = static_cast<std::uint16_t>(Value("NumEdit2"));
  values.Timeout = static_cast<std::uint16_t>(Value("NumEdit3"));
  values.RetryDelay = static_cast<std::uint16_t>(Value("NumEdit4"));
  values.Idletimeout = static_cast<std::uint16_t>(Value("NumEdit5"));
  values.MaxLogin = static_cast<std::uint16_t>(MaxLoginValue());
  values.UseProxy = Checked("ProxyCheckbox");
  return values;
}

int TConnectForm::Execute() {
  if (MainCaptionColors) ShowCaptionColors(*this, MainCaptionColors());
  return ShowModal();
}

}  // namespace drelm::settings

#include "settings/options_form.h"

#include <utility>

#include "platform/text_format.h"

namespace drelm::settings {

using forms::TElement;
using forms::TElementKind;

const TOptionsForm::TSoundRow TOptionsForm::kSoundRows[5] = {
    {"RegCheckbox7", "RegEdit1", "SpeedButton5"},  {"RegCheckbox8", "RegEdit2", "SpeedButton6"},
    {"RegCheckbox9", "RegEdit3", "SpeedButton7"},  {"RegCheckbox10", "RegEdit4", "SpeedButton8"},
    {"RegCheckbox11", "RegEdit5", "SpeedButton9"},
};

namespace {

const char* const kColorSamples[3] = {"Panel1", "Panel2", "Panel3"};

}  // namespace

TOptionsForm::TOptionsForm() : TForm("OptionsForm", "Options") {
  Build();
  Wire();
}

void TOptionsForm::Build() {
  Add(kCaptionBarElement, TElementKind::Other, "");
  auto page = [this](const char* name, const char* caption) { Add(name, TElementKind::TabSheet, "PageControl1", caption); };
  auto group = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::GroupBox, owner, caption);
  };
  auto label = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::Label, owner, caption);
  };
  auto check = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::CheckBox, owner, caption);
  };
  auto edit = [this](const char* name, const char* owner, bool lower = false) {
    TElement& e = Add(name, TElementKind::Edit, owner);
    e.LowerCase = lower;
    return &e;
  };
  auto number = [this](const char* name, const char* owner) { Add(name, TElementKind::NumEdit, owner); };
  auto speed = [this](const char* name, const char* owner, const char* caption) {
    Add(name, TElementKind::SpeedButton, owner, caption);
  };

  TElement& pages = Add("PageControl1", TElementKind::PageControl, "");
  pages.Items = {"Appearance", "Files", "Transfers", "Sounds", "Firewall", "Connections", "HTTP", "File Types"};
  page("TabSheet1", "Appearance");
  page("TabSheet2", "Files");
  page("TabSheet3", "Transfers");
  page("TabSheet4", "Sounds");
  page("TabSheet5", "Firewall");
  page("TabSheet6", "Connections");
  page("TabSheet7", "HTTP");
  page("TabSheet8", "File Types");

  // Appearance
  group("GroupBox1", "TabSheet1", "Main Window Font");
  label("Label1", "GroupBox1", "MS Sans Serif, 8");
  speed("SpeedButton1", "GroupBox1", "...");
  group("GroupBox2", "TabSheet1", "Title Bar Gradient");
  label("Label2", "GroupBox2", "First Color");
  speed("SpeedButton2", "GroupBox2", "...");
  Add("Panel1", TElementKind::Panel, "GroupBox2");
  label("Label3", "GroupBox2", "Second Color");
  speed("SpeedButton3", "GroupBox2", "...");
  Add("Panel2", TElementKind::Panel, "GroupBox2");
  label("Label4", "GroupBox2", "Font Color");
  speed("SpeedButton4", "GroupBox2", "...");
  Add("Panel3", TElementKind::Panel, "GroupBox2");
  group("GroupBox3", "TabSheet1", "Update Checker");
  check("RegCheckbox12", "GroupBox3", "Check for updates on program startup once a week");

  // Files
  group("GroupBox4", "TabSheet2", "Misc File Settings");
  check("RegCheckbox1", "GroupBox4", "Add downloaded files to Recent Files");
  check("RegCheckbox2", "GroupBox4", "Delete to Recycle Bin");
  group("GroupBox5", "TabSheet2", "Log Files");
  check("RegCheckbox3", "GroupBox5", "Log FTP commands and responses (ftpcmd.txt)");
  check("RegCheckbox4", "GroupBox5", "Log Downloads (download.txt)");
  check("RegCheckbox5", "GroupBox5", "Log Uploads (upload.txt)");
  label("Label5", "GroupBox5", "Logfiles are placed in program directory, and they are flushed after 500 KB Size");

  // Transfers
  group("GroupBox6", "TabSheet3", "FTP Options");
  check("RegCheckbox6", "GroupBox6", "Remove jobs from queue when all login attempts fail.");
  label("Label6", "GroupBox6", "LIST command:");
  edit("RegEdit8", "GroupBox6");
  group("GroupBox7", "TabSheet3", "Queue Options");
  label("Label7", "GroupBox7", "URL Download local dir (leave empty for current)");
  edit("RegEdit6", "GroupBox7");
  speed("SpeedButton10", "GroupBox7", "...");

  // Sounds
  group("GroupBox8", "TabSheet4", "Event Sounds");
  const char* soundCaptions[5] = {"Play on Connect", "Play on Download", "Play on Upload", "Play on Failure",
                                  "Play on URL Snatch"};
  for (int i = 0; i < 5; ++i) {
    check(kSoundRows[i].CheckBox, "GroupBox8", soundCaptions[i]);
    edit(kSoundRows[i].Edit, "GroupBox8")->Enabled = false;
    speed(kSoundRows[i].Button, "GroupBox8", "...");
    Mutable(kSoundRows[i].Button).Enabled = false;
  }

  // Firewall
  group("GroupBox9", "TabSheet5", "Firewall Settings");
  Add("RadioButton3", TElementKind::RadioButton, "GroupBox9", "Do not use").Checked = true;
  Add("RadioButton2", TElementKind::RadioButton, "GroupBox9", "PASV Mode").Tag = 1;
  Add("RadioButton1", TElementKind::RadioButton, "GroupBox9", "USER@HOST").Tag = 2;
  Add("RadioButton4", TElementKind::RadioButton, "GroupBox9", "USER@HOST + Login").Tag = 3;
  label("Label8", "GroupBox9", "Proxy Host:Port:");
  edit("EnhEdit1", "GroupBox9");
  label("Label9", "GroupBox9", "User:");
  edit("EnhEdit2", "GroupBox9");
  label("Label10", "GroupBox9", "Password:");
  edit("EnhEdit3", "GroupBox9");
  Mutable("EnhEdit3").Password = true;

  // Connections
  group("GroupBox10", "TabSheet6", "Default Connection Settings");
  label("Label11", "GroupBox10", "Connection timeout:");
  number("NumEdit1", "GroupBox10");
  label("Label12", "GroupBox10", "(seconds)");
  label("Label13", "GroupBox10", "Idle timeout for threads:");
  number("NumEdit4", "GroupBox10");
  label("Label14", "GroupBox10", "(seconds)");
  label("Label15", "GroupBox10", "Delay between login retries:");
  number("NumEdit3", "GroupBox10");
  label("Label16", "GroupBox10", "(seconds)");
  label("Label17", "GroupBox10", "Number of login attempts:");
  number("NumEdit2", "GroupBox10");

  // HTTP
  group("GroupBox11", "TabSheet7", "HTTP Proxy");
  edit("RegEdit7", "GroupBox11");
  group("GroupBox12", "TabSheet7", "URL Snatcher");
  edit("RegEdit9", "GroupBox12", true);
  label("Label18", "GroupBox12", "Ignore the following file types, e.g. \".html.htm.txt\"");

  // File Types
  group("GroupBox13", "TabSheet8", "ASCII File Types");
  edit("RegEdit10", "GroupBox13", true);

  Add("Button1", TElementKind::Button, "", "Accept");
  Add("Button2", TElementKind::Button, "", "Cancel");
  UpdateProxyFields();
}

void TOptionsForm::Wire() {
  OnClick("SpeedButton1", [this] {
    if (!Choosers) return;
    if (std::optional<TFontChoice> font = Choosers->ChooseFont(sampleFont_)) SetSampleFont(*font);
  });
  for (int i = 0; i < 3; ++i) {
    OnClick(i == 0 ? "SpeedButton2" : i == 1 ? "SpeedButton3" : "SpeedButton4", [this, i] {
      if (!Choosers) return;
      if (std::optional<TColor> color = Choosers->ChooseColor(samples_[i])) SetSampleColor(i, *color);
    });
  }
  for (const TSoundRow& row : kSoundRows) {
    OnClick(row.CheckBox, [this, row] {
      SetEnabled(row.Edit, Checked(row.CheckBox));
      SetEnabled(row.Button, Checked(row.CheckBox));
    });
    OnClick(row.Button, [this, row] {
      if (!Choosers) return;
      if (std::optional<std::string> file = Choosers->ChooseWaveFile(WaveFolder)) SetText(row.Edit, *file);
    });
  }
  OnClick("SpeedButton10", [this] {
    if (!Choosers) return;
    if (std::optional<std::string> folder = Choosers->ChooseFolder("", Text("RegEdit6"))) SetText("RegEdit6", *folder);
  });
  for (const char* radio : {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"}) {
    OnClick(radio, [this] { UpdateProxyFields(); });
  }
  OnClick("Button1", [this] {
    if (OnAcceptColors) OnAcceptColors({samples_[0], samples_[1], samples_[2]});
    CloseModal(forms::mrOK);
  });
  OnClick("Button2", [this] { CloseModal(forms::mrCancel); });
}

void TOptionsForm::SetSampleFont(const TFontChoice& font) {
  sampleFont_ = font;
  SetCaption("Label1", platform::FormatText("%s, %d", {font.Name, font.Size}));
}

TColor TOptionsForm::SampleColor(int index) const { return samples_[index]; }

void TOptionsForm::SetSampleColor(int index, TColor color) {
  samples_[index] = color;
  SetValue(kColorSamples[index], static_cast<int>(color));
}

void TOptionsForm::UpdateProxyFields() {
  const bool userAtHost = Checked("RadioButton1") || Checked("RadioButton4");
  SetEnabled("EnhEdit1", userAtHost);
  SetEnabled("EnhEdit2", Checked("RadioButton4"));
  SetEnabled("EnhEdit3", Checked("RadioButton4"));
}

int TOptionsForm::Execute() {
  if (MainCaptionColors) {
    const TCaptionColors colors = MainCaptionColors();
    SetSampleColor(0, colors.First);
    SetSampleColor(1, colors.Second);
    SetSampleColor(2, colors.Text);
    ShowCaptionColors(*this, colors);
  }
  return ShowModal();
}

}  // namespace drelm::settings

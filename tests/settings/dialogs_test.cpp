// The connect and options dialogs' own rules.
#include <gtest/gtest.h>

#include "settings/connect_form.h"
#include "settings/options_form.h"
#include "tests/support/scripted_form_view.h"

using namespace drelm::settings;
using drelm::testing::TScriptedFormView;

namespace {

class ConnectDialog : public ::testing::Test {
 protected:
  TConnectForm form;
  TScriptedFormView view{form};
  void SetUp() override {
    form.Defaults = [] { return TConnectDefaults{12, 90, 7, 40}; };
    form.ClearFields();
  }
};

TEST_F(ConnectDialog, ClearedDialogIsAnonymousUnlimitedWithProxyAndTheSettingsNumbers) {
  EXPECT_TRUE(form.Checked("RadioButton2"));
  EXPECT_EQ(form.Text("Edit2"), "anonymous");
  EXPECT_EQ(form.Text("Edit3"), kConnectAnonymousPassword);
  EXPECT_EQ(form.Value("NumEdit1"), 21);
  EXPECT_EQ(form.Value("NumEdit2"), 12);
  EXPECT_EQ(form.Value("NumEdit3"), 90);
  EXPECT_EQ(form.Value("NumEdit4"), 7);
  EXPECT_EQ(form.Value("NumEdit5"), 40);
  EXPECT_TRUE(form.Checked("RadioButton3"));
  EXPECT_FALSE(form.Enabled("NumEdit6"));
  EXPECT_TRUE(form.Checked("ProxyCheckbox"));
  EXPECT_FALSE(form.Enabled("Button2")) << "OK waits for a host";
}

TEST_F(ConnectDialog, OkFollowsTheHostFieldAndBlanksCountAsAHost) {
  form.UserSetText("Edit1", "   ");
  EXPECT_TRUE(form.Enabled("Button2"));
  form.UserSetText("Edit1", "");
  EXPECT_FALSE(form.Enabled("Button2"));
}

TEST_F(ConnectDialog, TypingAnonymousInAnyCaseSwitchesToTheAnonymousAccount) {
  form.UserSetChecked("RadioButton1", true);
  EXPECT_EQ(view.Focused, (std::vector<std::string>{"Edit2"}));
  form.UserSetText("Edit2", "bob");
  form.UserSetText("Edit3", "pw");
  EXPECT_TRUE(form.Checked("RadioButton1"));
  form.UserSetText("Edit2", "Anonymous");
  EXPECT_TRUE(form.Checked("RadioButton2"));
  EXPECT_FALSE(form.Checked("RadioButton1"));
  EXPECT_EQ(form.Text("Edit3"), kConnectAnonymousPassword);
}

TEST_F(ConnectDialog, LeavingAHostFieldHoldingAURLFillsTheFiveFields) {
  form.UserSetText("Edit1", "ftp://bob:s3cret@Files.Example.org:2121/pub/linux/");
  form.UserExit("Edit1");
  EXPECT_EQ(form.Text("Edit1"), "files.example.org");
  EXPECT_EQ(form.Text("Edit2"), "bob");
  EXPECT_EQ(form.Text("Edit3"), "s3cret");
  EXPECT_EQ(form.Value("NumEdit1"), 2121);
  EXPECT_EQ(form.Text("Edit5"), "/pub/linux/");
  EXPECT_TRUE(form.Checked("RadioButton1"));

  form.UserSetText("Edit1", "plain.host");
  form.UserExit("Edit1");
  EXPECT_EQ(form.Text("Edit1"), "plain.host");
  EXPECT_EQ(form.Text("Edit2"), "bob") << "a plain host name changes nothing";
}

TEST_F(ConnectDialog, LoginLimitRoundTripsThroughTheThreeButtons) {
  TConnectValues values;
  values.Hostname = "h";
  values.MaxLogin = 5;
  values.Idletimeout = 77;
  form.Fill(values);
  EXPECT_TRUE(form.Checked("RadioButton4"));
  EXPECT_TRUE(form.Enabled("NumEdit6"));
  EXPECT_EQ(form.Value("NumEdit6"), 5);
  EXPECT_EQ(form.Value("NumEdit5"), 77) << "a bookmark shows its own idle timeout";
  form.UserSetValue("NumEdit6", 1);
  EXPECT_EQ(form.Read().MaxLogin, 1);
  values.MaxLogin = 1;
  form.Fill(values);
  EXPECT_TRUE(form.Checked("RadioButton5"));
  EXPECT_FALSE(form.Enabled("NumEdit6"));
  EXPECT_EQ(form.MaxLoginValue(), 1);
}

TEST_F(ConnectDialog, ButtonsCloseWithTheirResults) {
  view.Script.push_back([](drelm::forms::TForm& f) {
    f.UserSetText("Edit1", "host");
    f.UserClick("Button2");
  });
  EXPECT_EQ(form.ShowModal(), drelm::forms::mrOK);
  view.Script.push_back([](drelm::forms::TForm& f) { f.UserClick("Button3"); });
  EXPECT_EQ(form.ShowModal(), drelm::forms::mrCancel);
}

class ScriptedChoosers : public TOptionsChoosers {
 public:
  std::optional<TFontChoice> Font;
  std::optional<TColor> Color;
  std::optional<std::string> File;
  std::string WaveStart;
  std::optional<TFontChoice> ChooseFont(const TFontChoice&) override { return Font; }
  std::optional<TColor> ChooseColor(TColor) override { return Color; }
  std::optional<std::string> ChooseWaveFile(const std::string& folder) override {
    WaveStart = folder;
    return File;
  }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
};

TEST(OptionsDialog, FirewallButtonsEnableTheirFields) {
  TOptionsForm form;
  struct TCase {
    const char* Radio;
    bool Host, User;
  };
  for (TCase c : {TCase{"RadioButton2", false, false}, TCase{"RadioButton1", true, false},
                  TCase{"RadioButton4", true, true}, TCase{"RadioButton3", false, false}}) {
    form.UserSetChecked(c.Radio, true);
    EXPECT_EQ(form.Enabled("EnhEdit1"), c.Host) << c.Radio;
    EXPECT_EQ(form.Enabled("EnhEdit2"), c.User) << c.Radio;
    EXPECT_EQ(form.Enabled("EnhEdit3"), c.User) << c.Radio;
  }
}

TEST(OptionsDialog, FontColourAndSoundChoosersFillTheirSamplesAndAcceptHandsBackTheColours) {
  TOptionsForm form;
  TScriptedFormView view(form);
  ScriptedChoosers choosers;
  form.Choosers = &choosers;
  form.WaveFolder = "/opt/drelm/";
  form.MainCaptionColors = [] { return TCaptionColors{1, 2, 3}; };
  std::optional<TCaptionColors> accepted;
  form.OnAcceptColors = [&](const TCaptionColors& colors) { accepted = colors; };
  choosers.Font = TFontChoice{"DejaVu Sans", 11};
  choosers.Color = 0x00112233;
  choosers.File = "/snd/ring.wav";
  view.Script.push_back([](drelm::forms::TForm& f) {
    EXPECT_EQ(f.Value("Panel1"), 1) << "samples take the caption bar's colours when shown";
    EXPECT_FALSE(f.Enabled("SpeedButton5"));
    f.UserSetChecked("RegCheckbox7", true);
    EXPECT_TRUE(f.Enabled("RegEdit1"));
    f.UserClick("SpeedButton5");
    f.UserClick("SpeedButton1");
    f.UserClick("SpeedButton3");
    f.UserClick("Button1");
  });
  EXPECT_EQ(form.Execute(), drelm::forms::mrOK);
  EXPECT_EQ(form.Text("RegEdit1"), "/snd/ring.wav");
  EXPECT_EQ(choosers.WaveStart, "/opt/drelm/");
  EXPECT_EQ(form.Element("Label1").Caption, "DejaVu Sans, 11");
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->First, 1u);
  EXPECT_EQ(accepted->Second, 0x00112233u);

  accepted.reset();
  view.Script.push_back([](drelm::forms::TForm& f) { f.UserClick("Button2"); });
  EXPECT_EQ(form.Execute(), drelm::forms::mrCancel);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(form.Value("Panel2"), 2) << "colour samples are reset at the next showing";
}

}  // namespace

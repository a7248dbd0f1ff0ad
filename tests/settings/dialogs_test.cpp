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
  EXPECT_TRUE(form.Checked(connect_names::kAnonymousRadio));
  EXPECT_EQ(form.Text(connect_names::kUserEdit), "anonymous");
  EXPECT_EQ(form.Text(connect_names::kPasswordEdit), kConnectAnonymousPassword);
  EXPECT_EQ(form.Value(connect_names::kPortEdit), 21);
  EXPECT_EQ(form.Value(connect_names::kRetriesEdit), 12);
  EXPECT_EQ(form.Value(connect_names::kTimeoutEdit), 90);
  EXPECT_EQ(form.Value(connect_names::kRetryDelayEdit), 7);
  EXPECT_EQ(form.Value(connect_names::kIdleTimeoutEdit), 40);
  EXPECT_TRUE(form.Checked(connect_names::kUnlimitedLoginsRadio));
  EXPECT_FALSE(form.Enabled(connect_names::kLoginLimitEdit));
  EXPECT_TRUE(form.Checked(connect_names::kProxyCheckBox));
  EXPECT_FALSE(form.Enabled(connect_names::kOkButton)) << "OK waits for a host";
}

TEST_F(ConnectDialog, OkFollowsTheHostFieldAndBlanksCountAsAHost) {
  form.UserSetText(connect_names::kHostEdit, "   ");
  EXPECT_TRUE(form.Enabled(connect_names::kOkButton));
  form.UserSetText(connect_names::kHostEdit, "");
  EXPECT_FALSE(form.Enabled(connect_names::kOkButton));
}

TEST_F(ConnectDialog, TypingAnonymousInAnyCaseSwitchesToTheAnonymousAccount) {
  form.UserSetChecked(connect_names::kPersonalRadio, true);
  EXPECT_EQ(view.Focused, (std::vector<std::string>{connect_names::kUserEdit}));
  form.UserSetText(connect_names::kUserEdit, "bob");
  form.UserSetText(connect_names::kPasswordEdit, "pw");
  EXPECT_TRUE(form.Checked(connect_names::kPersonalRadio));
  form.UserSetText(connect_names::kUserEdit, "Anonymous");
  EXPECT_TRUE(form.Checked(connect_names::kAnonymousRadio));
  EXPECT_FALSE(form.Checked(connect_names::kPersonalRadio));
  EXPECT_EQ(form.Text(connect_names::kPasswordEdit), kConnectAnonymousPassword);
}

TEST_F(ConnectDialog, LeavingAHostFieldHoldingAURLFillsTheFiveFields) {
  form.UserSetText(connect_names::kHostEdit, "ftp://bob:s3cret@Files.Example.org:2121/pub/linux/");
  form.UserExit(connect_names::kHostEdit);
  EXPECT_EQ(form.Text(connect_names::kHostEdit), "files.example.org");
  EXPECT_EQ(form.Text(connect_names::kUserEdit), "bob");
  EXPECT_EQ(form.Text(connect_names::kPasswordEdit), "s3cret");
  EXPECT_EQ(form.Value(connect_names::kPortEdit), 2121);
  EXPECT_EQ(form.Text(connect_names::kRemoteDirEdit), "/pub/linux/");
  EXPECT_TRUE(form.Checked(connect_names::kPersonalRadio));

  form.UserSetText(connect_names::kHostEdit, "plain.host");
  form.UserExit(connect_names::kHostEdit);
  EXPECT_EQ(form.Text(connect_names::kHostEdit), "plain.host");
  EXPECT_EQ(form.Text(connect_names::kUserEdit), "bob") << "a plain host name changes nothing";
}

TEST_F(ConnectDialog, EncryptionStartsAsTlsIfOfferedAndEachChoiceRoundTrips) {
  EXPECT_TRUE(form.Checked(connect_names::kTlsIfOfferedRadio));
  EXPECT_EQ(form.Read().Tls, drelm::engine::tmExplicitIfOffered);
  const struct {
    drelm::engine::TTlsMode mode;
    const char* radio;
  } choices[] = {{drelm::engine::tmPlain, connect_names::kTlsPlainRadio},
                 {drelm::engine::tmExplicitIfOffered, connect_names::kTlsIfOfferedRadio},
                 {drelm::engine::tmExplicitRequired, connect_names::kTlsRequiredRadio},
                 {drelm::engine::tmImplicit, connect_names::kTlsImplicitRadio}};
  for (const auto& choice : choices) {
    TConnectValues values;
    values.Hostname = "h";
    values.Port = 2121;
    values.Tls = choice.mode;
    form.Fill(values);
    EXPECT_TRUE(form.Checked(choice.radio)) << choice.radio;
    EXPECT_EQ(form.Read().Tls, choice.mode) << choice.radio;
    EXPECT_EQ(form.Read().Port, 2121) << "a port of the user's own stays";
    form.UserSetChecked(connect_names::kTlsPlainRadio, true);
    EXPECT_EQ(form.Read().Tls, drelm::engine::tmPlain);
  }
  form.ClearFields();
  EXPECT_TRUE(form.Checked(connect_names::kTlsIfOfferedRadio));
}

TEST_F(ConnectDialog, ImplicitTlsTakesItsOwnPortAndAnFtpsUrlChoosesIt) {
  form.UserSetChecked(connect_names::kTlsImplicitRadio, true);
  EXPECT_EQ(form.Value(connect_names::kPortEdit), 990);
  form.UserSetChecked(connect_names::kTlsRequiredRadio, true);
  EXPECT_EQ(form.Value(connect_names::kPortEdit), 21);

  form.UserSetText(connect_names::kHostEdit, "ftps://bob:pw@secure.example/in/");
  form.UserExit(connect_names::kHostEdit);
  EXPECT_EQ(form.Text(connect_names::kHostEdit), "secure.example");
  EXPECT_TRUE(form.Checked(connect_names::kTlsImplicitRadio));
  EXPECT_EQ(form.Value(connect_names::kPortEdit), 990);
  EXPECT_EQ(form.Read().Tls, drelm::engine::tmImplicit);

  form.UserSetText(connect_names::kHostEdit, "ftps://secure.example:2990/");
  form.UserExit(connect_names::kHostEdit);
  EXPECT_EQ(form.Value(connect_names::kPortEdit), 2990);
  // An ftp:// URL names a server that starts in clear text.
  form.UserSetText(connect_names::kHostEdit, "ftp://other.example/");
  form.UserExit(connect_names::kHostEdit);
  EXPECT_TRUE(form.Checked(connect_names::kTlsIfOfferedRadio));
  EXPECT_EQ(form.Value(connect_names::kPortEdit), 21);
  form.UserSetChecked(connect_names::kTlsRequiredRadio, true);
  form.UserSetText(connect_names::kHostEdit, "ftp://other.example:2121/");
  form.UserExit(connect_names::kHostEdit);
  EXPECT_TRUE(form.Checked(connect_names::kTlsRequiredRadio)) << "the user's choice stays";
}

TEST_F(ConnectDialog, LoginLimitRoundTripsThroughTheThreeButtons) {
  TConnectValues values;
  values.Hostname = "h";
  values.MaxLogin = 5;
  values.Idletimeout = 77;
  form.Fill(values);
  EXPECT_TRUE(form.Checked(connect_names::kLimitedLoginsRadio));
  EXPECT_TRUE(form.Enabled(connect_names::kLoginLimitEdit));
  EXPECT_EQ(form.Value(connect_names::kLoginLimitEdit), 5);
  EXPECT_EQ(form.Value(connect_names::kIdleTimeoutEdit), 77) << "a bookmark shows its own idle timeout";
  form.UserSetValue(connect_names::kLoginLimitEdit, 1);
  EXPECT_EQ(form.Read().MaxLogin, 1);
  values.MaxLogin = 1;
  form.Fill(values);
  EXPECT_TRUE(form.Checked(connect_names::kSingleLoginRadio));
  EXPECT_FALSE(form.Enabled(connect_names::kLoginLimitEdit));
  EXPECT_EQ(form.MaxLoginValue(), 1);
}

TEST_F(ConnectDialog, ButtonsCloseWithTheirResults) {
  view.Script.push_back([](drelm::forms::TForm& f) {
    f.UserSetText(connect_names::kHostEdit, "host");
    f.UserClick(connect_names::kOkButton);
  });
  EXPECT_EQ(form.ShowModal(), drelm::forms::mrOK);
  view.Script.push_back([](drelm::forms::TForm& f) { f.UserClick(connect_names::kCancelButton); });
  EXPECT_EQ(form.ShowModal(), drelm::forms::mrCancel);
}

// Every text field that reaches a command or a path, with each of the three
// characters that would end a command line: OK shows the refusal, moves the
// focus to the field and leaves the dialog open.
TEST_F(ConnectDialog, OkRefusesLineBreaksAndNulInEveryTextField) {
  struct TCase {
    const char* Field;
    const char* What;
  } const fields[] = {{connect_names::kHostEdit, "host name"},
                      {connect_names::kUserEdit, "user name"},
                      {connect_names::kPasswordEdit, "password"},
                      {connect_names::kRemoteDirEdit, "remote folder"},
                      {connect_names::kLocalDirEdit, "local folder"}};
  const std::string breaks[] = {"\r", "\n", std::string(1, '\0'), "\r\nDELE precious"};
  for (const TCase& c : fields) {
    for (const std::string& bad : breaks) {
      SCOPED_TRACE(std::string(c.Field) + " with " + ::testing::PrintToString(bad));
      std::vector<std::string> refusals;
      form.ShowRefusal = [&](const std::string& text) { refusals.push_back(text); };
      int resultAfterOk = -1;
      view.Focused.clear();
      view.Script.push_back([&](drelm::forms::TForm& f) {
        f.UserSetText(connect_names::kHostEdit, "files.example.org");
        f.UserSetText(connect_names::kUserEdit, "bob");
        f.UserSetText(connect_names::kPasswordEdit, "secret");
        f.UserSetText(connect_names::kLocalDirEdit, "/home/bob/in");
        f.UserSetText(connect_names::kRemoteDirEdit, "/pub/");
        f.UserSetText(c.Field, std::string("x") + bad + "y");
        f.UserClick(connect_names::kOkButton);
        resultAfterOk = f.ModalResult();
        f.UserClick(connect_names::kCancelButton);
      });
      EXPECT_EQ(form.ShowModal(), drelm::forms::mrCancel);
      EXPECT_EQ(resultAfterOk, drelm::forms::mrNone) << "OK kept the dialog open";
      EXPECT_EQ(refusals, (std::vector<std::string>{std::string("The ") + c.What +
                                                    " must not hold a line break or a NUL character."}));
      EXPECT_EQ(view.Focused, (std::vector<std::string>{c.Field}));
    }
  }
  // Sound fields close with OK and no refusal.
  std::vector<std::string> refusals;
  form.ShowRefusal = [&](const std::string& text) { refusals.push_back(text); };
  view.Script.push_back([](drelm::forms::TForm& f) {
    f.UserClick(connect_names::kClearButton);  // "Clear"
    f.UserSetText(connect_names::kHostEdit, "files.example.org");
    f.UserSetText(connect_names::kPasswordEdit, "pass word with blanks");
    f.UserClick(connect_names::kOkButton);
  });
  EXPECT_EQ(form.ShowModal(), drelm::forms::mrOK);
  EXPECT_TRUE(refusals.empty());
  EXPECT_EQ(form.RefusedField(), "");
}

// A URL confirmed with Enter never leaves the host field: whatever its
// percent-decoding gives, no line break reaches the dialog's values.
TEST_F(ConnectDialog, AURLConfirmedInTheHostFieldCannotSmuggleALineBreak) {
  for (const char* url :
       {"ftp://bob:pw%0D%0ADELE%20x@files.example.org/", "ftp://bob%0A:pw@files.example.org/",
        "ftp://files.example.org/pub%0D%0ARMD%20x/"}) {
    SCOPED_TRACE(url);
    std::vector<std::string> refusals;
    form.ShowRefusal = [&](const std::string& text) { refusals.push_back(text); };
    view.Script.push_back([&](drelm::forms::TForm& f) {
      f.UserSetText(connect_names::kHostEdit, url);
      f.UserClick(connect_names::kOkButton);
    });
    if (form.ShowModal() != drelm::forms::mrOK) {
      EXPECT_EQ(refusals.size(), 1u) << "a dialog kept open says why";
      continue;
    }
    EXPECT_TRUE(refusals.empty());
    const TConnectValues values = form.Read();
    for (const std::string* text :
         {&values.Hostname, &values.Username, &values.Password, &values.RemoteDir, &values.LocalDir})
      EXPECT_EQ(text->find_first_of(std::string("\r\n\0", 3)), std::string::npos) << *text;
  }
}

TEST_F(ConnectDialog, ConnectionNumbersStayInsideTheDialogsRanges) {
  struct TCase {
    const char* Name;
    std::uint16_t ConRetries;
    std::int32_t Timeout, RetryDelay, Idletimeout;
    std::uint16_t ExpectedRetries;
    std::int32_t ExpectedTimeout, ExpectedDelay, ExpectedIdle;
  } const cases[] = {
      {"in range", 12, 90, 7, 40, 12, 90, 7, 40},
      {"zeros", 0, 0, 0, 0, 1, 1, 0, 1},
      {"negative", 0, -5, -1, -30, 1, 1, 0, 1},
      {"largest", 65535, 2147483647, 2147483647, 2147483647, 999, 3600, 3600, 3600},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TConnectValues values;
    values.Hostname = "files.example.org";
    values.ConRetries = c.ConRetries;
    values.Timeout = c.Timeout;
    values.RetryDelay = c.RetryDelay;
    values.Idletimeout = c.Idletimeout;
    form.Fill(values);
    const TConnectValues read = form.Read();
    EXPECT_EQ(read.ConRetries, c.ExpectedRetries);
    EXPECT_EQ(read.Timeout, c.ExpectedTimeout);
    EXPECT_EQ(read.RetryDelay, c.ExpectedDelay);
    EXPECT_EQ(read.Idletimeout, c.ExpectedIdle);
  }
  form.UserSetValue(connect_names::kTimeoutEdit, 0);
  EXPECT_EQ(form.Value(connect_names::kTimeoutEdit), kConTimeoutRange.Min)
      << "typed numbers are held to the range too";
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
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

TEST(OptionsDialog, FirewallButtonsEnableTheirFields) {
  TOptionsForm form;
  struct TCase {
    const char* Radio;
    bool Host, User;
  };
  for (TCase c : {TCase{options_names::kPassiveModeRadio, false, false},
                  TCase{options_names::kUserAtHostRadio, true, false},
                  TCase{options_names::kUserAtHostLoginRadio, true, true},
                  TCase{options_names::kNoProxyRadio, false, false}}) {
    form.UserSetChecked(c.Radio, true);
    EXPECT_EQ(form.Enabled(options_names::kProxyHostEdit), c.Host) << c.Radio;
    EXPECT_EQ(form.Enabled(options_names::kProxyUserEdit), c.User) << c.Radio;
    EXPECT_EQ(form.Enabled(options_names::kProxyPasswordEdit), c.User) << c.Radio;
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
    EXPECT_EQ(f.Value(options_names::kFirstColorSample), 1)
        << "samples take the caption bar's colours when shown";
    EXPECT_FALSE(f.Enabled(options_names::kConnectSoundButton));
    f.UserSetChecked(options_names::kConnectSoundCheckBox, true);
    EXPECT_TRUE(f.Enabled(options_names::kConnectSoundEdit));
    f.UserClick(options_names::kConnectSoundButton);
    f.UserClick(options_names::kFontButton);
    f.UserClick(options_names::kSecondColorButton);
    f.UserClick(options_names::kAcceptButton);
  });
  EXPECT_EQ(form.Execute(), drelm::forms::mrOK);
  EXPECT_EQ(form.Text(options_names::kConnectSoundEdit), "/snd/ring.wav");
  EXPECT_EQ(choosers.WaveStart, "/opt/drelm/");
  EXPECT_EQ(form.Element(options_names::kFontSample).Caption, "DejaVu Sans, 11");
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->First, 1u);
  EXPECT_EQ(accepted->Second, 0x00112233u);

  accepted.reset();
  view.Script.push_back([](drelm::forms::TForm& f) { f.UserClick(options_names::kCancelButton); });
  EXPECT_EQ(form.Execute(), drelm::forms::mrCancel);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(form.Value(options_names::kSecondColorSample), 2)
      << "colour samples are reset at the next showing";
}

}  // namespace

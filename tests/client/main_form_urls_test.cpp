// URLs in the main window: quick connect from a typed or copied URL,
// "Download file...", the URL snatcher watching the clipboard, and the tray
// lock that keeps the window hidden until its password is given.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "bookmarks/password_form.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"
#include "tests/client/browsing_harness.h"

namespace drelm::client::test {
namespace {

using language::TMessageId;
namespace password_names = bookmarks::password_names;

class Urls : public TBrowsingTest {
 protected:
  // The answers of the password dialogs in turn: a text is typed (twice
  // where the dialog confirms) and OK pressed; nothing: Cancel.
  std::deque<std::optional<std::string>> passwords;
  std::vector<std::string> passwordCaptions;

  void SetUp() override {
    TBrowsingTest::SetUp();
    adjustHost = [this](TProgramHost& host) {
      host.MakePasswordView = [this](bookmarks::TPasswordForm& form) {
        auto view = std::make_unique<drelm::testing::TScriptedFormView>(form);
        view->Script.push_back([this](forms::TForm& f) {
          passwordCaptions.push_back(f.Element(password_names::kForm).Caption);
          if (passwords.empty()) return;
          const std::optional<std::string> answer = passwords.front();
          passwords.pop_front();
          if (!answer) return;
          f.UserSetText(password_names::kPasswordEdit, *answer);
          f.UserSetText(password_names::kConfirmEdit, *answer);
          f.UserClick(password_names::kOkButton);
        });
        return view;
      };
    };
  }

  TMainForm& Idle() {
    TMainForm& form = Start();
    form.SetQueueProcessing(false);  // the jobs stay where the tests look at them
    return form;
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(server.Port()); }
  std::vector<std::string> QueuedNames(TMainForm& form) {
    std::vector<std::string> names;
    for (int i = 0; i < form.Queue().Count(); ++i) names.push_back(form.Queue().Job(i).FileName);
    return names;
  }
  int Snatched() const {
    return static_cast<int>(std::count_if(view->LogLines.begin(), view->LogLines.end(), [](const auto& line) {
      return line.first.rfind("~ Snatched URL from Clipboard", 0) == 0;
    }));
  }
  void Copy(TMainForm& form, const std::string& text) {
    view->Clipboard = text;
    form.ClipboardChanged();
  }
};

// ---- quick connect --------------------------------------------------------------------

TEST_F(Urls, QuickConnectOffersACopiedFtpUrlOnly) {
  struct TCase {
    std::optional<std::string> Clipboard;
    std::string Offered;
  };
  const std::string longUrl = "ftp://127.0.0.1/" + std::string(2000, 'a');
  const TCase cases[] = {
      {std::string("ftp://127.0.0.1/pub/"), "ftp://127.0.0.1/pub/"},
      {std::string("FtP://127.0.0.1/"), "FtP://127.0.0.1/"},
      {std::string("http://127.0.0.1/index.html"), ""},
      {std::string(" ftp://127.0.0.1/"), ""},
      {std::nullopt, ""},
      {longUrl, longUrl.substr(0, kQuickConnectClipboardMax)},
  };
  TMainForm& form = Idle();
  for (const TCase& c : cases) {
    view->Clipboard = c.Clipboard;
    view->PromptAnswers = {std::nullopt};  // Cancel
    form.UserClick(main_names::kQuickConnectButton);
    ASSERT_FALSE(view->Prompts.empty());
    EXPECT_EQ(view->Prompts.back().Value, c.Offered);
    EXPECT_EQ(view->Prompts.back().Caption, "Quick Connect");
    EXPECT_EQ(view->Prompts.back().Prompt, "Hostname or URL: ");
  }
  EXPECT_FALSE(form.DrelmControl1.Connected());
  EXPECT_TRUE(view->Boxes.empty());
}

TEST_F(Urls, QuickConnectRefusesHttpAndEmptyAnswers) {
  TMainForm& form = Idle();
  view->PromptAnswers = {std::string("see HTTP://127.0.0.1/x"), std::string()};
  form.URLButtonClick();
  form.URLButtonClick();
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(view->Boxes[0].Text, "Can't use HTTP URLs here !");
  EXPECT_EQ(view->Boxes[0].Caption, "DrelmFTP");
  EXPECT_EQ(form.DrelmControl1.Hostname, "");
  server.Start();
  EXPECT_TRUE(sent.empty());
}

TEST_F(Urls, QuickConnectWithABareHostLogsOnAnonymously) {
  // The anonymous log-on with the program's own default password, after
  // asking for TLS, which this server does not offer.
  server.AddConnection(TFtpScript()
                           .Reply("220 Ready")
                           .On("AUTH TLS", "502 TLS not available")
                           .On("USER anonymous", "331 Password please")
                           .On("PASS drelmftp@example.com", "230 Logged on")
                           .On("TYPE I", "200 Type set to I")
                           .On("REST 1", "350 Restarting at 1")
                           .On("REST 0", "350 Restarting at 0")
                           .On("SYST", "215 UNIX Type: L8")
                           .On("PWD", "257 \"/\" is current")
                           .Serve(tree.Handler()));
  server.Start();
  TMainForm& form = Start();
  view->PromptAnswers = {Host()};
  form.URLButtonClick();
  EXPECT_TRUE(Wait([&] { return form.ConnectedShown() && !Rows().empty(); })) << server.WaitDone();
  EXPECT_EQ(form.DrelmControl1.Username, "anonymous");
  EXPECT_EQ(form.DrelmControl1.Hostname, "127.0.0.1");
  EXPECT_EQ(form.DrelmControl1.Port, server.Port());
  EXPECT_TRUE(passwordCaptions.empty());
}

TEST_F(Urls, QuickConnectAsksForAMissingPasswordBeforeConnecting) {
  TMainForm& form = Idle();
  view->PromptAnswers = {"ftp://bob@" + Host() + "/pub/"};
  passwords = {std::nullopt};  // the password is not given: nothing is sent
  form.URLButtonClick();
  ASSERT_EQ(passwordCaptions.size(), 1u);
  EXPECT_EQ(passwordCaptions[0], "Password for bob");
  EXPECT_EQ(form.DrelmControl1.Username, "bob");
  EXPECT_EQ(form.StartRemoteDir, "/pub/");
  EXPECT_FALSE(form.DrelmControl1.Connected());
}

TEST_F(Urls, QuickConnectShowsAnInvalidUrl) {
  TMainForm& form = Idle();
  view->PromptAnswers = {std::string("ftp://127.0.0.1:99999/")};
  form.URLButtonClick();
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(view->Boxes[0].Text, "This is not a valid URL !");
}

// ---- downloads from URLs -----------------------------------------------------------------

TEST_F(Urls, AUrlBecomesAQueuedDownloadWithoutASession) {
  TMainForm& form = Idle();
  ASSERT_TRUE(form.QueueURLDownload("ftp://bob:secret@127.0.0.1:2121/pub/file.zip"));
  ASSERT_TRUE(form.QueueURLDownload("http://127.0.0.1:8080/a/page.bin"));
  ASSERT_TRUE(form.QueueURLDownload("ftp://bob:other@127.0.0.1:2121/second.bin"));
  ASSERT_EQ(form.Queue().Count(), 3);
  const engine::TFTPJob& ftp = form.Queue().Job(0);
  EXPECT_EQ(ftp.Kind, engine::jkDownload);
  EXPECT_EQ(ftp.RemoteDir, "/pub/");
  EXPECT_EQ(ftp.FileName, "file.zip");
  EXPECT_EQ(ftp.LocalDir, form.DirBrowser1.Directory());
  EXPECT_EQ(ftp.MaxAttempts, form.Queue().MaxAttempts());
  EXPECT_EQ(ftp.Flags & engine::jfHTTP, 0);
  const engine::TFTPServerInfo* account = ftp.ServerInfo();
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->Hostname, "127.0.0.1");
  EXPECT_EQ(account->Username, "bob");
  EXPECT_EQ(account->Password, "secret");
  EXPECT_EQ(account->Port, 2121);
  EXPECT_TRUE(account->UseProxy);
  EXPECT_EQ(account->MaxLogin, 0);
  EXPECT_EQ(account->ConRetries, 1);  // from the settings
  EXPECT_EQ(account->Timeout, 5);
  EXPECT_EQ(account->Tls, engine::tmExplicitIfOffered);
  const engine::TFTPJob& http = form.Queue().Job(1);
  EXPECT_NE(http.Flags & engine::jfHTTP, 0);
  EXPECT_EQ(http.ServerInfo()->Tls, engine::tmPlain);
  EXPECT_EQ(http.FileName, "page.bin");
  // The same host, user and port share their account.
  EXPECT_EQ(form.Queue().Job(2).ServerInfo(), account);
  EXPECT_NE(http.ServerInfo(), account);
  ASSERT_TRUE(form.QueueURLDownload("ftps://127.0.0.1/secure.bin"));
  EXPECT_EQ(form.Queue().Job(3).ServerInfo()->Tls, engine::tmImplicit);
  EXPECT_EQ(form.Queue().Job(3).ServerInfo()->Port, 990);
}

TEST_F(Urls, TextsThatNameNoFileAreNotQueued) {
  TMainForm& form = Idle();
  for (const std::string& text :
       std::vector<std::string>{"", "127.0.0.1/file.zip", "ftp://127.0.0.1/pub/", "ftp://127.0.0.1",
                                "ftp:///file.zip", "ftp://127.0.0.1/pub/..", "ftp://127.0.0.1/%2E%2E",
                                "http://127.0.0.1/.", "ftp://127.0.0.1/a%0D%0ADELE%20x.zip",
                                "ftp://127.0.0.1/a\r\nDELE x.zip", std::string("ftp://127.0.0.1/a\0b", 19),
                                "ftp://127.0.0.1:70000/file.zip", "gopher://127.0.0.1/file.zip"})
    EXPECT_FALSE(form.QueueURLDownload(text)) << text;
  EXPECT_EQ(form.Queue().Count(), 0);
}

TEST_F(Urls, UrlDownloadsGoToTheUrlFolderWhenOneIsSet) {
  TMainForm& form = Idle();
  form.DataModule1->Str("URLLocalDir").SetValue((folder / "incoming").string() + "/");
  ASSERT_TRUE(form.QueueURLDownload("ftp://127.0.0.1/x.bin"));
  EXPECT_EQ(form.Queue().Job(0).LocalDir, (folder / "incoming").string() + "/");
}

TEST_F(Urls, DownloadFileAsksForAUrlAndReportsText) {
  TMainForm& form = Idle();
  view->PromptAnswers = {std::nullopt, std::string("not a url"), std::string("ftp://127.0.0.1/get.me")};
  form.UserClick(main_names::kDownloadUrlButton);
  EXPECT_TRUE(view->Boxes.empty());  // cancelled
  ASSERT_EQ(view->Prompts.size(), 1u);
  EXPECT_EQ(view->Prompts[0].Caption, "Download File");
  EXPECT_EQ(view->Prompts[0].Prompt, "URL of file to download:");
  EXPECT_EQ(view->Prompts[0].Value, "");
  form.DownloadFileButtonClick();
  ASSERT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(view->Boxes[0].Text, "This does not look like a URL!");
  form.DownloadFileButtonClick();
  EXPECT_EQ(view->Boxes.size(), 1u);
  EXPECT_EQ(QueuedNames(form), std::vector<std::string>{"get.me"});
}

// ---- the URL snatcher ---------------------------------------------------------------------

TEST_F(Urls, SwitchingTheSnatcherOnEmptiesTheClipboardOnce) {
  TMainForm& form = Idle();
  view->Clipboard = "ftp://127.0.0.1/before.zip";
  form.ClipboardChanged();  // off: nothing is taken
  EXPECT_EQ(form.Queue().Count(), 0);
  form.UserClick(main_names::kUrlSnatcherItem);
  EXPECT_TRUE(form.URLSnatcherOn());
  EXPECT_TRUE(form.Element(main_names::kUrlSnatcherItem).Checked);
  EXPECT_TRUE(form.Element(main_names::kTrayUrlSnatcherItem).Checked);
  EXPECT_FALSE(view->Clipboard.has_value());
  EXPECT_EQ(view->ClipboardClears, 1);
  EXPECT_TRUE(Logged("~ URL Snatcher activated"));
  form.SetURLSnatcher(true);  // already on: nothing happens
  EXPECT_EQ(view->ClipboardClears, 1);
  form.ClipboardChanged();  // the emptied clipboard holds no text
  EXPECT_EQ(form.Queue().Count(), 0);
  form.UserClick(main_names::kTrayUrlSnatcherItem);
  EXPECT_FALSE(form.URLSnatcherOn());
  EXPECT_FALSE(form.Element(main_names::kUrlSnatcherItem).Checked);
  EXPECT_TRUE(Logged("~ URL Snatcher disabled"));
  EXPECT_EQ(view->ClipboardClears, 1);
  EXPECT_FALSE(Logged(kSnatcherFocusNote));
}

TEST_F(Urls, TheSnatcherTakesEachNewUrlOnce) {
  TMainForm& form = Idle();
  form.SetURLSnatcher(true);
  Copy(form, "ftp://127.0.0.1/one.zip");
  Copy(form, "ftp://127.0.0.1/one.zip");  // the same text again: not a new copy
  EXPECT_EQ(QueuedNames(form), std::vector<std::string>{"one.zip"});
  Copy(form, "some other text");
  Copy(form, "ftp://127.0.0.1/one.zip");
  EXPECT_EQ(QueuedNames(form), (std::vector<std::string>{"one.zip", "one.zip"}));
  EXPECT_EQ(form.LastClipboardText(), "ftp://127.0.0.1/one.zip");
  EXPECT_EQ(Snatched(), 2);
  EXPECT_TRUE(Logged("~ Snatched URL from Clipboard (ftp://127.0.0.1/one.zip)"));
}

TEST_F(Urls, TheSnatcherSkipsPagesFoldersAndText) {
  struct TCase {
    std::string Text;
    bool Queued;
  };
  const TCase cases[] = {
      {"http://127.0.0.1/index.html", false},
      {"ftp://127.0.0.1/INDEX.HTM", false},
      {"http://127.0.0.1/a.html/b.zip", true},
      {"ftp://127.0.0.1/pub/", false},
      {"ftp://127.0.0.1/archive.zip", true},
      {"ftp://127.0.0.1/page.htmx", true},
      {"just words", false},
      {"ftp://127.0.0.1/a%0D%0ADELE%20x.zip", false},
  };
  TMainForm& form = Idle();
  form.SetURLSnatcher(true);
  int queued = 0;
  for (const TCase& c : cases) {
    Copy(form, c.Text);
    queued += c.Queued;
    EXPECT_EQ(form.Queue().Count(), queued) << c.Text;
    EXPECT_EQ(Snatched(), queued) << c.Text;
  }
  // The list of the setting replaces the default, in any letter case.
  form.DataModule1->Str("ClipboardIgnore").SetValue(".ZIP");
  Copy(form, "ftp://127.0.0.1/other.zip");
  Copy(form, "ftp://127.0.0.1/page.html");
  EXPECT_EQ(QueuedNames(form).back(), "page.html");
  EXPECT_EQ(form.Queue().Count(), queued + 1);
}

TEST_F(Urls, TheSnatcherLogsNoPasswordAndReadsABoundedText) {
  TMainForm& form = Idle();
  form.SetURLSnatcher(true);
  Copy(form, "ftp://bob:secret@127.0.0.1/x.zip");
  EXPECT_TRUE(Logged("~ Snatched URL from Clipboard (ftp://bob:*****@127.0.0.1/x.zip)"));
  for (const auto& line : view->LogLines) EXPECT_EQ(line.first.find("secret"), std::string::npos);
  // A huge clipboard is read only as far as the snatcher looks.
  Copy(form, "ftp://127.0.0.1/" + std::string(100000, 'b') + ".zip");
  EXPECT_EQ(form.LastClipboardText().size(), kSnatcherClipboardMax);
}

TEST_F(Urls, WhereTheClipboardNeedsTheFocusTheLogSaysSoOnce) {
  TMainForm& form = Idle();
  view->ClipboardWithFocusOnly = true;
  form.SetURLSnatcher(true);
  form.SetURLSnatcher(false);
  form.SetURLSnatcher(true);
  EXPECT_EQ(std::count_if(view->LogLines.begin(), view->LogLines.end(),
                          [](const auto& line) { return line.first == kSnatcherFocusNote; }),
            1);
}

// ---- the tray lock -----------------------------------------------------------------------------

TEST_F(Urls, TheLockHoldsUntilTheRightPassword) {
  TMainForm& form = Idle();
  passwords = {std::string("s3cret")};
  form.UserClick(main_names::kTraySetPasswordItem);
  EXPECT_TRUE(form.Locked());
  EXPECT_FALSE(form.TrayMenuAllowed());
  EXPECT_EQ(passwordCaptions.back(), "Enter Password");
  EXPECT_EQ(view->WindowCalls, std::vector<std::string>{"tray"});

  // "Open" and a new password do nothing while locked.
  form.UserClick(main_names::kTrayOpenItem);
  form.Lock1Click();
  EXPECT_EQ(view->WindowCalls, std::vector<std::string>{"tray"});
  EXPECT_EQ(passwordCaptions.size(), 1u);

  // A wrong and a cancelled answer: a beep, the warning, back to the tray.
  passwords = {std::string("S3cret"), std::nullopt};
  form.TrayIcon1DblClick();
  form.TrayIcon1DblClick();
  EXPECT_TRUE(form.Locked());
  EXPECT_EQ(view->WindowCalls, (std::vector<std::string>{"tray", "beep", "tray", "beep", "tray"}));
  ASSERT_EQ(view->Boxes.size(), 2u);
  EXPECT_EQ(view->Boxes[0].Text, "Invalid Password!");
  EXPECT_EQ(passwordCaptions.back(), "Program is locked");

  passwords = {std::string("s3cret")};
  form.TrayIcon1DblClick();
  EXPECT_FALSE(form.Locked());
  EXPECT_EQ(view->WindowCalls.back(), "front");
  // Unlocked: the next double click needs no password.
  const std::size_t asked = passwordCaptions.size();
  form.TrayIcon1DblClick();
  EXPECT_EQ(passwordCaptions.size(), asked);
  EXPECT_EQ(view->WindowCalls.back(), "front");
  form.Open2Click();
  EXPECT_EQ(view->WindowCalls.back(), "front");
}

TEST_F(Urls, ACancelledOrEmptyPasswordLeavesTheProgramUnlocked) {
  TMainForm& form = Idle();
  passwords = {std::nullopt, std::string()};
  form.Lock1Click();
  EXPECT_FALSE(form.Locked());
  form.Lock1Click();
  EXPECT_FALSE(form.Locked());
  EXPECT_TRUE(form.TrayMenuAllowed());
  // Both times the window went to the tray; a double click brings it back.
  form.TrayIcon1DblClick();
  EXPECT_EQ(view->WindowCalls, (std::vector<std::string>{"tray", "tray", "front"}));
  form.GradientCaption1CustomClick();
  EXPECT_EQ(view->WindowCalls.back(), "tray");
}

}  // namespace
}  // namespace drelm::client::test

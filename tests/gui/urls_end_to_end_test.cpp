// URLs and the tray lock with the real main window on the offscreen
// platform, against pyftpdlib on 127.0.0.1: a URL put on the clipboard is
// snatched into the queue and downloaded byte for byte; quick connect takes
// the copied URL and "Download file..." a typed one; the locked window stays
// minimized (no notification area here) until the password is typed.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <random>

#include "bookmarks/password_form_names.h"
#include "tests/gui/live_session.h"
#include "tests/gui/qt_app.h"

using namespace drelm::gui;
using drelm::gui::test::TLiveSession;
using drelm::testing::ReadFile;
using drelm::testing::TPyFtpdServer;
using drelm::testing::WriteFile;
namespace main_names = drelm::client::main_names;
namespace password_names = drelm::bookmarks::password_names;
namespace fs = std::filesystem;

namespace {

std::string Bytes(std::size_t size, unsigned seed) {
  // A fixed seed makes each file the same on every run, and different seeds keep the files apart.
  std::mt19937 random(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random() & 0xFF);
  return text;
}

// Answers the next dialog that shows up (polled from the dialog's own event
// loop): `answer` runs on it once it is visible.
template <typename TDialog>
void AnswerSoon(QObject* context, std::function<bool(TDialog*)> answer, int tries = 400) {
  // The timer is tied to context, so the poll stops if that object is destroyed; it retries every
  // 10 ms, up to 400 more times (about four seconds).
  QTimer::singleShot(10, context, [context, answer, tries] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<TDialog*>(widget);
      // answer may return false to pass over a visible dialog of the right type that is not the
      // wanted one, and polling then goes on.
      if (dialog != nullptr && dialog->isVisible() && answer(dialog)) return;
    }
    if (tries > 0) AnswerSoon<TDialog>(context, answer, tries - 1);
  });
}

class UrlsEndToEnd : public ::testing::Test {
 protected:
  std::unique_ptr<TLiveSession> live;
  // Kept in the fixture so the downloaded copy of pub/gamma.dat can be compared with what was
  // written.
  std::string gamma = Bytes(70'001, 2);

  void SetUp() override {
    test::App();
    if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
    live = std::make_unique<TLiveSession>();
    WriteFile(live->Server.Root() / "alpha.bin", Bytes(300'000, 1));
    WriteFile(live->Server.Root() / "pub" / "gamma.dat", gamma);
    // A page the snatcher must ignore, as the first test checks.
    WriteFile(live->Server.Root() / "index.html", "<html></html>");
    const std::string failure = live->Server.Start();
    ASSERT_TRUE(failure.empty()) << failure;
  }
  void TearDown() override { live.reset(); }

  std::string FileUrl(const std::string& path) const { return live->Url() + path; }
  static void Copy(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  }
  // The queue must be idle with no failures; being idle alone would also hold after a failed
  // transfer.
  bool QueueDone() { return live->Form().Queue().Idle() && live->Form().Queue().FailureCount() == 0; }
  bool Arrived(const std::string& name, const std::string& bytes) {
    const fs::path path = live->Local / name;
    // exists() is checked first so that ReadFile is only called on a file that is there.
    return fs::exists(path) && ReadFile(path) == bytes;
  }
};

TEST_F(UrlsEndToEnd, ACopiedUrlIsSnatchedAndDownloaded) {
  live->Start();
  drelm::client::TMainForm& form = live->Form();
  QClipboard* clipboard = QGuiApplication::clipboard();
  Copy(FileUrl("alpha.bin"));
  live->Action(main_names::kUrlSnatcherItem)->trigger();
  ASSERT_TRUE(form.URLSnatcherOn());
  EXPECT_TRUE(live->Action(main_names::kUrlSnatcherItem)->isChecked());
  // Switching on emptied the clipboard: what it held before is not taken.
  EXPECT_TRUE(clipboard->text().isEmpty());
  // The predicate is always false, so this only runs the event loop for 100 ms, giving a snatch
  // time to happen before nothing is found queued or running.
  live->WaitFor([] { return false; }, 100);
  EXPECT_EQ(form.Queue().Count() + form.Queue().RunningCount(), 0);

  Copy(FileUrl("pub/gamma.dat"));
  ASSERT_TRUE(live->WaitFor([&] { return Arrived("gamma.dat", gamma) && QueueDone(); }))
      << form.LogLines().back();
  // Copied just before alpha.bin, so the snatcher sees the page first and must skip it while still
  // taking the next URL.
  Copy(FileUrl("index.html"));  // a page: ignored
  Copy(FileUrl("alpha.bin"));
  ASSERT_TRUE(live->WaitFor([&] {
    return Arrived("alpha.bin", ReadFile(live->Server.Root() / "alpha.bin")) && QueueDone();
  })) << form.LogLines().back();
  EXPECT_FALSE(fs::exists(live->Local / "index.html"));
  const auto& lines = form.LogLines();
  // Exactly two snatch lines, for gamma.dat and alpha.bin: none for index.html and none for the
  // URL that was on the clipboard before switching on.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("~ Snatched URL", 0) == 0; }),
            2);
  // The server's password must not appear in any log line, including the snatch lines built from
  // URLs.
  for (const std::string& line : lines)
    EXPECT_EQ(line.find(live->Server.Password()), std::string::npos) << line;
  EXPECT_TRUE(live->Boxes.empty());
}

TEST_F(UrlsEndToEnd, QuickConnectTakesTheCopiedUrlAndDownloadFileATypedOne) {
  live->Start();
  drelm::client::TMainForm& form = live->Form();
  Copy(FileUrl("pub/"));
  QString offered;
  // Armed before the click, because the quick connect dialog opens from the click and the poll
  // runs from the dialog's event loop.
  AnswerSoon<QInputDialog>(&live->Window(), [&](QInputDialog* dialog) {
    offered = dialog->textValue();
    dialog->accept();
    return true;
  });
  ASSERT_TRUE(live->ClickToolButton(main_names::kQuickConnectButton));
  // The dialog offered the copied URL as its starting text.
  EXPECT_EQ(offered.toStdString(), FileUrl("pub/"));
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kRemoteList, "gamma.dat"); }))
      << form.LogLines().back();

  AnswerSoon<QInputDialog>(&live->Window(), [&](QInputDialog* dialog) {
    // The typed URL replaces whatever the dialog offered.
    dialog->setTextValue(QString::fromStdString(FileUrl("alpha.bin")));
    dialog->accept();
    return true;
  });
  ASSERT_TRUE(live->ClickToolButton(main_names::kDownloadUrlButton));
  ASSERT_TRUE(live->WaitFor([&] {
    return Arrived("alpha.bin", ReadFile(live->Server.Root() / "alpha.bin")) && QueueDone();
  })) << form.LogLines().back();
  EXPECT_TRUE(live->Boxes.empty());
}

class TrayLock : public ::testing::Test {
 protected:
  std::unique_ptr<TLiveSession> live;
  // No server is started: the lock needs only the window.
  void SetUp() override {
    test::App();
    live = std::make_unique<TLiveSession>();
  }
  void TearDown() override { live.reset(); }

  // Types the password into the next password dialog and presses OK.
  void TypePasswordSoon(const std::string& password) {
    AnswerSoon<QDialog>(&live->Window(), [password](QDialog* dialog) {
      // Returning false passes over any other QDialog, so polling goes on until the password form
      // shows.
      if (dialog->objectName() != password_names::kForm) return false;
      // Whichever of the two fields are visible get the password, so the same helper serves for
      // setting the password and for giving it.
      for (const char* edit : {password_names::kPasswordEdit, password_names::kConfirmEdit}) {
        auto* field = dialog->findChild<QLineEdit*>(edit);
        if (field != nullptr && field->isVisible()) {
          field->setFocus();
          QTest::keyClicks(field, QString::fromStdString(password));
        }
      }
      QTest::mouseClick(dialog->findChild<QAbstractButton*>(password_names::kOkButton), Qt::LeftButton);
      return true;
    });
  }
  bool ContentsShown() { return live->Window().centralWidget()->isVisible(); }
};

TEST_F(TrayLock, TheLockedWindowStaysMinimizedUntilThePasswordIsGiven) {
  TMainWindow& window = live->Start();
  drelm::client::TMainForm& form = live->Form();
  // The test relies on there being no notification area, so the locked window can only be
  // minimized.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // the offscreen platform has none

  TypePasswordSoon("open sesame");
  QAction* lock = window.findChild<QAction*>(main_names::kTraySetPasswordItem);
  ASSERT_NE(lock, nullptr);
  // The password dialog opens from this trigger and is answered by the helper armed above, leaving
  // the form locked.
  lock->trigger();
  ASSERT_TRUE(form.Locked());
  EXPECT_TRUE(window.isMinimized());
  EXPECT_FALSE(ContentsShown());
  EXPECT_FALSE(window.menuBar()->isVisible());

  // Restored by the desktop: the password is asked; a wrong one minimizes it again.
  TypePasswordSoon("open sesamE");
  window.showNormal();
  // The wrong password gives a message box and minimizes the window again.
  ASSERT_TRUE(live->WaitFor([&] { return !live->Boxes.empty() && window.isMinimized(); }));
  EXPECT_EQ(live->Boxes, std::vector<std::string>{"Invalid Password!"});
  EXPECT_TRUE(form.Locked());
  EXPECT_FALSE(ContentsShown());
  // "Open" does not bypass the password.
  window.findChild<QAction*>(main_names::kTrayOpenItem)->trigger();
  EXPECT_TRUE(window.isMinimized());

  TypePasswordSoon("open sesame");
  window.showNormal();
  ASSERT_TRUE(live->WaitFor([&] { return !form.Locked(); }));
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(ContentsShown());
  EXPECT_TRUE(window.menuBar()->isVisible());
  // Only the box from the wrong password was shown; the right password adds none.
  EXPECT_EQ(live->Boxes.size(), 1u);
  // A picture of the unlocked window is saved only when DRELM_UNLOCKED_PICTURE names a file.
  if (const char* picture = std::getenv("DRELM_UNLOCKED_PICTURE")) {
    EXPECT_TRUE(window.grab().save(picture));
  }
}

}  // namespace

// The windows of the FTP search and the version check on Qt's offscreen
// platform, against a scripted web server on 127.0.0.1: a search typed and
// started with the button fills the result list, the popup's items follow
// the selection; a newer release fills the check window's fields. Each test
// saves a picture of its window when DRELM_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <cstdlib>

#include "gui/ftp_search_window.h"
#include "gui/online_check_window.h"
#include "gui/qt_event_loop.h"
#include "tests/gui/qt_app.h"
#include "tests/support/scripted_http_server.h"

using namespace drelm::gui;
using drelm::testing::HttpAnswer;
using drelm::testing::THttpRequestSeen;
using drelm::testing::TScriptedHttpServer;
namespace names = drelm::client::search_names;
namespace check_names = drelm::client::online_check_names;

namespace {

// Writes a PNG only when DRELM_SCREENSHOT_DIR is set, so the tests need no folder by default; the
// picture goes to that folder as the given name plus ".png".
void SavePicture(QWidget& window, const char* name) {
  if (const char* folder = std::getenv("DRELM_SCREENSHOT_DIR"))
    window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Polls `done` every 10 ms while QTest::qWait runs pending events, for up to 2000 rounds (about 20
// seconds). The last call to `done` gives the result, so a condition met during the final wait
// still counts.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) QTest::qWait(10);
  return done();
}

TEST(FTPSearchWindow, ASearchStartedWithTheButtonFillsTheList) {
  test::App();
  // Every request gets the same two-row listing. The first row's host, its path joined with its
  // file name, and its size are what the assertions below read: "/pub/tools" and "drelm-1.3.zip"
  // give "/pub/tools/drelm-1.3.zip".
  TScriptedHttpServer server([](const THttpRequestSeen&) {
    return HttpAnswer("HTTP/1.0 200 OK", {},
                      "<PRE>     1 -rw  <B> 1433600</B> 1998 Dec 12  <A HREF=\"a\">ftp.a.test</A> <A "
                      "HREF=\"b\">/pub/tools</A> "
                      "<A HREF=\"c\">drelm-1.3.zip</A>\r\n     2 drwx  <B> 512</B> 1999 Jan 02  <A "
                      "HREF=\"a\">ftp.b.test</A> "
                      "<A HREF=\"b\">/mirror/drelm</A>\r\n</PRE>\r\n");
  });
  server.Start();
  TQtEventLoop loop;
  drelm::client::TFTPSearchForm form(loop, {});
  // Points the search at the local server instead of the form's own service host and port.
  form.Search1.ServiceHost = "127.0.0.1";
  form.Search1.ServicePort = server.Port();
  bool closed = false;
  // The flag lets the test see that closing the window reaches the form's OnClosed.
  form.OnClosed = [&closed](drelm::client::TFTPSearchForm&) { closed = true; };
  TFTPSearchWindow window(form);
  window.ShowSearchWindow();
  EXPECT_EQ(window.windowTitle(), "FTPSearch Interface");
  auto* filename = window.findChild<QLineEdit*>(names::kFilenameEdit);
  auto* search = window.findChild<QPushButton*>(names::kSearchButton);
  auto* stop = window.findChild<QPushButton*>(names::kStopButton);
  ASSERT_TRUE(filename && search && stop);
  // Stop is disabled while no search runs.
  EXPECT_FALSE(stop->isEnabled());
  QTest::keyClicks(filename, "drelm");
  QTest::mouseClick(search, Qt::LeftButton);
  // The search button comes back enabled when the search has ended, so waiting on it keeps the
  // rows from being read while the answer is still arriving.
  ASSERT_TRUE(WaitFor([search] { return search->isEnabled(); }));
  EXPECT_FALSE(stop->isEnabled());
  ASSERT_EQ(window.Results()->model()->rowCount(), 2);
  EXPECT_EQ(window.Results()->model()->index(0, 0).data().toString(), "ftp.a.test");
  EXPECT_EQ(window.Results()->model()->index(0, 1).data().toString(), "/pub/tools/drelm-1.3.zip");
  EXPECT_EQ(window.Results()->model()->index(0, 3).data().toString(), "1433600");
  // find returning 0 means the target begins with the search path and the typed query, not merely
  // that it contains them.
  EXPECT_EQ(server.Requests().at(0).Target().find("/cgi-bin/search?form=medium&query=drelm&"), 0u);
  auto* popup = window.findChild<QMenu*>(names::kPopup);
  ASSERT_NE(popup, nullptr);
  // With no current row, the queue item must stay disabled. Emitting aboutToShow runs the form's
  // readying of the popup without opening the menu.
  window.Results()->setCurrentIndex(QModelIndex());
  emit popup->aboutToShow();
  EXPECT_FALSE(form.Enabled(names::kQueueItem));
  window.Results()->setCurrentIndex(window.Results()->model()->index(0, 0));
  emit popup->aboutToShow();
  EXPECT_TRUE(form.Enabled(names::kQueueItem));
  SavePicture(window, "ftp-search-window");
  window.close();
  // Closing the window must have run OnClosed.
  EXPECT_TRUE(closed);
  server.Stop();
}

TEST(OnlineCheckWindow, ANewerReleaseFillsTheFields) {
  test::App();
  TScriptedHttpServer server([](const THttpRequestSeen&) {
    // Any request gets this reply; the test reads only what it produces in the window, not the
    // meaning of each line.
    return HttpAnswer("HTTP/1.0 200 OK", {}, "13400\n1.4\n0\nA search window\nThe version check\n\n");
  });
  server.Start();
  TQtEventLoop loop;
  drelm::online::TVersionCheckConfig config;
  config.ServerHost = "127.0.0.1";
  config.ServerPort = server.Port();
  config.UserDir = "/~drelm";
  std::vector<std::string> messages;
  drelm::client::TOnlineCheckHost host;
  host.ShowMessage = [&messages](const std::string& text, drelm::language::TMessageKind) {
    messages.push_back(text);
  };
  drelm::client::TOnlineCheckForm form(loop, host, config, false);
  TOnlineCheckWindow window(form);
  // Show starts the check; until the answer has been handled, the version field stays disabled.
  form.Show();
  auto* version = window.findChild<QLineEdit*>(check_names::kVersionEdit);
  ASSERT_NE(version, nullptr);
  EXPECT_FALSE(version->isEnabled());
  // The message from ShowMessage comes once the answer is handled, so the fields are read only
  // after it.
  ASSERT_TRUE(WaitFor([&messages] { return !messages.empty(); }));
  EXPECT_EQ(messages, std::vector<std::string>{"A new release is available !"});
  EXPECT_TRUE(version->isEnabled());
  EXPECT_EQ(version->text(), "1.4");
  EXPECT_EQ(window.findChild<QLineEdit*>(check_names::kCategoryEdit)->text(), "Major release");
  // The blank line that ends the reply does not reach the notes.
  EXPECT_EQ(window.Notes()->toPlainText(), "A search window\nThe version check");
  SavePicture(window, "online-check-window");
  server.Stop();
}

}  // namespace

#pragma once
// The desktop client with its real Qt windows against a real FTP server
// (pyftpdlib on 127.0.0.1): a fresh data folder, settings file and local
// folder, the main window shown, and the user's input given as mouse clicks
// and key presses on the widgets. Waits process events until a condition
// holds or a time-out ends them. Message boxes that open while a test runs
// are recorded and closed, so that nothing waits for a click that never
// comes. Used by the end-to-end test and by the screenshot of a session.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/main_form.h"
#include "client/main_form_names.h"
#include "gui/desktop_client.h"
#include "gui/form_dialog.h"
#include "gui/main_window.h"
#include "platform/registry_file.h"
#include "settings/connect_form_names.h"
#include "tests/support/pyftpd_server.h"
#include "tests/support/temp_folder.h"

namespace drelm::gui::test {

class TLiveSession {
 public:
  static constexpr std::int64_t kWaitMs = 20000;

  drelm::testing::TPyFtpdServer Server;  // pyftpdlib, not started yet
  drelm::testing::TTempFolder Data{"drelm-live-data"};
  drelm::testing::TTempFolder Local{"drelm-live-local"};
  std::unique_ptr<TDesktopClient> Client;
  // The texts of the message boxes that opened (each was closed).
  std::vector<std::string> Boxes;

  explicit TLiveSession(drelm::testing::TPyFtpdOptions server = {}) : Server(std::move(server)) {
    boxWatch_.setInterval(50);
    QObject::connect(&boxWatch_, &QTimer::timeout, [this] { CloseMessageBoxes(); });
    boxWatch_.start();
  }
  ~TLiveSession() {
    boxWatch_.stop();
    Client.reset();
    Server.Stop();
  }
  TLiveSession(const TLiveSession&) = delete;
  TLiveSession& operator=(const TLiveSession&) = delete;

  // The folder the local pane starts in: Local unless another is chosen
  // before Start.
  std::filesystem::path LocalFolder = Local.Path();
  std::string LocalDir() const { return LocalFolder.string() + "/"; }
  std::string Url() const {
    return "ftp://" + Server.User() + ":" + Server.Password() +
           "@127.0.0.1:" + std::to_string(Server.Port()) + "/";
  }

  // A setting stored before the client starts.
  void Store(const std::string& name, std::uint32_t value) {
    Change([&](platform::TRegistryStore& store) {
      store.SetValue("Software\\DrelmFTP", name, platform::DwordValue(value));
    });
  }
  void Store(const std::string& name, const std::string& value) {
    Change([&](platform::TRegistryStore& store) {
      store.SetValue("Software\\DrelmFTP", name, platform::StringValue(value));
    });
  }

  // Starts the client as the program does (`arguments` as on its command
  // line) in a window of the given size, with the local pane in LocalDir(),
  // passive data connections and no update check.
  TMainWindow& Start(const std::vector<std::string>& arguments = {}, int width = 1500, int height = 900) {
    Store("AutoUpdateCheck", 0u);
    Store("ProxyMode", 1u);  // passive data connections
    Store("LocalDir", LocalDir());
    TDesktopClientOptions options;
    options.ProgramDir = Data.Path().string() + "/";
    options.HelpFile = (Data / "help.html").string();
    options.SettingsFile = Data / "settings.store";
    options.ShowSplash = false;
    Client = std::make_unique<TDesktopClient>(options);
    Client->Start(arguments);
    TMainWindow& window = Client->Window();
    window.resize(width, height);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window, 5000);
    return window;
  }

  client::TMainForm& Form() { return Client->Program().MainForm(); }
  TMainWindow& Window() { return Client->Window(); }

  // Processes events until `done` holds; false when the time ran out first.
  bool WaitFor(const std::function<bool()>& done, std::int64_t timeoutMs = kWaitMs) {
    return Client->Loop().RunUntil(done, timeoutMs);
  }

  // ---- the lists -----------------------------------------------------------------
  QTreeView* List(const char* name) { return Window().findChild<QTreeView*>(name); }
  std::vector<std::string> Names(const char* list) {
    std::vector<std::string> names;
    QAbstractItemModel* model = List(list)->model();
    for (int row = 0; row < model->rowCount(); ++row)
      names.push_back(model->index(row, 0).data().toString().toStdString());
    return names;
  }
  int RowOf(const char* list, const std::string& name) {
    const std::vector<std::string> names = Names(list);
    for (std::size_t row = 0; row < names.size(); ++row)
      if (names[row] == name) return static_cast<int>(row);
    return -1;
  }
  bool Shows(const char* list, const std::string& name) { return RowOf(list, name) >= 0; }
  // The centre of a row, scrolled into view; false when the row is not there.
  bool RowPoint(const char* list, const std::string& name, QPoint& point) {
    const int row = RowOf(list, name);
    if (row < 0) return false;
    QTreeView* view = List(list);
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    point = view->visualRect(index).center();
    return true;
  }
  bool ClickRow(const char* list, const std::string& name, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QPoint point;
    if (!RowPoint(list, name, point)) return false;
    QTest::mouseClick(List(list)->viewport(), Qt::LeftButton, keys, point);
    return true;
  }
  bool DoubleClickRow(const char* list, const std::string& name) {
    QPoint point;
    if (!RowPoint(list, name, point)) return false;
    QTest::mouseClick(List(list)->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(List(list)->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    return true;
  }
  // Selects exactly these rows with a click and control-clicks; true when
  // the list's model then holds that selection. (A pane that re-reads its
  // folder in between loses it: the caller tries again.)
  bool SelectRows(const char* list, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!ClickRow(list, names[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier)) return false;
    const client::TListModel* model = Form().ListModel(list);
    std::vector<std::string> selected;
    for (int row : model->SelectedRows()) selected.push_back(model->Text(row, 0));
    std::vector<std::string> wanted = names;
    std::sort(selected.begin(), selected.end());
    std::sort(wanted.begin(), wanted.end());
    return selected == wanted;
  }

  // A drag that enters the list, moves over its first row and drops there,
  // as the desktop's file manager or the other pane would make it; true
  // when the list accepted the move.
  bool DropOn(const char* list, QMimeData& data) {
    QWidget* viewport = List(list)->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return true;
  }
  void PressKey(const char* list, Qt::Key key) {
    List(list)->setFocus();
    QTest::keyClick(List(list), key);
  }

  // ---- tool bars and menus -------------------------------------------------------
  QAction* Action(const char* name) { return Window().findChild<QAction*>(name); }
  // Clicks the tool bar button of the action; false when it is not shown or
  // not enabled.
  bool ClickToolButton(const char* action) {
    QAction* found = Action(action);
    if (found == nullptr || !found->isEnabled()) return false;
    for (QToolBar* bar : Window().findChildren<QToolBar*>()) {
      QWidget* button = bar->widgetForAction(found);
      if (button == nullptr || !button->isVisible()) continue;
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
    return false;
  }

  // ---- the connect dialog ----------------------------------------------------------
  // Opens the connect dialog with the tool bar's "Connect" button, types
  // the server's address, port and account into it and presses OK. False
  // when the dialog did not show up or did not close.
  // Runs on the filled connect dialog right before OK is pressed.
  std::function<void(QWidget& dialog)> BeforeConnectOk;
  bool ConnectThroughDialog() {
    filled_ = false;
    fillTries_ = 0;
    FillConnectDialogSoon();
    if (!ClickToolButton(client::main_names::kConnectButton)) return false;
    return filled_ && !Dialog()->isVisible();
  }

 private:
  template <typename F>
  void Change(F change) {
    platform::TRegistryStore store;
    platform::LoadStoreFile(Data / "settings.store", store);
    change(store);
    platform::SaveStoreFile(Data / "settings.store", store);
  }

  TFormDialog* Dialog() { return dynamic_cast<TFormDialog*>(Client->Program().ConnectForm().View()); }

  template <typename T>
  T* DialogChild(const char* name) {
    return Dialog()->findChild<T*>(name);
  }

  static void Type(QLineEdit* edit, const std::string& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }

  // Runs inside the dialog's own event loop, once it shows.
  void FillConnectDialogSoon() {
    QTimer::singleShot(10, &boxWatch_, [this] {
      TFormDialog* dialog = Dialog();
      if (dialog == nullptr || !dialog->isVisible()) {
        if (++fillTries_ < 500) FillConnectDialogSoon();
        return;
      }
      namespace names = settings::connect_names;
      Type(DialogChild<QLineEdit>(names::kHostEdit), "127.0.0.1");
      DialogChild<QSpinBox>(names::kPortEdit)->setValue(Server.Port());
      QTest::mouseClick(DialogChild<QAbstractButton>(names::kPersonalRadio), Qt::LeftButton);
      Type(DialogChild<QLineEdit>(names::kUserEdit), Server.User());
      Type(DialogChild<QLineEdit>(names::kPasswordEdit), Server.Password());
      if (BeforeConnectOk) BeforeConnectOk(*dialog);
      filled_ = true;
      QTest::mouseClick(DialogChild<QAbstractButton>(names::kOkButton), Qt::LeftButton);
    });
  }

  void CloseMessageBoxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      Boxes.push_back(box->text().toStdString());
      box->reject();
    }
  }

  QTimer boxWatch_;
  bool filled_ = false;
  int fillTries_ = 0;
};

}  // namespace drelm::gui::test

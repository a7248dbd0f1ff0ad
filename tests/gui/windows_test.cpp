// The Qt windows build, carry the component names of their logic, show what
// the logic holds, take a language file's captions, and close cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimeEdit>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <thread>

#include "bookmarks/password_form.h"
#include "engine/job_kinds.h"
#include "engine/proxy_mode.h"
#include "gui/change_local_dir_dialog.h"
#include "gui/change_remote_dir_dialog.h"
#include "gui/desktop_client.h"
#include "gui/form_dialog.h"
#include "gui/main_window.h"
#include "gui/qt_colors.h"
#include "gui/queue_timer_dialog.h"
#include "language/dialog_captions.h"
#include "platform/registry_file.h"
#include "tests/client/queue_file_bytes.h"
#include "tests/gui/qt_app.h"
#include "tests/support/temp_folder.h"

using namespace drelm::gui;
namespace main_names = drelm::client::main_names;
namespace connect_names = drelm::settings::connect_names;
namespace options_names = drelm::settings::options_names;
namespace password_names = drelm::bookmarks::password_names;
using drelm::testing::ReadFile;
using drelm::testing::TQueueFileBytes;
using drelm::testing::TTempFolder;
using drelm::testing::WriteFile;

namespace {

// Each test gets a fresh temporary folder. The program's directory, help file and settings file
// all point into it, so the files a test writes there before Start are the ones the client reads.
class QtWindows : public ::testing::Test {
 protected:
  TTempFolder folder{"drelm-gui"};
  // Owned by the fixture so TearDown can destroy the client, and with it its windows, before the
  // dialog captions are restored.
  std::unique_ptr<TDesktopClient> client;

  void SetUp() override { test::App(); }
  // The client is reset before Restore, so the captions go back to their defaults only after no
  // window of this test still uses them. Without Restore, captions loaded from one test's
  // language.dat would remain for later tests.
  void TearDown() override {
    client.reset();
    drelm::language::DialogCaptions().Restore();
  }
  // Tests that need a language.dat or default.lfq must write it into folder before calling this.
  // Every call rewrites settings.store with AutoUpdateCheck set to 0, and the splash is turned
  // off, so the client starts straight into its main window.
  TDesktopClient& Start() {
    TDesktopClientOptions options;
    options.ProgramDir = folder.Path().string() + "/";
    options.HelpFile = (folder / "help.html").string();
    options.SettingsFile = folder / "settings.store";
    options.ShowSplash = false;
    WriteFile(folder / "settings.store", "[Software\\DrelmFTP]\nAutoUpdateCheck=dword:00000000\n");
    client = std::make_unique<TDesktopClient>(options);
    // Starts with an empty argument list, so only the options above and the files in folder shape
    // the client.
    client->Start({});
    return *client;
  }
  // Finds a descendant by object name, not only a direct child. A missing one records a non-fatal
  // failure naming it and yields nullptr. Callers that only check presence ignore the result.
  template <typename T>
  T* Named(QObject* root, const char* name) {
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

TEST_F(QtWindows, MainWindowCarriesTheComponentNamesAndShowsTheLogicsState) {
  TMainWindow& window = Start().Window();
  for (const char* list :
       {main_names::kQueueList, main_names::kLocalList, main_names::kRemoteList, main_names::kDownloadList,
        main_names::kArchiveDetailsList, main_names::kFailureList}) {
    // The return value is not used; the expectation inside Named is the check that each list
    // exists as a QTreeView.
    Named<QTreeView>(&window, list);
  }
  for (const char* action :
       {main_names::kConnectButton, main_names::kQuickConnectButton, main_names::kBookmarksButton,
        main_names::kAbortButton, main_names::kDisconnectButton, main_names::kDownloadButton,
        main_names::kUploadButton, main_names::kAutoTypeButton, main_names::kQuitButton,
        main_names::kExitItem, main_names::kOptionsItem, main_names::kAboutItem,
        main_names::kLanguageInfoItem, main_names::kQueueProcessingButton}) {
    Named<QAction>(&window, action);
  }
  EXPECT_EQ(Named<QAction>(&window, main_names::kConnectItem)->shortcut(), QKeySequence("Ctrl+F"));
  EXPECT_EQ(Named<QAction>(&window, main_names::kDownloadFilesItem)->shortcut(), QKeySequence("Ctrl+PgDown"));
  EXPECT_TRUE(Named<QAction>(&window, main_names::kAutoTypeButton)->isChecked());
  EXPECT_TRUE(Named<QAction>(&window, main_names::kShowHintsItem)->isChecked());
  auto* tabs = Named<QTabWidget>(&window, main_names::kTabs);
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(3), "Failures");
  // The thread spinner starts at 5, and the remote list's fourth column is headed "Flags".
  EXPECT_EQ(Named<QSpinBox>(&window, main_names::kThreadCountSpinner)->value(), 5);
  EXPECT_EQ(
      Named<QTreeView>(&window, main_names::kRemoteList)->model()->headerData(3, Qt::Horizontal).toString(),
      "Flags");
  // Before any connection the remote list is disabled and the title reads "not connected".
  EXPECT_FALSE(Named<QTreeView>(&window, main_names::kRemoteList)->isEnabled());
  EXPECT_EQ(window.statusBar()->objectName(), main_names::kStatusBar);
  EXPECT_EQ(window.windowTitle(), "not connected");

  // The user's input reaches the logic.
  Named<QSpinBox>(&window, main_names::kThreadCountSpinner)->setValue(9);
  // Setting the spinner reaches the logic immediately, with no OK or apply step.
  EXPECT_EQ(client->Program().MainForm().DrelmControl1.MaxThreads, 9);
  // After a trigger, processing is off while the checkable action shows as checked. A checked
  // button therefore goes with a stopped queue.
  Named<QAction>(&window, main_names::kQueueProcessingButton)->trigger();
  EXPECT_FALSE(client->Program().MainForm().QueueProcessingOn());
  EXPECT_TRUE(Named<QAction>(&window, main_names::kQueueProcessingButton)->isChecked());
}

// The tool bars as the user sees them: each action by its component name,
// "*" after a button that stays down while on, "|" for a separator.
std::vector<std::string> ToolBarLook(QToolBar* bar) {
  // For example, a bar holding Connect, a separator and the checkable AutoType yields
  // {"ConnectButton", "|", "AutoTypeButton*"}.
  std::vector<std::string> look;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) {
      look.push_back("|");
    } else {
      look.push_back(action->objectName().toStdString() + (action->isCheckable() ? "*" : ""));
    }
  }
  return look;
}

TEST_F(QtWindows, ToolBarsAndMenusShowTheirTogglesAndSeparators) {
  TMainWindow& window = Start().Window();
  // The exact order matters: 25 entries, five of them separators, and only ToolButton10 and the
  // three transfer-type buttons are checkable.
  EXPECT_EQ(ToolBarLook(Named<QToolBar>(&window, main_names::kMainToolBar)),
            (std::vector<std::string>{"ConnectButton",
                                      "URLButton",
                                      "BookmarkButton",
                                      "AbortButton",
                                      "DisconnectButton",
                                      "DownloadFileButton",
                                      "ViewFileButton",
                                      "DownloadButton",
                                      "UploadButton",
                                      "|",
                                      "GetTarDirectory",
                                      "ToolButton10*",
                                      "|",
                                      "BinaryTypeButton*",
                                      "ASCIITypeButton*",
                                      "AutoTypeButton*",
                                      "RefreshButton",
                                      "|",
                                      "ChangeDirButton",
                                      "CompareButton",
                                      "DirInfoButton",
                                      "InfoButton",
                                      "TimerButton",
                                      "|",
                                      "ToolButton11"}));
  // On the queue bar, only the first button stays down while on.
  EXPECT_EQ(ToolBarLook(Named<QToolBar>(&window, main_names::kQueueToolBar)),
            (std::vector<std::string>{"StopProcessButton*", "ToolButton16", "ToolButton17", "ToolButton18"}));
  EXPECT_EQ(ToolBarLook(Named<QToolBar>(&window, main_names::kFailureToolBar)),
            (std::vector<std::string>{"ToolButton5", "ToolButton7"}));
  for (const char* item :
       {main_names::kShowHintsItem, main_names::kAutosizeSplitterItem, main_names::kUrlSnatcherItem}) {
    EXPECT_TRUE(Named<QAction>(&window, item)->isCheckable()) << item;
  }
  for (const char* item : {main_names::kConnectItem, main_names::kExitItem, main_names::kAboutItem}) {
    EXPECT_FALSE(Named<QAction>(&window, item)->isCheckable()) << item;
  }
  // The local-updates control is a QToolButton rather than an action, yet it is also checkable and
  // has an icon.
  EXPECT_TRUE(Named<QToolButton>(&window, main_names::kLocalUpdatesButton)->isCheckable());
  EXPECT_FALSE(Named<QToolButton>(&window, main_names::kLocalUpdatesButton)->icon().isNull());
  EXPECT_FALSE(Named<QAction>(&window, main_names::kConnectButton)->icon().isNull());
}

TEST_F(QtWindows, LogBoxShowsLinesInTheirColoursAndKeepsOneHundredAndOne) {
  TMainWindow& window = Start().Window();
  drelm::client::TMainForm& form = client->Program().MainForm();
  auto* log = Named<QPlainTextEdit>(&window, main_names::kLogBox);
  // The colour follows the line's leading sign in these two cases: "!" shows red and ">" shows
  // blue. The last block is the last line added, so the log leaves no empty trailing block.
  form.AddLogLine("! broken");
  form.AddLogLine("> LIST");
  const QTextBlock last = log->document()->lastBlock();
  EXPECT_EQ(last.text(), "> LIST");
  EXPECT_EQ(last.begin().fragment().charFormat().foreground().color(), ToQColor(drelm::client::kLogBlue));
  EXPECT_EQ(last.previous().begin().fragment().charFormat().foreground().color(),
            ToQColor(drelm::client::kLogRed));
  // 2 + 150 = 152 lines are added and 101 are kept, so 51 are dropped from the front. Those are
  // the two lines above and "~ 0" to "~ 48", leaving "~ 49" first.
  for (int i = 0; i < 150; ++i) form.AddLogLine("~ " + std::to_string(i));
  EXPECT_EQ(log->document()->blockCount(), 101);
  EXPECT_EQ(log->document()->firstBlock().text(), "~ 49");
}

TEST_F(QtWindows, DialogsBuildWithTheirPagesAndComponentNames) {
  Start();
  drelm::client::TDrelmProgram& program = client->Program();
  // The logic form exposes its widget only through View(); the ASSERT stops the test before a null
  // dialog is used.
  auto* options = dynamic_cast<TFormDialog*>(program.OptionsForm().View());
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->objectName(), options_names::kForm);
  auto* optionPages = Named<QTabWidget>(options, options_names::kPages);
  // Eight pages, with "Firewall" as the fifth.
  ASSERT_EQ(optionPages->count(), 8);
  EXPECT_EQ(optionPages->tabText(4), "Firewall");
  for (const char* name : {options_names::kAddToRecentCheckBox, options_names::kUpdateCheckBox,
                           options_names::kUserAtHostRadio, options_names::kUserAtHostLoginRadio}) {
    // QAbstractButton matches both the check boxes and the radio buttons in this list.
    Named<QAbstractButton>(options, name);
  }
  for (const char* name : {options_names::kConnectSoundEdit, options_names::kAsciiTypesEdit,
                           options_names::kProxyHostEdit, options_names::kProxyPasswordEdit}) {
    Named<QLineEdit>(options, name);
  }
  for (const char* name : {options_names::kTimeoutEdit, options_names::kIdleTimeoutEdit})
    Named<QSpinBox>(options, name);
  EXPECT_EQ(Named<QSpinBox>(options, options_names::kTimeoutEdit)->value(), 120);
  EXPECT_EQ(Named<QLineEdit>(options, options_names::kProxyPasswordEdit)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(Named<QRadioButton>(options, options_names::kNoProxyRadio)->isChecked());
  // A click in the dialog updates the logic form's radio group, unchecking "no proxy", and that in
  // turn enables the proxy user field.
  Named<QRadioButton>(options, options_names::kUserAtHostLoginRadio)->click();
  EXPECT_TRUE(program.OptionsForm().Checked(options_names::kUserAtHostLoginRadio));
  EXPECT_FALSE(program.OptionsForm().Checked(options_names::kNoProxyRadio));
  EXPECT_TRUE(Named<QLineEdit>(options, options_names::kProxyUserEdit)->isEnabled());

  auto* connect = dynamic_cast<TFormDialog*>(program.ConnectForm().View());
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(Named<QTabWidget>(connect, connect_names::kPages)->count(), 3);
  EXPECT_EQ(Named<QLineEdit>(connect, connect_names::kUserEdit)->text(), "anonymous");
  // OK stays disabled until a host is given.
  EXPECT_FALSE(Named<QPushButton>(connect, connect_names::kOkButton)->isEnabled());
  auto* host = Named<QLineEdit>(connect, connect_names::kHostEdit);
  // setText alone does not emit textEdited, so both signals are emitted by hand, as typing and
  // leaving the field would. The URL is then split: the host field keeps only "files.example.org",
  // and 2121 goes to the port spinner.
  host->setText("ftp://bob:pw@files.example.org:2121/pub/");
  emit host->textEdited(host->text());
  emit host->editingFinished();
  EXPECT_EQ(host->text(), "files.example.org");
  EXPECT_EQ(Named<QSpinBox>(connect, connect_names::kPortEdit)->value(), 2121);
  EXPECT_TRUE(Named<QPushButton>(connect, connect_names::kOkButton)->isEnabled());

  drelm::bookmarks::TPasswordForm password;
  // A form can be wrapped in a parentless TFormDialog on its own, outside any running client.
  TFormDialog passwordDialog(password, nullptr);
  Named<QLineEdit>(&passwordDialog, password_names::kPasswordEdit);
  EXPECT_EQ(Named<QLineEdit>(&passwordDialog, password_names::kConfirmEdit)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Named<QLabel>(&passwordDialog, password_names::kConfirmLabel)->text(), "Confirm Password:");
}

TEST_F(QtWindows, LanguageFileChangesTheCaptionsOfTheWindowAndItsDialogs) {
  // In a section, "@" separates column or tab captions, and an empty slot keeps the default.
  // "Dateiname@@Datum" therefore gives the headers Dateiname, Size, Datum, and "Aussehen@Dateien"
  // makes tab 1 "Dateien". Sections may be empty, like Strings here.
  WriteFile(
      folder / "language.dat",
      "<VerInfo>\r\nVersion=13207\r\nLanguage=Deutsch\r\n</VerInfo>\r\n<Strings>\r\n</Strings>\r\n"
      "<DrelmDisplay>\r\n</DrelmDisplay>\r\n<FTPStrings>\r\n</FTPStrings>\r\n<Sockets>\r\n</Sockets>\r\n"
      "<DialogCaptions>\r\n</DialogCaptions>\r\n"
      "<Mainform>\r\nPageControl1=Warteschlange\r\nRemoteListView=Dateiname@@Datum\r\nQueueList=Rechner\r\n"
      "</Mainform>\r\n"
      "<Mainform.MainMenu>\r\nFile1=&Datei\r\nConnect1=&Verbinden ...\r\n</Mainform.MainMenu>\r\n"
      "<Mainform.ThreadPopupMenu>\r\n</Mainform.ThreadPopupMenu>\r\n<Mainform.LocalMenu>\r\n"
      "SortOrder1=Sortierung\r\n</Mainform.LocalMenu>\r\n<Mainform.RemoteMenu>\r\n"
      "DownloadSelected1=Auswahl herunterladen\r\n</Mainform.RemoteMenu>\r\n"
      "<Mainform.TrayPopupMenu>\r\n</Mainform.TrayPopupMenu>\r\n"
      "<OptionsForm>\r\nOptionsForm=Einstellungen\r\nButton1=Übernehmen\r\nPageControl1=Aussehen@Dateien\r\n"
      "</OptionsForm>\r\n<ConnectForm>\r\nRadioButton2=&Anonym\r\n</ConnectForm>\r\n");
  // Start reads the language.dat written above, so it must come after WriteFile.
  TMainWindow& window = Start().Window();
  EXPECT_EQ(Named<QTabWidget>(&window, main_names::kTabs)->tabText(0), "Warteschlange");
  EXPECT_EQ(Named<QMenu>(&window, main_names::kFileMenu)->title(), "&Datei");
  EXPECT_EQ(Named<QAction>(&window, main_names::kConnectItem)->text(), "&Verbinden ...");
  // MakePopupMenu hands back a new menu; the unique_ptr makes the test its owner and deletes it at
  // the end of scope.
  const std::unique_ptr<QMenu> remotePopup(window.MakePopupMenu(main_names::kRemotePopupMenu));
  EXPECT_EQ(Named<QAction>(remotePopup.get(), main_names::kRemotePopupDownloadItem)->text(),
            "Auswahl herunterladen");
  const std::unique_ptr<QMenu> localPopup(window.MakePopupMenu(main_names::kLocalPopupMenu));
  EXPECT_EQ(Named<QMenu>(localPopup.get(), main_names::kLocalSortMenu)->title(), "Sortierung");
  auto* remote = Named<QTreeView>(&window, main_names::kRemoteList);
  EXPECT_EQ(remote->model()->headerData(0, Qt::Horizontal).toString(), "Dateiname");
  EXPECT_EQ(remote->model()->headerData(1, Qt::Horizontal).toString(), "Size");
  EXPECT_EQ(remote->model()->headerData(2, Qt::Horizontal).toString(), "Datum");
  auto* queue = Named<QTreeView>(&window, main_names::kQueueList);
  // QueueList names only column 0, so column 1 keeps "Filename".
  EXPECT_EQ(queue->model()->headerData(0, Qt::Horizontal).toString(), "Rechner");
  EXPECT_EQ(queue->model()->headerData(1, Qt::Horizontal).toString(), "Filename");

  auto* options = dynamic_cast<TFormDialog*>(client->Program().OptionsForm().View());
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->windowTitle(), "Einstellungen");
  // The file's Button1 is the accept button, and the form's own name entry sets the window title.
  EXPECT_EQ(Named<QPushButton>(options, options_names::kAcceptButton)->text(), "Übernehmen");
  EXPECT_EQ(Named<QTabWidget>(options, options_names::kPages)->tabText(1), "Dateien");
  auto* connect = dynamic_cast<TFormDialog*>(client->Program().ConnectForm().View());
  EXPECT_EQ(Named<QRadioButton>(connect, connect_names::kAnonymousRadio)->text(), "&Anonym");
}

TEST_F(QtWindows, QueueTabShowsTheRowsOfTheDefaultQueue) {
  TQueueFileBytes file;
  // One server and three jobs make the default queue; Start loads default.lfq from folder. Each
  // job's size of 4096 is shown as "4 KB", and attempt 1 of maxAttempts 3 is shown as "1/3".
  file.Server({.address = "",
               .hostname = "files.example.org",
               .username = "anonymous",
               .password = "guest",
               .mode = drelm::engine::pmPASV,
               .proxyServer = "",
               .useProxy = 1,
               .retryDelay = 5,
               .timeout = 60,
               .idleTimeout = 30,
               .port = 21,
               .conRetries = 3});
  for (const char* name : {"a.txt", "b.bin", "c.iso"}) {
    file.Job({.localDir = "/home/user/",
              .remoteDir = "/pub/",
              .fileName = name,
              .size = 4096,
              .attempt = 1,
              .maxAttempts = 3,
              .viewPhase = 0,
              .flags = drelm::engine::jfBinary,
              .kind = drelm::engine::jkDownload,
              .date = 46000.0});
  }
  WriteFile(folder / "default.lfq", file.Text());
  TMainWindow& window = Start().Window();
  auto* queue = Named<QTreeView>(&window, main_names::kQueueList);
  ASSERT_NE(queue, nullptr);
  ASSERT_EQ(queue->model()->rowCount(), 3);
  EXPECT_EQ(queue->model()->headerData(1, Qt::Horizontal).toString(), "Filename");
  // Column 0 shows the server's hostname, not its address, which is empty here.
  const QStringList expected[] = {{"files.example.org", "a.txt", "4 KB", "1/3"},
                                  {"files.example.org", "b.bin", "4 KB", "1/3"},
                                  {"files.example.org", "c.iso", "4 KB", "1/3"}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(queue->model()->index(row, column).data().toString(), expected[row][column])
          << row << "," << column;
  }
  EXPECT_EQ(Named<QTreeView>(&window, main_names::kFailureList)->model()->rowCount(), 0);
  EXPECT_EQ(queue->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(Named<QTreeView>(&window, main_names::kDownloadList)->selectionMode(),
            QAbstractItemView::SingleSelection);
  // The default width of column 1 is 120, and SetColumnWidth is carried through to the view.
  EXPECT_EQ(window.ColumnWidth(main_names::kQueueList, 1), 120);
  window.SetColumnWidth(main_names::kQueueList, 1, 150);
  EXPECT_EQ(queue->columnWidth(1), 150);

  // The selection made in the window is the logic's.
  drelm::client::TListModel& rows = *client->Program().MainForm().ListModel(main_names::kQueueList);
  // Selection is kept in step both ways. A row picked in the view appears in the logic model's
  // SelectedRows, and SelectOnly in the model moves the view's selection.
  queue->selectionModel()->select(queue->model()->index(2, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(rows.SelectedRows(), std::vector<int>{2});
  rows.SelectOnly(0);
  ASSERT_EQ(queue->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(queue->selectionModel()->selectedRows()[0].row(), 0);
  // With a loaded queue and no trigger, processing starts off and the button is checked.
  EXPECT_FALSE(client->Program().MainForm().QueueProcessingOn());
  EXPECT_TRUE(Named<QAction>(&window, main_names::kQueueProcessingButton)->isChecked());

  // Clearing the queue (as the close does) empties the list.
  client->Program().MainForm().Queue().ClearQueue();
  EXPECT_EQ(queue->model()->rowCount(), 0);
}

TEST_F(QtWindows, ClosingTheWindowWritesTheQueueFileAndTheSettings) {
  TMainWindow& window = Start().Window();
  window.show();
  // Closing goes through the logic. The queue file is written even though this test put nothing in
  // it, and a Statistics entry is added to the settings.
  window.close();
  EXPECT_TRUE(client->Program().MainForm().Closed());
  EXPECT_TRUE(std::filesystem::exists(folder / "default.lfq"));
  EXPECT_NE(ReadFile(folder / "settings.store").find("Statistics="), std::string::npos);
}

TEST_F(QtWindows, EngineCallsAndWatchesAreDeliveredWhileAModalDialogRuns) {
  // The watch and the post are made from another thread while dialog.exec runs its own nested
  // loop. Both callbacks must still arrive for the poll below to accept the dialog.
  TQtEventLoop loop;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool watched = false;
  bool posted = false;
  // The callback reads the one byte the worker writes, so the read end does not stay readable.
  const drelm::platform::TLoopId watch = loop.WatchReadable(fds[0], [&] {
    char byte;
    ASSERT_EQ(read(fds[0], &byte, 1), 1);
    watched = true;
  });
  QDialog dialog;
  std::thread worker([&] {
    loop.Post([&] { posted = true; });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
  });
  // The dialog ends once both arrived, or after a while.
  QTimer poll;
  // Checked every 5 ms, which keeps the test short. The 5-second reject is only a backstop, and
  // after it the two expectations fail.
  QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
    if (watched && posted) dialog.accept();
  });
  poll.start(5);
  QTimer::singleShot(5000, &dialog, &QDialog::reject);
  dialog.exec();
  // Joined before the checks, so the worker's post and write have both finished.
  worker.join();
  EXPECT_TRUE(watched);
  EXPECT_TRUE(posted);
  // The watch is removed before its descriptor is closed.
  loop.Unwatch(watch);
  close(fds[0]);
  close(fds[1]);

  int fired = 0;
  loop.StartTimer(1, false, [&] { ++fired; });
  // RunUntil returns true once the condition holds within the limit in milliseconds. A condition
  // that never holds gives false after the 20 ms.
  EXPECT_TRUE(loop.RunUntil([&] { return fired == 1; }, 5000));
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 20));
}

}  // namespace

TEST_F(QtWindows, RemoteDirectoryDialogShowsTheTreeAndTakesAClickedNodesPath) {
  Start();
  drelm::client::TChangeRemoteDirForm& form = client->Program().MainForm().ChangeRemoteDirForm;
  namespace names = drelm::client::change_remote_dir_names;
  // EnsureNode builds the tree with one top-level node whose first child is "linux". The history
  // gets "/pub/".
  form.EnsureNode("/pub/linux");
  form.AddToHistory("/pub/");
  auto* dialog = dynamic_cast<TChangeRemoteDirDialog*>(form.View());
  ASSERT_NE(dialog, nullptr);
  // While it runs: a click on the node "linux", then "Change Directory".
  QTimer::singleShot(0, dialog, [&] {
    auto* tree = dialog->findChild<QTreeWidget*>(names::kTree);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    ASSERT_NE(node, nullptr);
    emit tree->itemClicked(node, 0);
    dialog->findChild<QPushButton*>(names::kChangeButton)->click();
  });
  QTimer::singleShot(5000, dialog, &QDialog::reject);
  // A clicked node's path gets a trailing slash, and confirming it leaves the history unchanged.
  // If the backstop reject fires instead, Execute returns something other than mrOK.
  EXPECT_EQ(form.Execute(), drelm::forms::mrOK);
  EXPECT_EQ(form.Path(), "/pub/linux/");
  EXPECT_EQ(form.History(), (std::vector<std::string>{"/pub/"}));
}

TEST_F(QtWindows, LocalDirectoryDialogOpensFromTheStripAndChangesToTheClickedFolder) {
  Start();
  drelm::client::TMainForm& main = client->Program().MainForm();
  namespace names = drelm::client::change_local_dir_names;
  drelm::testing::MakeFolder(folder / "local" / "alpha" / "inner");
  drelm::testing::MakeFolder(folder / "local" / "beta");
  const std::string local = (folder / "local").string() + "/";
  // The dialog opens on the local pane's current folder, so that folder is set before the strip is
  // clicked.
  main.ChangeLocalDir(local);
  auto* dialog = dynamic_cast<TChangeLocalDirDialog*>(main.ChangeLocalDirForm.View());
  ASSERT_NE(dialog, nullptr);
  QString shownPath;
  // While it runs: the tree shows the pane's folder; a click on "beta", then OK.
  QTimer::singleShot(0, dialog, [&] {
    auto* tree = dialog->findChild<QTreeView*>(names::kTree);
    auto* path = dialog->findChild<QLineEdit*>(names::kPathEdit);
    ASSERT_TRUE(tree && path);
    shownPath = path->text();
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex beta = model->index(QString::fromStdString(local + "beta"));
    // QFileSystemModel lists folders in the background; the click must wait until "beta" has a
    // visible row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->visualRect(beta).isEmpty(); }, 5000));
    const QRect row = tree->visualRect(beta);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(path->text().toStdString(), local + "beta/");
    QTest::mouseClick(dialog->findChild<QPushButton*>(names::kOkButton), Qt::LeftButton);
  });
  QTimer::singleShot(5000, dialog, &QDialog::reject);
  auto* strip = client->Window().findChild<QLabel*>(drelm::client::main_names::kLocalHeader);
  ASSERT_NE(strip, nullptr);
  // Double-clicking the local header strip is what opens the dialog; the shot above then runs
  // inside its modal loop.
  QTest::mouseDClick(strip, Qt::LeftButton);
  EXPECT_EQ(shownPath.toStdString(), local);
  EXPECT_EQ(main.LocalDir(), local + "beta/");
}

// HelpFileFor searches in this order: help/index.html beside the program, then the
// share/doc/drelmftp/help/index.html of the program's own installation, here
// folder/usr/share/doc/drelmftp/help/index.html from folder/usr/bin, and finally the installed
// path it is given. Each step adds a file that outranks the one before.
TEST(HelpFile, TheHelpBesideTheProgramThenTheInstallationsOwnThenTheInstalledOne) {
  TTempFolder folder;
  const std::filesystem::path bin = folder / "usr" / "bin";
  drelm::testing::MakeFolder(bin);
  const std::string installed = "/usr/share/doc/drelmftp/help/index.html";
  EXPECT_EQ(drelm::gui::HelpFileFor(bin, installed), installed) << "nothing found: where it was installed";
  const std::filesystem::path shared = folder / "usr" / "share" / "doc" / "drelmftp" / "help" / "index.html";
  WriteFile(shared, "<html></html>");
  EXPECT_EQ(drelm::gui::HelpFileFor(bin, installed), shared.string()) << "a moved installation finds its own";
  WriteFile(bin / "help" / "index.html", "<html></html>");
  EXPECT_EQ(drelm::gui::HelpFileFor(bin, installed), (bin / "help" / "index.html").string());
}

TEST(QtTimerDialog, ShowsItsTextsAndTheInjectedClockAndReturnsThePickedMoment) {
  test::App();
  // Now is injected, so the times shown depend only on this variable and not on the real clock.
  drelm::engine::TDateTime now = drelm::engine::EncodeDate(2026, 12, 13) + drelm::engine::EncodeTime(16, 5);
  drelm::client::TTimerDialogRequest request;
  request.Caption = "Timer disabled";
  request.Moment = now;
  request.Texts.CurrentTime = "Aktuelle Zeit:";
  request.Texts.SetTimer = "Timer setzen";
  request.Now = [&now] { return now; };
  QString shownFirst, shownAfterTick, stopText;
  bool stopEnabled = true;
  // The dialog is reached through activeModalWidget once RunQueueTimerDialog has opened it.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* current = dialog->findChild<QLineEdit*>("CurrentTime");
    ASSERT_NE(current, nullptr);
    shownFirst = current->text();
    // One tick of the dialog's own clock after the injected time moved on.
    now += drelm::engine::EncodeTime(0, 1);
    auto* clock = dialog->findChild<QTimer*>("ClockTimer");
    ASSERT_NE(clock, nullptr);
    // A timer event carrying the clock's own id makes the QTimer emit timeout at once, so the test
    // needn't wait for a real tick. Moving now forward by one minute shows 16:05 turning into
    // 16:06.
    QTimerEvent tick(clock->timerId());
    QApplication::sendEvent(clock, &tick);
    shownAfterTick = current->text();
    auto* times = dialog->findChild<QTimeEdit*>();
    ASSERT_NE(times, nullptr);
    times->setTime(QTime(18, 30));
    // The request gives no text for Stop, so its default text stays and it is found by that text.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == "Stop Timer") {
        stopText = button->text();
        stopEnabled = button->isEnabled();
      }
    }
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == "Timer setzen") button->click();
  });
  QTimer::singleShot(5000, [] {
    if (QWidget* open = QApplication::activeModalWidget()) open->close();
  });
  const drelm::client::TTimerDialogChoice choice = RunQueueTimerDialog(nullptr, request);
  EXPECT_EQ(shownFirst, "13/12/26 16:05");
  EXPECT_EQ(shownAfterTick, "13/12/26 16:06");
  EXPECT_EQ(stopText, "Stop Timer") << "a text the language file left alone stays";
  EXPECT_FALSE(stopEnabled);
  EXPECT_EQ(choice.Result, drelm::client::TTimerDialogResult::SetTimer);
  // The picked time, 18:30, is combined with the date of the injected moment.
  EXPECT_EQ(choice.Moment, drelm::engine::EncodeDate(2026, 12, 13) + drelm::engine::EncodeTime(18, 30));
}

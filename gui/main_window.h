#pragma once
// The Qt main window of the client: it draws what TMainForm holds (tool bar,
// menus, the two file panes, the four tabs, the session log with its
// colours, the status bar with four panels, the gradient caption bar and
// the tray icon) and forwards the user's input to it. GUI thread only.
#include <QMainWindow>
#include <QPointer>
#include <map>

#include "client/main_form.h"
#include "client/main_view.h"
#include "gui/file_images.h"
#include "gui/form_binder.h"

class QLabel;
class QPoint;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QPlainTextEdit;
class QToolBar;

namespace drelm::gui {

class TGradientCaption;
class TListView;
class TStatusPanels;

class TMainWindow : public QMainWindow, public client::TMainView {
 public:
  explicit TMainWindow(client::TMainForm& form);
  ~TMainWindow() override;

  // forms::TFormView
  void ElementChanged(const forms::TElement& element, forms::TElementProperty property) override;
  void RunModal() override {}
  void EndModal() override {}
  void SetFocus(const std::string& elementName) override;
  // forms::TMessageBoxes
  int MessageBox(const std::string& text, const std::string& caption, language::TMessageKind kind,
                 forms::TButtonSet buttons) override;
  // client::TMainView
  void SetApplicationTitle(const std::string& title) override;
  void AppendLogLine(const std::string& text, settings::TColor color) override;
  void DeleteFirstLogLine() override;
  settings::TWindowSize WindowSize() const override;
  void MaximizeWindow() override;
  void SetWindowSize(int width, int height) override;
  void SetMainFont(const settings::TFontChoice& font) override;
  void SetCaptionColors(const settings::TCaptionColors& colors) override;
  int ColumnWidth(const std::string& list, int column) const override;
  void SetColumnWidth(const std::string& list, int column, int width) override;
  int Splitter(int index) const override;
  void SetSplitter(int index, int value) override;
  int ControlWidth(const std::string& element) const override;
  int StatusPanelWidth(int index) const override;
  void SetStatusPanelWidth(int index, int width) override;
  void SetStatusControlLeft(const std::string& element, int left) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  std::optional<std::string> ChooseFile(const client::TFileDialog& dialog) override;
  void ShowAbout(const std::vector<std::string>& lines) override;
  void BringToFront() override;
  void HideToTray() override;
  void Beep() override;
  std::optional<std::string> ClipboardText(std::size_t maxChars) const override;
  void ClearClipboard() override;
  bool ClipboardNeedsFocus() const override;
  void EditCaption(const std::string& list, int row) override;
  void Quit() override;

  // The popup menu `name` ("LocalMenu", "RemoteMenu") built from its
  // elements after the logic has readied them for opening; owned by the
  // window, not yet shown.
  QMenu* MakePopupMenu(const std::string& name);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A locked window the desktop restored or activated asks for the password.
  void changeEvent(QEvent* event) override;
  // Swallows tooltips of every window while "Show Hints" is off.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void ShowPopupMenu(const std::string& name, const QPoint& at);
  void BuildToolBar();
  QWidget* BuildTabs();
  // A tab's own tool bar with the buttons its element owns.
  QToolBar* MakePageToolBar(const char* name, QWidget* page);
  QWidget* BuildPane(const char* header, const char* list);
  TListView* MakeList(const char* name, QWidget* parent);
  void BuildStatusBar();
  void ShowHeaderStrip(QLabel* strip, const forms::TElement& element, forms::TElementProperty property);
  // The tray icon and its menu (main_window_tray.cpp); the icon shows only
  // while the window sits in the tray.
  void BuildTray();
  void WatchClipboard();
  // While locked, the window's contents are hidden too: a desktop without a
  // tray keeps the window minimized, and restoring it shows nothing before
  // the password is given.
  void ShowContents(bool shown);
  void AskToUnlock();

  client::TMainForm& form_;
  TFormBinder binder_;
  TGradientCaption* caption_ = nullptr;
  QSplitter* vertical_ = nullptr;
  QSplitter* horizontal_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  TStatusPanels* status_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  bool askingToUnlock_ = false;
  TFileImages images_;
  std::map<std::string, TListView*, std::less<>> lists_;
  QPointer<QMenu> popup_;  // the pane popup that is open
  bool quitting_ = false;
};

}  // namespace drelm::gui

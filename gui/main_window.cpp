/*
 * Builds the client's main window from the elements the logic's form describes (menus, tool bars,
 * four tab pages, two file panes with header strips, a log box and a status bar) and then serves
 * as the form's main view. Every widget gets the object name of its element, so binder_ can find
 * it and bind it by that name; the binding runs only after all widgets exist. The form then
 * attaches this window and drives it through ElementChanged, the log calls, dialogs, splitter,
 * column and status panel calls. User events go back to the form: splitter moves, tab changes,
 * resizes, status bar resizes and the close box. lists_ maps each report list's name to its view
 * for the per-list calls, and the destructor deletes those views before images_, the member they
 * draw with, is destroyed.
 */
#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string_view>

#include "client/thread_menu_names.h"
#include "gui/gradient_caption.h"
#include "gui/list_input.h"
#include "gui/list_view.h"
#include "gui/menu_items.h"
#include "gui/paint_pacer.h"
#include "gui/qt_colors.h"
#include "gui/status_panels.h"
#include "gui/thread_display_widget.h"

namespace drelm::gui {

namespace main_names = client::main_names;
using forms::TElement;
using forms::TElementKind;

namespace {

// The shortest time between two repaints of a busy window (60 a second).
constexpr int kRepaintIntervalMs = 16;

// Icons of the desktop's theme for the elements' pictures, with the style's
// own as fallback; a picture without a theme name takes the style's own.
struct TIcon {
  forms::TElementIcon Icon;
  // A null theme name means the style's own picture is used with no theme lookup.
  const char* Theme;
  QStyle::StandardPixmap Fallback;
};
// IconOf searches this table from the top and uses the first entry whose Icon matches; an icon
// missing from it gets no picture.
constexpr TIcon kIcons[] = {
    {forms::TElementIcon::Connect, "network-connect", QStyle::SP_DriveNetIcon},
    {forms::TElementIcon::QuickConnect, "go-jump", QStyle::SP_ArrowForward},
    {forms::TElementIcon::Bookmarks, "bookmarks", QStyle::SP_DirHomeIcon},
    {forms::TElementIcon::Abort, "process-stop", QStyle::SP_BrowserStop},
    {forms::TElementIcon::Disconnect, "network-disconnect", QStyle::SP_DialogCloseButton},
    {forms::TElementIcon::DownloadUrl, "document-open-remote", QStyle::SP_FileLinkIcon},
    {forms::TElementIcon::ViewFile, "document-preview", QStyle::SP_FileDialogContentsView},
    {forms::TElementIcon::Download, "go-down", QStyle::SP_ArrowDown},
    {forms::TElementIcon::Upload, "go-up", QStyle::SP_ArrowUp},
    {forms::TElementIcon::TarDirectory, "package-x-generic", QStyle::SP_DirIcon},
    {forms::TElementIcon::Resume, "media-playlist-repeat", QStyle::SP_BrowserReload},
    {forms::TElementIcon::BinaryType, "application-octet-stream", QStyle::SP_FileIcon},
    {forms::TElementIcon::AsciiType, "text-x-generic", QStyle::SP_FileDialogDetailedView},
    {forms::TElementIcon::AutoType, "system-run", QStyle::SP_FileDialogListView},
    {forms::TElementIcon::Refresh, "view-refresh", QStyle::SP_BrowserReload},
    {forms::TElementIcon::ChangeDirectory, "folder-open", QStyle::SP_DirOpenIcon},
    {forms::TElementIcon::Compare, "view-split-left-right", QStyle::SP_FileDialogDetailedView},
    {forms::TElementIcon::DirectoryInfo, "folder", QStyle::SP_DirIcon},
    {forms::TElementIcon::ServerInfo, "dialog-information", QStyle::SP_MessageBoxInformation},
    {forms::TElementIcon::Timer, "appointment-new", QStyle::SP_MediaPlay},
    {forms::TElementIcon::Quit, "application-exit", QStyle::SP_DialogCloseButton},
    {forms::TElementIcon::PauseQueue, nullptr, QStyle::SP_MediaPause},
    {forms::TElementIcon::SaveQueue, nullptr, QStyle::SP_DialogSaveButton},
    {forms::TElementIcon::LoadQueue, nullptr, QStyle::SP_DialogOpenButton},
    {forms::TElementIcon::LocalUpdates, nullptr, QStyle::SP_BrowserReload},
};

// The column widths the lists of the tabs start with (the panes take theirs
// from the settings).
struct TColumnWidths {
  const char* List;
  // A zero ends the list: that column and the ones after it keep the view's default width.
  std::array<int, 4> Widths;
};
// The archive details list sets only its first column (120), because its second width is zero.
constexpr TColumnWidths kColumnWidths[] = {
    {main_names::kQueueList, {80, 120, 80, 80}},
    {main_names::kFailureList, {70, 100, 80, 100}},
    {main_names::kDownloadList, {150, 80, 80, 80}},
    {main_names::kArchiveDetailsList, {120, 0, 0, 0}},
};

// The picture of `icon`; an empty one for none.
QIcon IconOf(const QStyle* style, forms::TElementIcon icon) {
  for (const TIcon& entry : kIcons) {
    if (entry.Icon != icon) continue;
    const QIcon own = style->standardIcon(entry.Fallback);
    // fromTheme returns `own` when the desktop's theme has no icon of that name.
    return entry.Theme ? QIcon::fromTheme(entry.Theme, own) : own;
  }
  // A button whose icon is not in the table shows only its caption.
  return {};
}

}  // namespace

TMainWindow::TMainWindow(client::TMainForm& form) : form_(form), binder_(form), images_(style()) {
  setObjectName(main_names::kForm);
  // The starting size, which the form may later replace from the settings through SetWindowSize or
  // MaximizeWindow.
  resize(1024, 700);
  // While transfers run, the queue, the log and the thread panel change with
  // every worker's step: the window repaints at most 60 times a second.
  new TPaintPacer(this, kRepaintIntervalMs);
  // Menus and the main tool bar come first; BuildTabs and BuildPane then fill lists_ through
  // MakeList.
  BuildMenus();
  BuildToolBar();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  caption_ = new TGradientCaption(central);
  // Later caption changes reach caption_ through the special case in ElementChanged, not through
  // the binder.
  caption_->SetCaption(ToQString(form.Element(settings::kCaptionBarElement).Caption));
  caption_->SetColors(form.CaptionColors());
  layout->addWidget(caption_);

  vertical_ = new QSplitter(Qt::Vertical, central);
  horizontal_ = new QSplitter(Qt::Horizontal, vertical_);
  // The order here fixes the splitter slots that Splitter, SetSplitter and ControlWidth use: 0 is
  // the tabs, 1 the local pane, 2 the remote pane.
  horizontal_->addWidget(BuildTabs());
  horizontal_->addWidget(BuildPane(main_names::kLocalHeader, main_names::kLocalList));
  horizontal_->addWidget(BuildPane(main_names::kRemoteHeader, main_names::kRemoteList));
  horizontal_->setHandleWidth(3);
  // The form reads the new sizes back through Splitter() and ControlWidth().
  connect(horizontal_, &QSplitter::splitterMoved, this, [this] { form_.SplitterMoved(); });
  // When the window grows, the extra width is shared 2:3:3 between the tabs and the two panes.
  horizontal_->setStretchFactor(0, 2);
  horizontal_->setStretchFactor(1, 3);
  horizontal_->setStretchFactor(2, 3);
  // The log is slot 1 of the vertical splitter, which is the size Splitter(2) reports.
  log_ = new QPlainTextEdit(vertical_);
  log_->setObjectName(main_names::kLogBox);
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The log is always bold; SetMainFont sets it bold again when the font changes.
  QFont bold = log_->font();
  bold.setBold(true);
  log_->setFont(bold);
  vertical_->addWidget(horizontal_);
  vertical_->addWidget(log_);
  // Extra height goes 4:1 to the lists and the log.
  vertical_->setStretchFactor(0, 4);
  vertical_->setStretchFactor(1, 1);
  layout->addWidget(vertical_, 1);
  setCentralWidget(central);

  BuildStatusBar();
  BuildTray();
  WatchClipboard();
  // An application-wide filter, so eventFilter can hold back the tooltips of every widget, popup
  // menus included.
  qApp->installEventFilter(this);
  // The window itself is bound before its children, and only now, because every child with an
  // element's name exists by this point.
  binder_.Bind(this);
  binder_.BindChildren(this);
  // The form is attached last, so it calls back only into a window that is fully built and bound.
  form_.AttachMainView(this);
}

TMainWindow::~TMainWindow() {
  // Hidden while the members the lists draw with (the file images) still
  // exist: a window destroyed while shown is hidden by QWidget's destructor,
  // after them, and its lists would lay out their rows once more.
  hide();
  // Removed early, so eventFilter is not run for a window that is partly torn down.
  qApp->removeEventFilter(this);
  // The lists draw their icons from images_, a member that is gone before
  // the base class deletes the child widgets, and a list being hidden then
  // still paints: the lists go first.
  qDeleteAll(findChildren<TListView*>());
  // The view is detached only if the form still has this window, so a window attached later is
  // left in place.
  if (form_.MainView() == this) form_.AttachMainView(nullptr);
}

// ---- building ----------------------------------------------------------------------------

void TMainWindow::BuildMenus() {
  // Each child element of the main menu becomes a menu bar entry, and AddMenuItems fills it from
  // that element's own children.
  for (const TElement* top : form_.Children(main_names::kMainMenu)) {
    QMenu* menu = menuBar()->addMenu(ToQString(top->Caption));
    menu->setObjectName(ToQString(top->Name));
    AddMenuItems(form_, menu, top->Name);
  }
}

void TMainWindow::BuildToolBar() {
  // The element's name serves both as the tool bar's title and as its object name.
  QToolBar* bar = addToolBar(main_names::kMainToolBar);
  bar->setObjectName(main_names::kMainToolBar);
  bar->setMovable(false);
  bar->setIconSize(QSize(22, 22));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QFont small = bar->font();
  // The captions under the icons are drawn at 90% of the tool bar's point size.
  small.setPointSizeF(small.pointSizeF() * 0.9);
  bar->setFont(small);
  for (const TElement* button : form_.Children(main_names::kMainToolBar)) {
    QAction* action = bar->addAction(IconOf(style(), button->Icon), ToQString(button->Caption));
    action->setObjectName(ToQString(button->Name));
    // Toggle elements become checkable actions, so the binder can show their checked state.
    action->setCheckable(button->Toggle);
    // A separator goes after the button that asks for one, never before the first.
    if (button->SeparatorAfter) bar->addSeparator();
  }
}

// Every report list draws the model its logic registered (or, before there
// is one, only its column titles). The file panes drag their selected rows
// to each other; the remote pane takes files from the desktop.
TListView* TMainWindow::MakeList(const char* name, QWidget* parent) {
  const TElement& element = form_.Element(name);
  TListViewOptions options;
  options.MultiSelect = element.MultiSelect;
  // Only the two file panes drag and drop; other lists keep the default options except MultiSelect
  // and ReorderRows.
  const bool local = element.Name == main_names::kLocalList;
  if (local || element.Name == main_names::kRemoteList) {
    options.DragAndDrop = true;
    // Each pane takes drops only from the other pane: local from remote, remote from local.
    options.DropSources = {local ? main_names::kRemoteList : main_names::kLocalList};
    // Files from the desktop are uploads: only the remote pane takes them.
    options.DropFiles = !local;
  }
  // The queue's rows are reordered by dragging them within it.
  options.ReorderRows = element.Name == main_names::kQueueList;
  // ListModel may return null for a list whose logic keeps no rows yet, and TListView takes that
  // case.
  auto* list =
      new TListView(name, form_.ListModel(name), element.Items, &images_, InputOf(form_), options, parent);
  for (const TColumnWidths& widths : kColumnWidths) {
    if (element.Name != widths.List) continue;
    // The loop stops at the first zero width or after the fourth column; for the queue that is
    // columns 0 to 3 at 80, 120, 80 and 80.
    for (std::size_t column = 0; column < widths.Widths.size() && widths.Widths[column] > 0; ++column)
      list->setColumnWidth(static_cast<int>(column), widths.Widths[column]);
  }
  // ColumnWidth, SetColumnWidth and EditCaption find the list by this name; for a name missing
  // here they do nothing or return 0.
  lists_[name] = list;
  return list;
}

QWidget* TMainWindow::BuildTabs() {
  // The pages are added in the order Queue, Threads, Downloads, Failures, with fixed tab captions.
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(main_names::kTabs);
  tabs_->setDocumentMode(true);

  auto* queue = new QWidget(tabs_);
  queue->setObjectName(main_names::kQueuePage);
  auto* queueLayout = new QVBoxLayout(queue);
  queueLayout->setContentsMargins(2, 2, 2, 2);
  queueLayout->addWidget(MakePageToolBar(main_names::kQueueToolBar, queue));
  queueLayout->addWidget(MakeList(main_names::kQueueList, queue));
  tabs_->addTab(queue, "Queue");

  auto* threads = new QWidget(tabs_);
  threads->setObjectName(main_names::kThreadsPage);
  auto* threadsLayout = new QVBoxLayout(threads);
  threadsLayout->setContentsMargins(2, 2, 2, 2);
  threadsLayout->addWidget(MakePageToolBar(client::thread_menu_names::kThreadsToolBar, threads));
  // The panel's width follows its scroll box; its height follows the panels.
  auto* scroll = new QScrollArea(threads);
  scroll->setObjectName("ScrollBox1");
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setBackgroundRole(QPalette::Base);
  scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* display = new TThreadDisplayWidget(form_, scroll);
  display->setObjectName(main_names::kThreadDisplay);
  // A right click in the thread panel opens the thread menu at the point the panel reports.
  display->OnThreadMenu = [this](const QPoint& at) { ShowPopupMenu(main_names::kThreadMenu, at); };
  scroll->setWidget(display);
  threadsLayout->addWidget(scroll, 1);
  auto* speed = new QLabel(threads);
  speed->setObjectName(main_names::kSpeedLabel);
  threadsLayout->addWidget(speed);
  auto* threadRow = new QHBoxLayout();
  auto* threadLabel = new QLabel(threads);
  threadLabel->setObjectName(main_names::kThreadCountLabel);
  auto* threadSpin = new QSpinBox(threads);
  threadSpin->setObjectName(main_names::kThreadCountSpinner);
  // The thread count can be set from 1 to 16; the spinner's value goes to the form through the
  // binder by its element name.
  threadSpin->setRange(1, 16);
  // The buddy lets the label's shortcut move the focus to the spinner.
  threadLabel->setBuddy(threadSpin);
  threadRow->addWidget(threadLabel);
  threadRow->addWidget(threadSpin);
  threadRow->addStretch(1);
  threadsLayout->addLayout(threadRow);
  tabs_->addTab(threads, "Threads");

  auto* downloads = new QWidget(tabs_);
  downloads->setObjectName(main_names::kDownloadsPage);
  auto* downloadsLayout = new QVBoxLayout(downloads);
  downloadsLayout->setContentsMargins(2, 2, 2, 2);
  downloadsLayout->addWidget(MakePageToolBar(main_names::kDownloadsToolBar, downloads));
  // The download list gets twice the extra height of the archive details below it.
  downloadsLayout->addWidget(MakeList(main_names::kDownloadList, downloads), 2);
  downloadsLayout->addWidget(MakeList(main_names::kArchiveDetailsList, downloads), 1);
  auto* attemptRow = new QHBoxLayout();
  auto* attemptLabel = new QLabel(downloads);
  attemptLabel->setObjectName(main_names::kAttemptsLabel);
  auto* attemptSpin = new QSpinBox(downloads);
  attemptSpin->setObjectName(main_names::kAttemptsSpinner);
  // The number of attempts can be set from 1 to 50.
  attemptSpin->setRange(1, 50);
  attemptLabel->setBuddy(attemptSpin);
  attemptRow->addWidget(attemptLabel);
  attemptRow->addWidget(attemptSpin);
  attemptRow->addStretch(1);
  downloadsLayout->addLayout(attemptRow);
  tabs_->addTab(downloads, "Downloads");

  auto* failures = new QWidget(tabs_);
  failures->setObjectName(main_names::kFailuresPage);
  auto* failuresLayout = new QVBoxLayout(failures);
  failuresLayout->setContentsMargins(2, 2, 2, 2);
  failuresLayout->addWidget(MakePageToolBar(main_names::kFailureToolBar, failures));
  failuresLayout->addWidget(MakeList(main_names::kFailureList, failures));
  tabs_->addTab(failures, "Failures");
  // The panel is laid out only while its tab may show it.
  connect(tabs_, &QTabWidget::currentChanged, this, [this, left = tabs_->currentWidget()](int) mutable {
    // Going from Queue to Threads, for example, reports the queue page's name as left, then sets
    // `left` to the threads page and refreshes the thread display.
    if (left) form_.PageControl1Changing(FromQString(left->objectName()));
    left = tabs_->currentWidget();
    if (left && left->objectName() == QLatin1String(main_names::kThreadsPage))
      form_.DrelmRefreshDisplay(false);
  });
  return tabs_;
}

QToolBar* TMainWindow::MakePageToolBar(const char* name, QWidget* page) {
  // Page tool bars take the same buttons from the form as the main tool bar, but with 16-pixel
  // icons and the caption beside each icon.
  auto* bar = new QToolBar(page);
  bar->setObjectName(name);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (const TElement* button : form_.Children(name)) {
    QAction* action = bar->addAction(IconOf(style(), button->Icon), ToQString(button->Caption));
    action->setObjectName(ToQString(button->Name));
    action->setCheckable(button->Toggle);
    if (button->SeparatorAfter) bar->addSeparator();
  }
  return bar;
}

QWidget* TMainWindow::BuildPane(const char* header, const char* list) {
  auto* pane = new QWidget(this);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The strip fills its background with the Button palette role, so the colour that
  // ShowHeaderStrip sets in that role is the one shown.
  auto* strip = new QLabel(pane);
  strip->setObjectName(header);
  strip->setMargin(3);
  strip->setAutoFillBackground(true);
  strip->setBackgroundRole(QPalette::Button);
  strip->setForegroundRole(QPalette::ButtonText);
  strip->setCursor(Qt::PointingHandCursor);
  layout->addWidget(strip);
  // The header element's changes go to ShowHeaderStrip instead of the binder's default handling.
  binder_.SetApplier(header, [this, strip](const TElement& element, forms::TElementProperty property) {
    ShowHeaderStrip(strip, element, property);
  });
  TListView* view = MakeList(list, pane);
  // Right click and the menu key open the pane's popup menu.
  const char* popup = list == std::string_view(main_names::kLocalList) ? main_names::kLocalPopupMenu
                                                                       : main_names::kRemotePopupMenu;
  view->OnContextMenu = [this, popup](const QPoint& at) { ShowPopupMenu(popup, at); };
  layout->addWidget(view, 1);
  return pane;
}

void TMainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(main_names::kStatusBar);
  bar->setSizeGripEnabled(true);
  bar->setContentsMargins(0, 0, 0, 0);
  // The style sheet removes the frame the status bar draws around each widget it holds.
  bar->setStyleSheet("QStatusBar::item { border: 0px; }");
  // The panels line up with the panes above them, so they start at the window's left edge.
  status_ = new TStatusPanels(4, bar);
  status_->setObjectName("StatusPanels");
  bar->addWidget(status_, 1);
  // A zero layout margin lets the first panel start at the window's edge.
  if (QLayout* layout = bar->layout()) layout->setContentsMargins(0, 0, 0, 0);
  // Panel 1 holds the automatic-update button.
  auto* button = new QToolButton(status_);
  button->setObjectName(main_names::kLocalUpdatesButton);
  const TElement& localUpdates = form_.Element(main_names::kLocalUpdatesButton);
  button->setCheckable(localUpdates.Toggle);
  button->setAutoRaise(true);
  button->setIconSize(QSize(14, 14));
  // The button stays 4 pixels smaller than its panel in both directions.
  button->setMaximumSize(client::kSpeedButtonPanelWidth - 4, client::kSpeedButtonPanelWidth - 4);
  button->setIcon(IconOf(style(), localUpdates.Icon));
  // The button starts at offset 0; the form can move it later through SetStatusControlLeft.
  status_->PlaceControl(button, 0);
  status_->OnResize = [this] { form_.StatusBar1Resize(); };
  // Only the Items property is shown: item i becomes the text of panel i. Items after the fourth
  // are ignored, and with fewer items the remaining panels keep their text.
  binder_.SetApplier(main_names::kStatusBar,
                     [this](const TElement& element, forms::TElementProperty property) {
                       if (property != forms::TElementProperty::Items) return;
                       for (int i = 0; i < 4 && i < static_cast<int>(element.Items.size()); ++i) {
                         status_->Panel(i)->setText(ToQString(element.Items[i]));
                       }
                     });
}

void TMainWindow::ShowHeaderStrip(QLabel* strip, const TElement& element, forms::TElementProperty property) {
  switch (property) {
    case forms::TElementProperty::Caption:
      strip->setText(ToQString(element.Caption));
      return;
    case forms::TElementProperty::Value: {
      // The button face is the style's own; any other colour is RGB, with
      // white or black text, whichever reads better on it.
      QPalette palette = strip->parentWidget()->palette();
      const auto colour = static_cast<settings::TColor>(element.Value);
      if (colour != client::kButtonFaceColour) {
        const QColor background = ToQColor(colour);
        palette.setColor(QPalette::Button, background);
        // QColor's lightness runs from 0 to 255; a mid grey (128, 128, 128) gets white text, a
        // light grey (192, 192, 192) black text.
        palette.setColor(QPalette::ButtonText, background.lightness() < 140 ? Qt::white : Qt::black);
      }
      strip->setPalette(palette);
      return;
    }
    case forms::TElementProperty::Visible:
      strip->setVisible(element.Visible);
      return;
    // Other properties of the header element change nothing on the strip.
    default:
      return;
  }
}

QMenu* TMainWindow::MakePopupMenu(const std::string& name) {
  // The logic first readies the menu's items (it makes some of them as the
  // menu opens), then the menu is built from what it holds.
  form_.UserClick(name);
  auto* menu = new QMenu(this);
  menu->setObjectName(ToQString(name));
  AddMenuItems(form_, menu, name);
  // The items are bound by name, so choosing one runs its element in the logic.
  binder_.BindChildren(menu);
  return menu;
}

void TMainWindow::ShowPopupMenu(const std::string& name, const QPoint& at) {
  // An earlier popup still open is closed first, and is deleted later rather than at once because
  // it may still be handling its own events.
  if (popup_) {
    popup_->close();
    popup_->deleteLater();
  }
  popup_ = MakePopupMenu(name);
  // Gone once closed; a chosen item has been run by then.
  connect(popup_, &QMenu::aboutToHide, popup_, &QObject::deleteLater);
  // popup() does not wait for a choice; the menu runs in the event loop and deletes itself when it
  // hides.
  popup_->popup(at);
}

// ---- showing --------------------------------------------------------------------------------

void TMainWindow::ElementChanged(const TElement& element, forms::TElementProperty property) {
  if (element.Name == settings::kCaptionBarElement && property == forms::TElementProperty::Caption) {
    caption_->SetCaption(ToQString(element.Caption));
    return;
  }
  // All other elements and properties are shown by the binder.
  binder_.Show(element, property);
}

void TMainWindow::SetFocus(const std::string& elementName) {
  // A name with no bound widget, or one bound to an action, moves no focus.
  if (auto* widget = qobject_cast<QWidget*>(binder_.Find(elementName))) widget->setFocus();
}

int TMainWindow::MessageBox(const std::string& text, const std::string& caption, language::TMessageKind kind,
                            forms::TButtonSet buttons) {
  QMessageBox box(this);
  box.setWindowTitle(ToQString(caption));
  // The logic's line breaks are "\r\n"; the box shows them as "\n".
  box.setText(ToQString(text).replace("\r\n", "\n"));
  switch (kind) {
    case language::mkWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case language::mkError:
      box.setIcon(QMessageBox::Critical);
      break;
    case language::mkInformation:
      box.setIcon(QMessageBox::Information);
      break;
    // Any other kind of message is shown as a question.
    default:
      box.setIcon(QMessageBox::Question);
      break;
  }
  // Any button set not matched below keeps the single OK button.
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  if (buttons == forms::bsYesNo) set = QMessageBox::Yes | QMessageBox::No;
  if (buttons == forms::bsOKCancel) set = QMessageBox::Ok | QMessageBox::Cancel;
  if (buttons == forms::bsYesNoCancel) set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  box.setStandardButtons(set);
  switch (box.exec()) {
    case QMessageBox::Ok:
      return forms::mrOK;
    case QMessageBox::Yes:
      return forms::mrYes;
    case QMessageBox::No:
      return forms::mrNo;
    // Cancel, and closing the box without pressing a button, both return mrCancel.
    default:
      return forms::mrCancel;
  }
}

void TMainWindow::SetApplicationTitle(const std::string& title) {
  QApplication::setApplicationDisplayName(ToQString(title));
  // The tray's tooltip follows the title only when a tray icon exists.
  if (tray_) tray_->setToolTip(ToQString(title));
}

// The log's edits run in edit blocks: outside one, each cursor move lays out
// its line to keep the cursor's column, which made a line cost more than
// the rest of a finished transfer's bookkeeping.
void TMainWindow::AppendLogLine(const std::string& text, settings::TColor color) {
  QTextCursor cursor(log_->document());
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(ToQColor(color));
  // Each line is its own text block; the first line goes into the empty first block, so the log
  // does not start with a blank line.
  if (!log_->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(ToQString(text), format);
  cursor.endEditBlock();
  // The newest line comes into view at the bottom.
  log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void TMainWindow::DeleteFirstLogLine() {
  const QTextBlock first = log_->document()->firstBlock();
  const QTextBlock second = first.next();
  // With only one line left, clearing the box removes it.
  if (!second.isValid()) {
    log_->clear();
    return;
  }
  // The selection runs from the start of the first line to the start of the second, so the line
  // and the break after it are removed together.
  QTextCursor cursor(first);
  cursor.beginEditBlock();
  cursor.setPosition(second.position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.endEditBlock();
}

settings::TWindowSize TMainWindow::WindowSize() const {
  // A maximized window's geometry is the screen-filling one, so its normal geometry is reported
  // together with the flag, and a restart gets the size to restore to.
  const QRect normal = isMaximized() ? normalGeometry() : geometry();
  return {normal.width(), normal.height(), isMaximized()};
}

// The flag is added to the window's state, so other states it holds stay set.
void TMainWindow::MaximizeWindow() { setWindowState(windowState() | Qt::WindowMaximized); }

void TMainWindow::SetWindowSize(int width, int height) { resize(width, height); }

void TMainWindow::SetMainFont(const settings::TFontChoice& font) {
  // The size is taken as points.
  QFont chosen(ToQString(font.Name), font.Size);
  setFont(chosen);
  chosen.setBold(true);
  log_->setFont(chosen);
}

void TMainWindow::SetCaptionColors(const settings::TCaptionColors& colors) { caption_->SetColors(colors); }

int TMainWindow::ColumnWidth(const std::string& list, int column) const {
  auto found = lists_.find(list);
  // An unknown list reports width 0.
  return found == lists_.end() ? 0 : found->second->columnWidth(column);
}

void TMainWindow::SetColumnWidth(const std::string& list, int column, int width) {
  auto found = lists_.find(list);
  if (found != lists_.end()) found->second->setColumnWidth(column, width);
}

int TMainWindow::Splitter(int index) const {
  // Index 0 is the tabs' width, 1 the local pane's width, and any other index the log's height.
  if (index == 0) return horizontal_->sizes().value(0);
  if (index == 1) return horizontal_->sizes().value(1);
  return vertical_->sizes().value(1);
}

// The neighbouring slot gives or takes what the set slot changes, so the pair keeps its total.
// With sizes {300, 350, 350}, SetSplitter(0, 200) gives {200, 450, 350}; index 2 sets the log and
// the lists above it take the rest.
void TMainWindow::SetSplitter(int index, int value) {
  QSplitter* splitter = index == 2 ? vertical_ : horizontal_;
  QList<int> sizes = splitter->sizes();
  const int slot = index == 2 ? 1 : index;
  // A negative value, or an index past the splitter's last slot, changes nothing.
  if (slot >= sizes.size() || value < 0) return;
  const int total = index == 2 ? sizes[0] + sizes[1] : sizes[slot] + sizes.value(slot + 1);
  sizes[slot] = value;
  if (index == 2) {
    // A value larger than the pair's total leaves its neighbour at 0 instead of a negative size.
    sizes[0] = std::max(0, total - value);
  } else if (slot + 1 < sizes.size()) {
    sizes[slot + 1] = std::max(0, total - value);
  }
  splitter->setSizes(sizes);
}

int TMainWindow::ControlWidth(const std::string& element) const {
  const QList<int> sizes = horizontal_->sizes();
  // The same slot order as the constructor's: tabs, local pane, remote pane.
  if (element == main_names::kTabs) return sizes.value(0);
  if (element == main_names::kLocalList) return sizes.value(1);
  if (element == main_names::kRemoteList) return sizes.value(2);
  return 0;
}

int TMainWindow::StatusPanelWidth(int index) const { return status_->PanelWidth(index); }

void TMainWindow::SetStatusPanelWidth(int index, int width) { status_->SetPanelWidth(index, width); }

void TMainWindow::SetStatusControlLeft(const std::string& element, int left) {
  // Only a bound widget is moved; an unknown element name is ignored.
  if (auto* control = qobject_cast<QWidget*>(binder_.Find(element))) status_->PlaceControl(control, left);
}

void TMainWindow::ShowAbout(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << ToQString(line);
  QMessageBox::about(this, tr("About DrelmFTP"), text.join("\n"));
}

bool TMainWindow::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  const QString answer = QInputDialog::getText(this, ToQString(caption), ToQString(prompt), QLineEdit::Normal,
                                               ToQString(value), &ok);
  // On cancel the caller's value stays as it was.
  if (ok) value = answer.toStdString();
  return ok;
}

std::optional<std::string> TMainWindow::ChooseFile(const client::TFileDialog& dialog) {
  // "Description|*.ext" becomes Qt's "Description (*.ext)".
  QString filter = ToQString(dialog.Filter);
  // Only the first '|' is used, so "Text files|*.txt" becomes "Text files (*.txt)".
  if (const qsizetype bar = filter.indexOf('|'); bar >= 0)
    filter = filter.left(bar) + " (" + filter.mid(bar + 1) + ")";
  QFileDialog chooser(this, QString(), ToQString(dialog.Folder), filter);
  chooser.setAcceptMode(dialog.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; opening accepts only an existing file.
  chooser.setFileMode(dialog.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  chooser.setDefaultSuffix(ToQString(dialog.DefaultExt));
  // A cancelled dialog returns no name.
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
  // The bytes of the name as the file system takes them.
  return std::string(QFile::encodeName(chooser.selectedFiles().front()).constData());
}
void TMainWindow::EditCaption(const std::string& list, int row) {
  // A name that is not in lists_ is ignored.
  if (auto found = lists_.find(list); found != lists_.end()) found->second->EditCaption(row);
}

void TMainWindow::Beep() { QApplication::beep(); }

void TMainWindow::Quit() {
  // Set first, so that closeEvent lets the window close while the application quits.
  quitting_ = true;
  QApplication::quit();
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the tooltip event for every widget while the form's ShowHints is off.
  if (event->type() == QEvent::ToolTip && !form_.ShowHints()) return true;
  return QMainWindow::eventFilter(watched, event);
}

void TMainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A hidden window's panes have no widths yet; showEvent lays them out.
  if (isVisible()) form_.FormResize();
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Once the layouts have given the panes their widths.
  QTimer::singleShot(0, this, [this] { form_.FormResize(); });
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  // Once Quit has run, close events pass without asking the form again.
  if (quitting_) {
    event->accept();
    return;
  }
  // The logic decides: it writes what it keeps and ends the program, or
  // keeps the window open after an error.
  event->ignore();
  // A close by SIGTERM or SIGINT, which main() turns into a window close, also arrives here and
  // goes to the form.
  form_.Exit1Click();
}

}  // namespace drelm::gui

#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/gradient_caption.h"
#include "gui/status_panels.h"
#include "gui/qt_colors.h"

namespace drelm::gui {

using forms::TElement;
using forms::TElementKind;

namespace {

// Icons of the desktop's theme for the tool bar, with the style's own as fallback.
struct TIcon {
  const char* Button;
  const char* Theme;
  QStyle::StandardPixmap Fallback;
};
constexpr TIcon kIcons[] = {
    {"ConnectButton", "network-connect", QStyle::SP_DriveNetIcon},
    {"URLButton", "go-jump", QStyle::SP_ArrowForward},
    {"BookmarkButton", "bookmarks", QStyle::SP_DirHomeIcon},
    {"AbortButton", "process-stop", QStyle::SP_BrowserStop},
    {"DisconnectButton", "network-disconnect", QStyle::SP_DialogCloseButton},
    {"DownloadFileButton", "document-open-remote", QStyle::SP_FileLinkIcon},
    {"ViewFileButton", "document-preview", QStyle::SP_FileDialogContentsView},
    {"DownloadButton", "go-down", QStyle::SP_ArrowDown},
    {"UploadButton", "go-up", QStyle::SP_ArrowUp},
    {"GetTarDirectory", "package-x-generic", QStyle::SP_DirIcon},
    {"ToolButton10", "media-playlist-repeat", QStyle::SP_BrowserReload},
    {"BinaryTypeButton", "application-octet-stream", QStyle::SP_FileIcon},
    {"ASCIITypeButton", "text-x-generic", QStyle::SP_FileDialogDetailedView},
    {"AutoTypeButton", "system-run", QStyle::SP_FileDialogListView},
    {"RefreshButton", "view-refresh", QStyle::SP_BrowserReload},
    {"ChangeDirButton", "folder-open", QStyle::SP_DirOpenIcon},
    {"CompareButton", "view-split-left-right", QStyle::SP_FileDialogDetailedView},
    {"DirInfoButton", "folder", QStyle::SP_DirIcon},
    {"InfoButton", "dialog-information", QStyle::SP_MessageBoxInformation},
    {"TimerButton", "appointment-new", QStyle::SP_MediaPlay},
    {"ToolButton11", "application-exit", QStyle::SP_DialogCloseButton},
};

// Buttons that stay down while on.
bool IsToggle(const std::string& name) {
  return name == "ToolButton10" || name == "BinaryTypeButton" || name == "ASCIITypeButton" ||
         name == "AutoTypeButton" || name == "StopProcessButton";
}

}  // namespace

TMainWindow::TMainWindow(client::TMainForm& form) : form_(form), binder_(form) {
  setObjectName("Mainform");
  resize(1024, 700);
  BuildMenus();
  BuildToolBar();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  caption_ = new TGradientCaption(central);
  caption_->SetCaption(ToQString(form.Element("GradientCaption1").Caption));
  caption_->SetColors(form.CaptionColors());
  layout->addWidget(caption_);

  vertical_ = new QSplitter(Qt::Vertical, central);
  horizontal_ = new QSplitter(Qt::Horizontal, vertical_);
  horizontal_->addWidget(BuildTabs());
  horizontal_->addWidget(BuildPane("Panel6", "LocalListView"));
  horizontal_->addWidget(BuildPane("Panel7", "RemoteListView"));
  horizontal_->setHandleWidth(3);
  connect(horizontal_, &QSplitter::splitterMoved, this, [this] { form_.SplitterMoved(); });
  horizontal_->setStretchFactor(0, 2);
  horizontal_->setStretchFactor(1, 3);
  horizontal_->setStretchFactor(2, 3);
  log_ = new QTextEdit(vertical_);
  log_->setObjectName("LogBox");
  log_->setReadOnly(true);
  log_->setLineWrapMode(QTextEdit::NoWrap);
  QFont bold = log_->font();
  bold.setBold(true);
  log_->setFont(bold);
  vertical_->addWidget(horizontal_);
  vertical_->addWidget(log_);
  vertical_->setStretchFactor(0, 4);
  vertical_->setStretchFactor(1, 1);
  layout->addWidget(vertical_, 1);
  setCentralWidget(central);

  BuildStatusBar();
  BuildTray();
  qApp->installEventFilter(this);
  binder_.Bind(this);
  binder_.BindChildren(this);
  form_.AttachMainView(this);
}

TMainWindow::~TMainWindow() {
  qApp->removeEventFilter(this);
  if (form_.MainView() == this) form_.AttachMainView(nullptr);
}

// ---- building ----------------------------------------------------------------------------

void TMainWindow::BuildMenus() {
  for (const TElement* top : form_.Children("MainMenu1")) {
    QMenu* menu = menuBar()->addMenu(ToQString(top->Caption));
    menu->setObjectName(ToQString(top->Name));
    AddMenuItems(menu, top->Name);
  }
}

void TMainWindow::AddMenuItems(QMenu* menu, const std::string& owner) {
  for (const TElement* item : form_.Children(owner)) {
    if (item->Caption == "-") {
      menu->addSeparator()->setObjectName(ToQString(item->Name));
      continue;
    }
    if (form_.HasChildren(item->Name)) {
      QMenu* sub = menu->addMenu(ToQString(item->Caption));
      sub->setObjectName(ToQString(item->Name));
      AddMenuItems(sub, item->Name);
      continue;
    }
    QAction* action = menu->addAction(ToQString(item->Caption));
    action->setObjectName(ToQString(item->Name));
    if (!item->ShortCut.empty()) action->setShortcut(QKeySequence(ToQString(item->ShortCut)));
    const bool checkable = item->Name == "Showhints1" || item->Name == "AutoFormResize" ||
                           item->Name.rfind("URLSnatcher", 0) == 0;
    action->setCheckable(checkable);
  }
}

void TMainWindow::BuildToolBar() {
  QToolBar* bar = addToolBar("ToolBar1");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);
  bar->setIconSize(QSize(22, 22));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QFont small = bar->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  bar->setFont(small);
  for (const TElement* button : form_.Children("ToolBar1")) {
    QIcon icon;
    for (const TIcon& entry : kIcons) {
      if (button->Name == entry.Button) icon = QIcon::fromTheme(entry.Theme, style()->standardIcon(entry.Fallback));
    }
    QAction* action = bar->addAction(icon, ToQString(button->Caption));
    action->setObjectName(ToQString(button->Name));
    action->setCheckable(IsToggle(button->Name));
    if (button->Name == "UploadButton" || button->Name == "ToolButton10" || button->Name == "RefreshButton" ||
        button->Name == "TimerButton") {
      bar->addSeparator();
    }
  }
}

QTreeWidget* TMainWindow::MakeList(const char* name, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setAlternatingRowColors(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(true);
  lists_[name] = list;
  return list;
}

QWidget* TMainWindow::BuildTabs() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PageControl1");
  tabs_->setDocumentMode(true);

  auto* queue = new QWidget(tabs_);
  queue->setObjectName("TabSheet1");
  auto* queueLayout = new QVBoxLayout(queue);
  queueLayout->setContentsMargins(2, 2, 2, 2);
  auto* queueBar = new QToolBar(queue);
  queueBar->setObjectName("ToolBar2");
  queueBar->setIconSize(QSize(16, 16));
  queueBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  const std::pair<const char*, QStyle::StandardPixmap> queueButtons[] = {
      {"StopProcessButton", QStyle::SP_MediaPause},
      {"ToolButton16", QStyle::SP_DialogSaveButton},
      {"ToolButton17", QStyle::SP_DialogOpenButton}};
  for (const auto& [name, icon] : queueButtons) {
    QAction* action = queueBar->addAction(style()->standardIcon(icon), ToQString(form_.Element(name).Caption));
    action->setObjectName(name);
    action->setCheckable(IsToggle(name));
  }
  queueLayout->addWidget(queueBar);
  queueLayout->addWidget(MakeList("QueueList", queue));
  tabs_->addTab(queue, "Queue");

  auto* threads = new QWidget(tabs_);
  threads->setObjectName("TabSheet2");
  auto* threadsLayout = new QVBoxLayout(threads);
  auto* display = new QWidget(threads);
  display->setObjectName("DrelmDisplay1");
  display->setAutoFillBackground(true);
  display->setBackgroundRole(QPalette::Base);
  threadsLayout->addWidget(display, 1);
  auto* speed = new QLabel(threads);
  speed->setObjectName("SpeedLabel");
  threadsLayout->addWidget(speed);
  auto* threadRow = new QHBoxLayout();
  auto* threadLabel = new QLabel(threads);
  threadLabel->setObjectName("Label1");
  auto* threadSpin = new QSpinBox(threads);
  threadSpin->setObjectName("UpDown1");
  threadSpin->setRange(1, 16);
  threadLabel->setBuddy(threadSpin);
  threadRow->addWidget(threadLabel);
  threadRow->addWidget(threadSpin);
  threadRow->addStretch(1);
  threadsLayout->addLayout(threadRow);
  tabs_->addTab(threads, "Threads");

  auto* downloads = new QWidget(tabs_);
  downloads->setObjectName("TabSheet3");
  auto* downloadsLayout = new QVBoxLayout(downloads);
  downloadsLayout->setContentsMargins(2, 2, 2, 2);
  downloadsLayout->addWidget(MakeList("DownloadListView", downloads), 2);
  downloadsLayout->addWidget(MakeList("DetailsListview", downloads), 1);
  auto* attemptRow = new QHBoxLayout();
  auto* attemptLabel = new QLabel(downloads);
  attemptLabel->setObjectName("Label2");
  auto* attemptSpin = new QSpinBox(downloads);
  attemptSpin->setObjectName("UpDown2");
  attemptSpin->setRange(1, 50);
  attemptLabel->setBuddy(attemptSpin);
  attemptRow->addWidget(attemptLabel);
  attemptRow->addWidget(attemptSpin);
  attemptRow->addStretch(1);
  downloadsLayout->addLayout(attemptRow);
  tabs_->addTab(downloads, "Downloads");

  auto* failures = new QWidget(tabs_);
  failures->setObjectName("TabSheet4");
  auto* failuresLayout = new QVBoxLayout(failures);
  failuresLayout->setContentsMargins(2, 2, 2, 2);
  failuresLayout->addWidget(MakeList("FailureListview", failures));
  tabs_->addTab(failures, "Failures");
  return tabs_;
}

QWidget* TMainWindow::BuildPane(const char* header, const char* list) {
  auto* pane = new QWidget(this);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* strip = new QLabel(pane);
  strip->setObjectName(header);
  strip->setMargin(3);
  strip->setAutoFillBackground(true);
  strip->setBackgroundRole(QPalette::Button);
  strip->setForegroundRole(QPalette::ButtonText);
  strip->setCursor(Qt::PointingHandCursor);
  layout->addWidget(strip);
  binder_.SetApplier(header, [this, strip](const TElement& element, forms::TElementProperty property) {
    ShowHeaderStrip(strip, element, property);
  });
  QTreeWidget* view = MakeList(list, pane);
  const int widths[] = {220, 80, 130};
  for (int i = 0; i < 3; ++i) view->setColumnWidth(i, widths[i]);
  layout->addWidget(view, 1);
  return pane;
}

void TMainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(true);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setStyleSheet("QStatusBar::item { border: 0px; }");
  // The panels line up with the panes above them, so they start at the window's left edge.
  status_ = new TStatusPanels(4, bar);
  status_->setObjectName("StatusPanels");
  bar->addWidget(status_, 1);
  if (QLayout* layout = bar->layout()) layout->setContentsMargins(0, 0, 0, 0);
  // Panel 1 holds the automatic-update button.
  auto* button = new QToolButton(status_);
  button->setObjectName("SpeedButton1");
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setIconSize(QSize(14, 14));
  button->setMaximumSize(client::kSpeedButtonPanelWidth - 4, client::kSpeedButtonPanelWidth - 4);
  button->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  status_->PlaceControl(button, 0);
  status_->OnResize = [this] { form_.StatusBar1Resize(); };
  binder_.SetApplier("StatusBar1", [this](const TElement& element, forms::TElementProperty property) {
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
        palette.setColor(QPalette::ButtonText, background.lightness() < 140 ? Qt::white : Qt::black);
      }
      strip->setPalette(palette);
      return;
    }
    case forms::TElementProperty::Visible:
      strip->setVisible(element.Visible);
      return;
    default:
      return;
  }
}

void TMainWindow::BuildTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveNetIcon), this);
  tray_->setObjectName("TrayIcon1");
  tray_->setToolTip("DrelmFTP");
  auto* menu = new QMenu(this);
  menu->setObjectName("TrayPopupMenu");
  AddMenuItems(menu, "TrayPopupMenu");
  tray_->setContextMenu(menu);
  tray_->show();
}

// ---- showing --------------------------------------------------------------------------------

void TMainWindow::ElementChanged(const TElement& element, forms::TElementProperty property) {
  if (element.Name == "GradientCaption1" && property == forms::TElementProperty::Caption) {
    caption_->SetCaption(ToQString(element.Caption));
    return;
  }
  binder_.Show(element, property);
}

void TMainWindow::SetFocus(const std::string& elementName) {
  if (auto* widget = qobject_cast<QWidget*>(binder_.Find(elementName))) widget->setFocus();
}

int TMainWindow::MessageBox(const std::string& text, const std::string& caption, services::TMessageKind kind,
                            forms::TButtonSet buttons) {
  QMessageBox box(this);
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text).replace("\r\n", "\n"));
  switch (kind) {
    case services::mkWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case services::mkError:
      box.setIcon(QMessageBox::Critical);
      break;
    case services::mkInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::Question);
      break;
  }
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
    default:
      return forms::mrCancel;
  }
}

void TMainWindow::SetApplicationTitle(const std::string& title) {
  QApplication::setApplicationDisplayName(ToQString(title));
  if (tray_) tray_->setToolTip(ToQString(title));
}

void TMainWindow::AppendLogLine(const std::string& text, settings::TColor color) {
  QTextCursor cursor(log_->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(ToQColor(color));
  if (!log_->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(ToQString(text), format);
  log_->setTextCursor(cursor);
  log_->ensureCursorVisible();
}

void TMainWindow::DeleteFirstLogLine() {
  QTextCursor cursor(log_->document()->firstBlock());
  cursor.select(QTextCursor::BlockUnderCursor);
  cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

settings::TWindowSize TMainWindow::WindowSize() const {
  const QRect normal = isMaximized() ? normalGeometry() : geometry();
  return {normal.width(), normal.height(), isMaximized()};
}

void TMainWindow::MaximizeWindow() { setWindowState(windowState() | Qt::WindowMaximized); }

void TMainWindow::SetWindowSize(int width, int height) { resize(width, height); }

void TMainWindow::SetMainFont(const settings::TFontChoice& font) {
  QFont chosen(ToQString(font.Name), font.Size);
  setFont(chosen);
  chosen.setBold(true);
  log_->setFont(chosen);
}

void TMainWindow::SetCaptionColors(const settings::TCaptionColors& colors) { caption_->SetColors(colors); }

int TMainWindow::ColumnWidth(const std::string& list, int column) const {
  auto found = lists_.find(list);
  return found == lists_.end() ? 0 : found->second->columnWidth(column);
}

void TMainWindow::SetColumnWidth(const std::string& list, int column, int width) {
  auto found = lists_.find(list);
  if (found != lists_.end()) found->second->setColumnWidth(column, width);
}

// The row's texts only; the icons of the file image list come with the
// list views' own drawing.
void TMainWindow::InsertListRow(const std::string& list, int index, const client::TListRow& row) {
  auto found = lists_.find(list);
  if (found == lists_.end()) return;
  QStringList texts{ToQString(row.Caption)};
  for (const std::string& text : row.SubItems) texts << ToQString(text);
  QTreeWidget* view = found->second;
  view->insertTopLevelItem(std::clamp(index, 0, view->topLevelItemCount()), new QTreeWidgetItem(texts));
}

void TMainWindow::DeleteListRow(const std::string& list, int index) {
  auto found = lists_.find(list);
  if (found == lists_.end()) return;
  delete found->second->takeTopLevelItem(index);
}

void TMainWindow::BeginListUpdate(const std::string& list) {
  auto found = lists_.find(list);
  if (found == lists_.end()) return;
  if (listUpdates_[list]++ == 0) found->second->setUpdatesEnabled(false);
}

void TMainWindow::EndListUpdate(const std::string& list) {
  auto found = lists_.find(list);
  if (found == lists_.end() || listUpdates_[list] == 0) return;
  if (--listUpdates_[list] == 0) found->second->setUpdatesEnabled(true);
}

int TMainWindow::Splitter(int index) const {
  if (index == 0) return horizontal_->sizes().value(0);
  if (index == 1) return horizontal_->sizes().value(1);
  return vertical_->sizes().value(1);
}

void TMainWindow::SetSplitter(int index, int value) {
  QSplitter* splitter = index == 2 ? vertical_ : horizontal_;
  QList<int> sizes = splitter->sizes();
  const int slot = index == 2 ? 1 : index;
  if (slot >= sizes.size() || value < 0) return;
  const int total = index == 2 ? sizes[0] + sizes[1] : sizes[slot] + sizes.value(slot + 1);
  sizes[slot] = value;
  if (index == 2) {
    sizes[0] = std::max(0, total - value);
  } else if (slot + 1 < sizes.size()) {
    sizes[slot + 1] = std::max(0, total - value);
  }
  splitter->setSizes(sizes);
}

int TMainWindow::ControlWidth(const std::string& element) const {
  const QList<int> sizes = horizontal_->sizes();
  if (element == "PageControl1") return sizes.value(0);
  if (element == "LocalListView") return sizes.value(1);
  if (element == "RemoteListView") return sizes.value(2);
  return 0;
}

int TMainWindow::StatusPanelWidth(int index) const { return status_->PanelWidth(index); }

void TMainWindow::SetStatusPanelWidth(int index, int width) { status_->SetPanelWidth(index, width); }

void TMainWindow::SetStatusControlLeft(const std::string& element, int left) {
  if (auto* control = qobject_cast<QWidget*>(binder_.Find(element))) status_->PlaceControl(control, left);
}

void TMainWindow::ShowAbout(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << ToQString(line);
  QMessageBox::about(this, tr("About DrelmFTP"), text.join("\n"));
}

void TMainWindow::Quit() {
  quitting_ = true;
  QApplication::quit();
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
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
  if (quitting_) {
    event->accept();
    return;
  }
  // The logic decides: it writes what it keeps and ends the program, or
  // keeps the window open after an error.
  event->ignore();
  form_.Exit1Click();
}

}  // namespace drelm::gui

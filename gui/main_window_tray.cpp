// The main window's tray icon with its lock, and its view of the clipboard.
// Where the desktop has a notification area the window hides behind an
// icon there; elsewhere it is minimized. While the program is locked the
// tray menu does not open and the window shows nothing of its contents, and
// a window the desktop restores asks for the password first.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>

#include "gui/gradient_caption.h"
#include "gui/main_window.h"
#include "gui/menu_items.h"

namespace drelm::gui {

namespace main_names = client::main_names;

void TMainWindow::BuildTray() {
  trayMenu_ = new QMenu(this);
  trayMenu_->setObjectName(main_names::kTrayMenu);
  AddMenuItems(form_, trayMenu_, main_names::kTrayMenu);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    // No notification area: the caption bar's button offers the tray's
    // menu, so that "Set Password" can still lock the (minimized) window.
    caption_->OnCustomClick = [this] {
      if (form_.TrayMenuAllowed()) trayMenu_->popup(QCursor::pos());
    };
    return;
  }
  caption_->OnCustomClick = [this] { form_.GradientCaption1CustomClick(); };
  tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveNetIcon), this);
  tray_->setObjectName(main_names::kTrayIcon);
  tray_->setToolTip("DrelmFTP");
  tray_->setContextMenu(trayMenu_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) form_.TrayIcon1DblClick();
  });
}

void TMainWindow::WatchClipboard() {
  // The desktop tells of every change; nothing is polled.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { form_.ClipboardChanged(); });
}

std::optional<std::string> TMainWindow::ClipboardText(std::size_t maxChars) const {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard->mimeData();
  if (data == nullptr || !data->hasText()) return std::nullopt;
  const QString text = clipboard->text().left(static_cast<qsizetype>(maxChars));
  return text.toStdString();
}

void TMainWindow::ClearClipboard() { QGuiApplication::clipboard()->clear(); }

bool TMainWindow::ClipboardNeedsFocus() const {
  return QGuiApplication::platformName().startsWith("wayland");
}

void TMainWindow::ShowContents(bool shown) {
  centralWidget()->setVisible(shown);
  menuBar()->setVisible(shown);
  statusBar()->setVisible(shown);
  for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) bar->setVisible(shown);
}

void TMainWindow::HideToTray() {
  const bool locked = form_.Locked();
  if (locked) ShowContents(false);
  if (tray_ != nullptr) {
    // Locked, the menu would offer "Open": only the password brings it back.
    tray_->setContextMenu(locked ? nullptr : trayMenu_);
    tray_->show();
    hide();
    return;
  }
  showMinimized();
}

void TMainWindow::BringToFront() {
  if (form_.Locked()) {
    // A warning that brought a locked window up shows only its box; the
    // logic sends the window back afterwards.
    return;
  }
  ShowContents(true);
  if (tray_ != nullptr) {
    tray_->setContextMenu(trayMenu_);
    tray_->hide();
  }
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TMainWindow::AskToUnlock() {
  // Only a window the user can see asks; one sent back meanwhile waits.
  if (askingToUnlock_ || !form_.Locked() || !isVisible() || isMinimized()) return;
  askingToUnlock_ = true;
  form_.TrayIcon1DblClick();
  askingToUnlock_ = false;
}

void TMainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (!form_.Locked() || askingToUnlock_) return;
  const bool restored = event->type() == QEvent::WindowStateChange;
  const bool activated = event->type() == QEvent::ActivationChange && isActiveWindow();
  // Asked once the desktop has finished its own change.
  if (restored || activated) QTimer::singleShot(0, this, [this] { AskToUnlock(); });
}

}  // namespace drelm::gui

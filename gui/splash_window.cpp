/*
 * Builds the start-up window and lets the logic drive it through TSplash: each Step advances the
 * bar by one, and only Close lets the window go, because closeEvent refuses every close that Close
 * did not start first.
 */
#include "gui/splash_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/gradient_caption.h"

namespace drelm::gui {

TSplashWindow::TSplashWindow(const QString& version)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("SplashForm");
  setFixedSize(237, 126);
  auto* layout = new QVBoxLayout(this);
  auto* band = new TGradientCaption(this);
  band->SetCaption("DrelmFTP");
  band->SetColors(settings::kDefaultCaptionColors);
  band->setMinimumHeight(48);
  layout->addWidget(band, 1);
  auto* label = new QLabel("Version: " + version, this);
  label->setObjectName("VersionLabel1");
  layout->addWidget(label);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, client::kSplashSteps);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  // Moves the window's centre onto the primary screen's centre; with no screen, it keeps its
  // default position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
}

void TSplashWindow::Step() {
  progress_->setValue(progress_->value() + 1);
  // repaint paints at once rather than queuing an update, so each step shows without waiting for
  // the event loop.
  repaint();
}

void TSplashWindow::Close() {
  closing_ = true;
  close();
}

void TSplashWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace drelm::gui

#pragma once
// The start-up window: borderless, on top, centred, with the version and a
// progress bar of seven steps. The user cannot close it. GUI thread only.
#include <QWidget>

#include "client/program.h"

class QProgressBar;

namespace drelm::gui {

class TSplashWindow : public QWidget, public client::TSplash {
 public:
  explicit TSplashWindow(const QString& version);
  void Step() override;
  void Close() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QProgressBar* progress_ = nullptr;
  bool closing_ = false;
};

}  // namespace drelm::gui

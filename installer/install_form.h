#pragma once
// The setup wizard's window: three pages (the text of SETUP.DAT, the
// destination, the extraction with two progress bars) over the install logic
// (setup/installation.h). The installation runs in a worker thread; a timer
// of the window reads its progress. Cancel before the third page closes the
// window; during the installation it stops the run, which takes away what it
// had unpacked, and then closes the window.
//
// Elements carry the names the tests and the language of the setup use:
// Notebook1, DestEdit, SpeedButton1, CheckBox1, Gauge1 (current file),
// Gauge2 (total), StatusLabel, Button1 (Cancel), BackButton, NextButton.
#include <QDialog>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "setup/installation.h"
#include "setup/setup_description.h"
#include "setup/setup_places.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QToolButton;

namespace drelm::installer {

class THeadingBar;
class TMyGauge;

class TInstallForm : public QDialog {
 public:
  TInstallForm(setup::TSetupPlaces places, std::filesystem::path source_dir, QWidget* parent = nullptr);
  ~TInstallForm() override;

  // False when SETUP.INI or SETUP.DAT could not be read (or names no
  // application): the program then shows kSetupUnreadable and ends.
  bool SetupReadable() const { return description_.has_value() && text_read_; }
  static constexpr const char* kSetupUnreadable = "Could not read setup information !";

  // How a failure is shown; a message box by default (tests record it).
  void SetFailureReport(std::function<void(const QString& text, const QString& caption)> report) {
    report_failure_ = std::move(report);
  }
  // Passed to the installation (tests act at its steps; called in the worker).
  void SetInstallObserver(setup::TInstallObserver observer) { observer_ = std::move(observer); }
  // The outcome, once the installation has ended.
  const std::optional<setup::TInstallResult>& Result() const { return result_; }
  bool Installing() const { return worker_.joinable(); }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeTextPage();
  QWidget* MakeDestinationPage();
  QWidget* MakeProgressPage();
  void PageChanged(int page);
  void NextClicked();
  void BackClicked();
  void CancelClicked();
  void DestinationChanged();
  void BrowseClicked();
  void StartInstallation();
  void ShowProgress();
  void InstallationEnded();

  const setup::TSetupPlaces places_;
  const std::filesystem::path source_dir_;
  std::optional<setup::TSetupDescription> description_;
  bool text_read_ = false;

  THeadingBar* caption_bar_ = nullptr;
  QStackedWidget* notebook_ = nullptr;
  QTextEdit* text_ = nullptr;
  QLineEdit* destination_ = nullptr;
  QToolButton* browse_ = nullptr;
  QCheckBox* shortcut_ = nullptr;
  TMyGauge* file_gauge_ = nullptr;
  TMyGauge* total_gauge_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QTimer* progress_timer_ = nullptr;

  bool finished_tag_ = false;  // "Next >>" became "Finished"
  bool close_when_ended_ = false;
  std::function<void(const QString&, const QString&)> report_failure_;
  setup::TInstallObserver observer_;
  std::unique_ptr<setup::TInstallation> installation_;
  std::thread worker_;
  std::atomic<bool> worker_done_{false};
  std::optional<setup::TInstallResult> result_;
  setup::TInstallResult worker_result_;
};

}  // namespace drelm::installer

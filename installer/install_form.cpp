/*
 * Runs the setup wizard as three stacked pages: the setup text, the destination folder with the
 * shortcut choice, and the progress page. Arriving on the last page starts a setup::TInstallation
 * on a worker thread. A 50 ms timer on the GUI thread then polls its progress into the gauges.
 * Once the worker flags that it has ended, the timer handler joins it and shows the outcome. While
 * the installation runs, Cancel, Escape and the close button ask it to stop instead of closing the
 * dialog.
 */
#include "installer/install_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <iostream>

#include "installer/gauge.h"
#include "installer/heading_bar.h"

namespace drelm::installer {

namespace {

constexpr int kProgressMillis = 50;

QString FromBytes(const std::string& bytes) {
  // Bytes that are not valid UTF-8 decode with a replacement character and are shown as Latin-1
  // instead. A real replacement character in UTF-8 text takes the same path.
  const QString text = QString::fromUtf8(bytes);
  // Names that are not UTF-8 are shown as Latin-1.
  return text.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : text;
}

}  // namespace

TInstallForm::TInstallForm(setup::TSetupPlaces places, std::filesystem::path source_dir, QWidget* parent)
    : QDialog(parent), places_(std::move(places)), source_dir_(std::move(source_dir)) {
  setObjectName("InstallForm");
  setWindowTitle(" Installation");
  // Failures are reported through this function member, which opens a critical message box on the
  // dialog.
  report_failure_ = [this](const QString& text, const QString& caption) {
    QMessageBox::critical(this, caption, text);
  };

  const std::optional<std::string> text = setup::ReadSetupText(source_dir_);
  text_read_ = text.has_value();
  // The description is read only when the setup text was read. Without it the caption stays empty,
  // no destination is proposed and the installation never starts.
  if (text_read_) description_ = setup::ReadSetupDescription(source_dir_);

  caption_bar_ =
      new THeadingBar(description_ ? FromBytes(setup::CaptionOf(*description_)) : QString(), 14, this);
  caption_bar_->setObjectName("GradientCaption1");
  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName("Notebook1");
  notebook_->addWidget(MakeTextPage());
  notebook_->addWidget(MakeDestinationPage());
  notebook_->addWidget(MakeProgressPage());

  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Button1");
  back_ = new QPushButton("<< Previous", this);
  back_->setObjectName("BackButton");
  next_ = new QPushButton("Next >>", this);
  next_->setObjectName("NextButton");
  next_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  buttons->addWidget(back_);
  buttons->addWidget(next_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 10);
  layout->addWidget(caption_bar_);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 0, 10, 0);
  body->addWidget(notebook_, 1);
  body->addLayout(buttons);
  layout->addLayout(body, 1);

  if (text_read_) {
    // Qt's heuristic decides whether the setup text is shown as HTML or as plain text.
    if (Qt::mightBeRichText(FromBytes(*text))) {
      text_->setHtml(FromBytes(*text));
    } else {
      text_->setPlainText(FromBytes(*text));
    }
  }
  if (description_) destination_->setText(FromBytes(setup::ProposedDestination(places_, *description_)));
  // Fewer than 16 bits per pixel: the bars in a single colour.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && screen->depth() < 16) {
    caption_bar_->SetSteps(1);
    // findChildren also finds the page headings, since they are descendants of the dialog.
    for (THeadingBar* bar : findChildren<THeadingBar*>()) bar->SetSteps(1);
  }

  progress_timer_ = new QTimer(this);
  progress_timer_->setInterval(kProgressMillis);
  connect(progress_timer_, &QTimer::timeout, this, [this] { ShowProgress(); });
  // These connections are made after the pages were added, so the first change to page 0 was not
  // seen. The PageChanged(0) call below sets up the buttons for it.
  connect(notebook_, &QStackedWidget::currentChanged, this, [this](int page) { PageChanged(page); });
  connect(next_, &QPushButton::clicked, this, [this] { NextClicked(); });
  connect(back_, &QPushButton::clicked, this, [this] { BackClicked(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelClicked(); });
  connect(destination_, &QLineEdit::textChanged, this, [this] { DestinationChanged(); });
  connect(browse_, &QToolButton::clicked, this, [this] { BrowseClicked(); });

  setFixedSize(520, 400);
  PageChanged(0);
  next_->setFocus();
}

TInstallForm::~TInstallForm() {
  // Stops a running installation and waits for its thread, so the worker ends before the members
  // it uses are destroyed.
  if (installation_) installation_->Cancel();
  if (worker_.joinable()) worker_.join();
}

QWidget* TInstallForm::MakeTextPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  text_ = new QTextEdit(page);
  text_->setObjectName("RichEdit1");
  text_->setReadOnly(true);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(text_);
  return page;
}

QWidget* TInstallForm::MakeDestinationPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new THeadingBar("Destination", 11, page));
  layout->addSpacing(12);
  layout->addWidget(new QLabel("Install into this folder:", page));
  auto* row = new QHBoxLayout;
  destination_ = new QLineEdit(page);
  destination_->setObjectName("DestEdit");
  browse_ = new QToolButton(page);
  browse_->setObjectName("SpeedButton1");
  browse_->setText("...");
  row->addWidget(destination_, 1);
  row->addWidget(browse_);
  layout->addLayout(row);
  layout->addSpacing(12);
  shortcut_ = new QCheckBox("Create Icon in Start Menu", page);
  shortcut_->setObjectName("CheckBox1");
  shortcut_->setChecked(true);
  layout->addWidget(shortcut_);
  layout->addStretch(1);
  return page;
}

QWidget* TInstallForm::MakeProgressPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new THeadingBar("Extracting  Files", 11, page));
  layout->addSpacing(12);
  layout->addWidget(new QLabel("Current File:", page));
  file_gauge_ = new TMyGauge(page);
  file_gauge_->setObjectName("Gauge1");
  layout->addWidget(file_gauge_);
  layout->addSpacing(8);
  layout->addWidget(new QLabel("Total Progress:", page));
  total_gauge_ = new TMyGauge(page);
  total_gauge_->setObjectName("Gauge2");
  layout->addWidget(total_gauge_);
  layout->addSpacing(12);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Status:", page));
  status_ = new QLabel("n/a", page);
  status_->setObjectName("StatusLabel");
  QFont bold = status_->font();
  bold.setBold(true);
  status_->setFont(bold);
  row->addWidget(status_, 1);
  layout->addLayout(row);
  layout->addStretch(1);
  return page;
}

void TInstallForm::PageChanged(int page) {
  // Back is off on the first page and Next is off on the last. The destination page checks its
  // folder again, and arriving on the last page starts the installation.
  const int last = notebook_->count() - 1;
  back_->setEnabled(page > 0);
  next_->setEnabled(page < last);
  if (page == 1) DestinationChanged();
  if (page == last) StartInstallation();
}

void TInstallForm::NextClicked() {
  // After a completed installation the button reads Finished and closes the dialog as accepted.
  if (finished_tag_) {
    accept();
    return;
  }
  if (notebook_->currentIndex() < notebook_->count() - 1)
    notebook_->setCurrentIndex(notebook_->currentIndex() + 1);
}

void TInstallForm::BackClicked() {
  // The user cannot go back a page while the installation runs.
  if (notebook_->currentIndex() > 0 && !Installing())
    notebook_->setCurrentIndex(notebook_->currentIndex() - 1);
}

void TInstallForm::DestinationChanged() {
  // On the destination page, Next stays disabled while the folder field is empty; on the other
  // pages, this check does nothing.
  if (notebook_->currentIndex() == 1) next_->setEnabled(!destination_->text().isEmpty());
}

void TInstallForm::BrowseClicked() {
  QString start = destination_->text();
  // The folder dialog starts from the typed folder when it exists, otherwise from ProgramFilesDir.
  // Cancelling the dialog keeps the field as it was.
  if (!QFileInfo(start).isDir()) start = QString::fromStdString(places_.ProgramFilesDir.string());
  const QString chosen = QFileDialog::getExistingDirectory(this, "Install into this folder:", start);
  if (!chosen.isEmpty()) destination_->setText(chosen);
}

void TInstallForm::CancelClicked() {
  // During an installation, Cancel only requests the stop and disables itself. The outcome is
  // handled when the worker ends.
  if (installation_ && Installing()) {
    installation_->Cancel();
    close_when_ended_ = true;
    cancel_->setEnabled(false);
    return;
  }
  QDialog::reject();
}

void TInstallForm::reject() {
  // Escape and the window's close button act as Cancel.
  if (finished_tag_) {
    accept();
    return;
  }
  CancelClicked();
}

void TInstallForm::closeEvent(QCloseEvent* event) {
  if (Installing()) {
    // A close during the installation becomes a cancel request, and the window stays open.
    CancelClicked();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TInstallForm::StartInstallation() {
  // Runs once: arriving on the last page again, or having no description, does nothing.
  if (installation_ || !description_) return;
  back_->setEnabled(false);
  installation_ = std::make_unique<setup::TInstallation>(places_, source_dir_, *description_);
  if (observer_) installation_->SetObserver(observer_);
  // The folder and the shortcut choice are copied before the thread starts, so the worker never
  // reads the widgets.
  const std::string destination = destination_->text().toStdString();
  const bool shortcut = shortcut_->isChecked();
  worker_done_ = false;
  worker_ = std::thread([this, destination, shortcut] {
    worker_result_ = installation_->Run(destination, shortcut);
    worker_done_ = true;
  });
  progress_timer_->start();
}

void TInstallForm::ShowProgress() {
  const setup::TInstallProgress progress = installation_->Progress();
  status_->setText(FromBytes(progress.Status));
  file_gauge_->SetMax(progress.FileMax);
  file_gauge_->SetPosition(progress.FilePosition);
  total_gauge_->SetMax(progress.TotalMax);
  total_gauge_->SetPosition(progress.TotalPosition);
  // The end flag is checked after the gauges are updated, so the final figures show before the
  // outcome.
  if (worker_done_) InstallationEnded();
}

void TInstallForm::InstallationEnded() {
  // The timer is stopped before the join, so no later poll comes back into this method.
  progress_timer_->stop();
  worker_.join();
  result_ = worker_result_;
  // Entries of the archive that were not installed (names that lead out of
  // the folder, links that do): logged for whoever started the setup.
  for (const std::string& refusal : result_->Refusals) std::cerr << "installer: refused " << refusal << '\n';
  // Completed keeps the dialog open with Finished as the only way on. Failed reports the message
  // and closes the dialog as rejected; Cancelled closes it as rejected without a message.
  switch (result_->Outcome) {
    case setup::TInstallOutcome::Completed:
      status_->setText("Installation completed!");
      next_->setText("Finished");
      finished_tag_ = true;
      next_->setEnabled(true);
      next_->setFocus();
      back_->setEnabled(false);
      cancel_->setEnabled(false);
      return;
    case setup::TInstallOutcome::Failed:
      report_failure_(FromBytes(result_->Message), FromBytes(result_->Caption));
      break;
    case setup::TInstallOutcome::Cancelled:
      break;
  }
  QDialog::reject();
}

}  // namespace drelm::installer

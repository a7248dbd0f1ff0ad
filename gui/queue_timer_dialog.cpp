/*
 * Runs the queue timer dialog modally: a read-only clock refreshed every second, date and time
 * pickers starting at the request's moment, and Set and Stop buttons. The answer comes back as a
 * TTimerDialogChoice whose Result records which button was pressed and whose Moment is read back
 * from the pickers, whichever way the dialog ended.
 */
#include "gui/queue_timer_dialog.h"

#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <cmath>

#include "gui/form_binder.h"

namespace drelm::gui {

namespace {

QDateTime ToQDateTime(engine::TDateTime moment) {
  const engine::TCivilDate date = engine::DecodeDate(moment);
  const engine::TTimeOfDay time = engine::DecodeTime(moment);
  return QDateTime(QDate(date.Year, date.Month, date.Day), QTime(time.Hour, time.Minute, time.Second));
}

// The engine's encoded day plus its encoded time of day give the moment.
engine::TDateTime FromQt(const QDate& date, const QTime& time) {
  return engine::EncodeDate(date.year(), date.month(), date.day()) +
         engine::EncodeTime(time.hour(), time.minute(), time.second());
}

}  // namespace

client::TTimerDialogChoice RunQueueTimerDialog(QWidget* parent, const client::TTimerDialogRequest& request) {
  QDialog dialog(parent);
  dialog.setObjectName("TimerForm");
  dialog.setWindowTitle(ToQString(request.Caption));
  auto* form = new QFormLayout(&dialog);
  auto* current = new QLineEdit(&dialog);
  current->setObjectName("CurrentTime");
  current->setReadOnly(true);
  // A request without its own Now callable falls back to the engine's clock.
  const auto now = request.Now ? request.Now : [] { return engine::Now(); };
  const auto showNow = [current, now] { current->setText(ToQString(client::FormatTimerMoment(now()))); };
  showNow();
  // Declared after the dialog, the clock is destroyed before its parent when the function returns.
  QTimer clock(&dialog);
  clock.setObjectName("ClockTimer");
  QObject::connect(&clock, &QTimer::timeout, &dialog, showNow);
  clock.start(1000);
  form->addRow(ToQString(request.Texts.CurrentTime), current);
  const QDateTime start = ToQDateTime(request.Moment);
  auto* date = new QDateEdit(start.date(), &dialog);
  date->setCalendarPopup(true);
  auto* time = new QTimeEdit(start.time(), &dialog);
  time->setDisplayFormat("HH:mm");
  auto* pickers = new QHBoxLayout();
  pickers->addWidget(date);
  pickers->addWidget(time);
  form->addRow(ToQString(request.Texts.StartAt), pickers);
  auto* buttons = new QHBoxLayout();
  auto* set = new QPushButton(ToQString(request.Texts.SetTimer), &dialog);
  set->setDefault(true);
  auto* stop = new QPushButton(ToQString(request.Texts.StopTimer), &dialog);
  stop->setEnabled(request.StopEnabled);
  buttons->addStretch(1);
  buttons->addWidget(set);
  buttons->addWidget(stop);
  form->addRow(buttons);
  // Result keeps its default unless a button is pressed, so closing with Escape or the title bar
  // leaves it untouched.
  client::TTimerDialogChoice choice;
  QObject::connect(set, &QPushButton::clicked, &dialog, [&] {
    choice.Result = client::TTimerDialogResult::SetTimer;
    dialog.accept();
  });
  QObject::connect(stop, &QPushButton::clicked, &dialog, [&] {
    choice.Result = client::TTimerDialogResult::StopTimer;
    // Stop rejects the dialog just as Escape does, so only choice.Result tells them apart.
    dialog.reject();
  });
  dialog.exec();
  // Read whatever the result, so even after Stop or a cancel Moment holds what the pickers show.
  choice.Moment = FromQt(date->date(), time->time());
  return choice;
}

}  // namespace drelm::gui

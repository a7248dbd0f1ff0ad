#pragma once
// The queue timer's dialog: the current time (refreshed every second),
// a date and a time picker, "Set Timer" and "Stop Timer". Main thread only.
#include <QWidget>

#include "client/queue_timer.h"

namespace drelm::gui {

client::TTimerDialogChoice RunQueueTimerDialog(QWidget* parent, const client::TTimerDialogRequest& request);

}  // namespace drelm::gui

#pragma once
// The queue timer: queue processing stays off until a chosen date and time.
// The moment is chosen in a dialog the front end shows; "now" comes from an
// injected clock, so tests set the moment against a clock of their own.
// Nothing of it is stored across runs. Main thread only.
#include <functional>
#include <string>

#include "engine/date_time.h"

namespace drelm::client {

enum class TTimerDialogResult { Closed, SetTimer, StopTimer };

// The dialog's own texts; a language file may replace them.
struct TTimerTexts {
  std::string CurrentTime = "Current Time:";
  std::string StartAt = "Start queue processing at:";
  std::string SetTimer = "Set Timer";
  std::string StopTimer = "Stop Timer";
};

// What the timer dialog starts with, and what the user chose.
struct TTimerDialogRequest {
  std::string Caption;
  engine::TDateTime Moment = 0;  // shown in the date and time pickers
  bool StopEnabled = false;
  TTimerTexts Texts;
  // The "Current Time:" field's clock, read at once and then every second.
  std::function<engine::TDateTime()> Now;
};
struct TTimerDialogChoice {
  TTimerDialogResult Result = TTimerDialogResult::Closed;
  engine::TDateTime Moment = 0;  // the picked date plus the picked time of day
};
using TTimerDialog = std::function<TTimerDialogChoice(const TTimerDialogRequest&)>;

// "dd/mm/yy hh:nn", the moment as the timer's log lines and dialog show it.
std::string FormatTimerMoment(engine::TDateTime moment);

class TQueueTimer {
 public:
  bool Armed() const { return armed_; }
  engine::TDateTime Moment() const { return moment_; }
  void Arm(engine::TDateTime moment) {
    armed_ = true;
    moment_ = moment;
  }
  void Disarm() { armed_ = false; }
  // True once, when the armed moment has passed at `now`: the timer is
  // disarmed then.
  bool Due(engine::TDateTime now) {
    if (!armed_ || !(now > moment_)) return false;
    armed_ = false;
    return true;
  }

 private:
  bool armed_ = false;
  engine::TDateTime moment_ = 0;
};

}  // namespace drelm::client

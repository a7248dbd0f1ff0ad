/*
 * Formats a timer moment as the text its log lines and dialog show.
 */
#include "client/queue_timer.h"

#include "platform/text_format.h"

namespace drelm::client {

std::string FormatTimerMoment(engine::TDateTime moment) {
  const engine::TCivilDate date = engine::DecodeDate(moment);
  const engine::TTimeOfDay time = engine::DecodeTime(moment);
  // Each field is padded to two digits (a day of 5 shows as 05), and the year keeps only its last
  // two digits.
  return platform::FormatText("%.2d/%.2d/%.2d %.2d:%.2d",
                              {date.Day, date.Month, date.Year % 100, time.Hour, time.Minute});
}

}  // namespace drelm::client

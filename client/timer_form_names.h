#pragma once
// The component names of the queue timer dialog, as its language section
// "TimerForm" keys them. Plain constants; any thread.
namespace drelm::client::timer_form_names {

inline constexpr const char* kForm = "TimerForm";
inline constexpr const char* kCurrentTimeLabel = "Label1";
inline constexpr const char* kCurrentTimeEdit = "Edit1";  // read-only, refreshed every second
inline constexpr const char* kStartAtLabel = "Label2";
inline constexpr const char* kDatePicker = "DateTimePicker1";
inline constexpr const char* kTimePicker = "DateTimePicker2";
inline constexpr const char* kSetButton = "Button1";
inline constexpr const char* kStopButton = "Button2";

}  // namespace drelm::client::timer_form_names

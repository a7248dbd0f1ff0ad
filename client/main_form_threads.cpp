// The Threads tab: the thread panel and its refresh, the speed line, the
// thread menu acting on the worker under the mouse, the button that lends
// the main connection to the queue, and the queue timer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "client/main_form.h"
#include "client/thread_menu_names.h"
#include "client/timer_form.h"
#include "engine/server_info.h"
#include "platform/clock.h"
#include "platform/text_format.h"

namespace drelm::client {

using forms::TElementKind;
using language::TMessageId;
namespace thread_items = thread_menu_names;

namespace {

// The display timer ticks this often; a refresh from it waits for
// kIdleRefreshMs since the last one, or kTransferRefreshMs while a worker
// transfers, so that bars and speeds move several times a second.
constexpr std::int64_t kDisplayTimerMs = 250;
// Example: while any worker is transferring, every 250 ms tick may refresh; when all are idle,
// only every fourth tick does.
constexpr std::int64_t kIdleRefreshMs = 1000;
constexpr std::int64_t kTransferRefreshMs = 250;

// One preset speed limit. Its bytes-per-second value is set on the worker, and it also serves as
// the menu item's tag and as the suffix of the item's name.
struct TLimitItem {
  std::int32_t BytesPerSecond;
  const char* Caption;
};
// Seven presets in total. BuildThreadMenu adds a separator after the 4096 entry, splitting them
// into two groups.
constexpr TLimitItem kLimitItems[] = {
    {512, "512 bps"},   {1024, "1024 bps"}, {4096, "4096 bps"}, {8192, "8 kbps"},
    {16384, "16 kbps"}, {32768, "32 kbps"}, {65536, "64 kbps"},
};

// Example: menu "M" and 8192 give "M_8192". The same function names the items in BuildThreadMenu
// and in WireThreadPanel, so the click handlers reach the items that were built.
std::string LimitItemName(const char* menu, std::int32_t bytesPerSecond) {
  return std::string(menu) + "_" + std::to_string(bytesPerSecond);
}

bool Transferring(const engine::TDrelm& worker) {
  // A relaxed load is used here; in this file the result only chooses the refresh interval.
  const std::uint8_t state = worker.Progress().State.load(std::memory_order_relaxed);
  return state == engine::wsDownloading || state == engine::wsDownloadingHTTP || state == engine::wsUploading;
}

// The whole text as a decimal integer (blanks around it allowed); nothing
// when it is not one or does not fit.
std::optional<std::int32_t> ParseInteger(const std::string& text) {
  // Only spaces are trimmed, not tabs. An empty or all-space text gives nothing.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // One leading '+' is skipped because from_chars does not take it. A '-' stays, so negative
  // values parse.
  if (*begin == '+') ++begin;
  std::int32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Example: " +42 " gives 42. "4k" gives nothing, because parsing stops before "k". "99999999999"
  // gives nothing, because it is out of range.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

void TMainForm::BuildThreadMenu() {
  const auto item = [this](const std::string& name, const char* owner, const char* caption, int tag = 0) {
    Add(name, TElementKind::MenuItem, owner, caption).Tag = tag;
  };
  // Separators are numbered ThreadMenuLine1, ThreadMenuLine2 and so on across the whole menu,
  // which keeps each name unique in both limit submenus.
  int separator = 0;
  const auto line = [&](const char* owner) {
    item("ThreadMenuLine" + std::to_string(++separator), owner, "-");
  };
  // Each limit submenu gets "Custom...", a separator, and then the presets, with each preset's
  // value as its tag.
  const auto limits = [&](const char* menu, const char* custom) {
    item(custom, menu, "Custom...");
    line(menu);
    for (const TLimitItem& limit : kLimitItems) {
      item(LimitItemName(menu, limit.BytesPerSecond), menu, limit.Caption, limit.BytesPerSecond);
      if (limit.BytesPerSecond == 4096) line(menu);
    }
  };
  const char* menu = main_names::kThreadMenu;
  item(thread_items::kCancelThread, menu, "Cancel thread");
  line(menu);
  item(thread_items::kSpeedLimitMenu, menu, "Speed limit");
  limits(thread_items::kSpeedLimitMenu, thread_items::kCustomLimit);
  item(thread_items::kDisableSpeedLimit, menu, "Disable speed limit");
  line(menu);
  item(thread_items::kSpeedLimitAllMenu, menu, "Speed limit (all)");
  limits(thread_items::kSpeedLimitAllMenu, thread_items::kCustomLimitAll);
  item(thread_items::kDisableSpeedLimitAll, menu, "Disable speed limit (all)");
  line(menu);
  item(thread_items::kDropMainThread, menu, "Drop main thread");
  line(menu);
  item(thread_items::kReuseThread, menu, "Reuse thread");
  item(thread_items::kReuseWhenFinished, menu, "Reuse when finished");
  line(menu);
  item(thread_items::kDisableIdleTimeout, menu, "Disable idle timeout");

  // The Threads page gets its own toolbar, and the lend button is its only button here.
  Add(thread_items::kThreadsToolBar, TElementKind::ToolBar, main_names::kThreadsPage);
  forms::TElement& lend = Add(thread_items::kLendMainThreadButton, TElementKind::ToolButton,
                              thread_items::kThreadsToolBar, "Lend main thread");
  lend.Hint = "Use main thread for transfers but return when finished";
  lend.Icon = forms::TElementIcon::Upload;
}

void TMainForm::WireThreadPanel() {
  // The menu is built before the OnClick calls below, which name its items.
  BuildThreadMenu();
  DrelmDisplay1.SetDataSource(&threadPanelSource_);
  DrelmControl1.OnChange = [this](void* sender) {
    // A state change is a hand-over: the worker waits, its job may be read.
    if (sender != nullptr) threadPanelSource_.Remember(*static_cast<engine::TDrelm*>(sender));
    // A change event refreshes at once; passing false skips the interval check that timer ticks
    // use.
    DrelmRefreshDisplay(false);
    // The main connection may have finished its job (or ended): a command
    // list waiting for it goes now.
    if (sender != nullptr && !waitingCommandList_.empty() &&
        (sender == DrelmControl1.MainThread() || DrelmControl1.MainThread() == nullptr))
      OfferWaitingCommandList();
  };
  OnClick(main_names::kThreadMenu, [this] { ThreadPopupMenuPopup(); });
  OnClick(thread_items::kCancelThread, [this] { CancelThread1Click(); });
  OnClick(thread_items::kCustomLimit, [this] { Custom1Click(); });
  OnClick(thread_items::kDisableSpeedLimit, [this] { SpeedLimitClick(0); });
  OnClick(thread_items::kCustomLimitAll, [this] { Custom2Click(); });
  OnClick(thread_items::kDisableSpeedLimitAll, [this] { SpeedLimitAllClick(0); });
  for (const TLimitItem& limit : kLimitItems) {
    const std::int32_t value = limit.BytesPerSecond;
    // Each preset's value is captured by copy, so every item sets its own limit.
    OnClick(LimitItemName(thread_items::kSpeedLimitMenu, value), [this, value] { SpeedLimitClick(value); });
    OnClick(LimitItemName(thread_items::kSpeedLimitAllMenu, value),
            [this, value] { SpeedLimitAllClick(value); });
  }
  OnClick(thread_items::kDropMainThread, [this] { Dropmainthread1Click(); });
  OnClick(thread_items::kReuseThread, [this] { Reusethread1Click(); });
  OnClick(thread_items::kReuseWhenFinished, [this] { Reusewhenfinished1Click(); });
  OnClick(thread_items::kDisableIdleTimeout, [this] { DisableIdleTimeout1Click(); });
  OnClick(thread_items::kLendMainThreadButton, [this] { ToolButton13Click(); });
  OnClick(main_names::kTimerButton, [this] { TimerButtonClick(); });
}

// A clock hook from the host takes precedence over the platform clock when it is set;
// CurrentMoment follows the same rule.
std::int64_t TMainForm::Ticks() const { return host_.TickCount ? host_.TickCount() : platform::TickCount(); }

engine::TDateTime TMainForm::CurrentMoment() const { return host_.Now ? host_.Now() : engine::Now(); }

// Starts only when none is running, so repeated calls keep one timer.
void TMainForm::StartDisplayTimer() {
  if (host_.Loop && displayTimer_ == 0)
    displayTimer_ = host_.Loop->StartTimer(kDisplayTimerMs, true, [this] { DisplayTimerTimer(); });
}

void TMainForm::StopDisplayTimer() {
  if (host_.Loop && displayTimer_ != 0) host_.Loop->CancelTimer(displayTimer_);
  displayTimer_ = 0;
}

// ---- the display and the speed line -----------------------------------------------------

void TMainForm::DrelmRefreshDisplay(bool fromTimer) {
  thread_.Check("TMainForm::DrelmRefreshDisplay");
  if (destroying_) return;
  const std::int64_t now = Ticks();
  double total = 0;
  bool transferring = false;
  const int count = DrelmControl1.ThreadCount();
  // Speeds are summed before the interval check, because whether any worker is transferring
  // decides the interval. Non-finite and non-positive speeds are skipped.
  for (int i = 0; i < count; ++i) {
    const engine::TDrelm& worker = *DrelmControl1.Threads(i);
    const float speed = worker.Progress().Speed.load(std::memory_order_relaxed);
    if (std::isfinite(speed) && speed > 0) total += speed;
    transferring = transferring || Transferring(worker);
  }
  const std::int64_t interval = transferring ? kTransferRefreshMs : kIdleRefreshMs;
  // Every refresh, including those from change events, updates the last-refresh tick. So a change
  // event also pushes back the next timer refresh.
  if (fromTimer && now - lastDisplayRefresh_ < interval) return;
  lastDisplayRefresh_ = now;
  // Converts bytes to KiB. Example: workers at 2048 and 1024 bytes per second show 3.
  total /= 1024.0;
  SetCaption(main_names::kSpeedLabel,
             platform::FormatText(Message(TMessageId::ThreadsRunning), {count, total}));
  // The tray hint is set only while the tray icon is visible. It shows the queue length, the
  // worker count and the total speed.
  if (Element(main_names::kTrayIcon).Visible)
    SetHint(main_names::kTrayIcon,
            platform::FormatText(Message(TMessageId::TrayTitle), {queue_.Count(), count, total}));
  threadPanelSource_.ForgetEnded();
  if (threadDisplayView_) threadDisplayView_->RefreshThreadDisplay();
}

void TMainForm::DisplayTimerTimer() {
  thread_.Check("TMainForm::DisplayTimerTimer");
  // The queue timer is checked on every 250 ms tick, before and regardless of the display's
  // throttle. When it is due, queue processing is switched on.
  if (queueTimer_.Due(CurrentMoment())) {
    AddLogLine(Message(TMessageId::TimerStartsQueue));
    SetQueueProcessing(true);
  }
  DrelmRefreshDisplay(true);
}

void TMainForm::PageControl1Changing(std::string_view leavingPage) {
  // Leaving the Threads page disables the thread display; leaving any other page enables it.
  DrelmDisplay1.SetEnabled(leavingPage != main_names::kThreadsPage);
}

// ---- the thread menu ---------------------------------------------------------------------

bool TMainForm::DrelmDisplay1MouseUp(int x, int y) {
  thread_.Check("TMainForm::DrelmDisplay1MouseUp");
  engine::TDrelm* worker = DrelmDisplay1.WorkerAt(x, y);
  // The worker under the point becomes the menu's target only if the controller still lists it as
  // one of its threads.
  if (worker == nullptr || !DrelmControl1.IsThread(worker)) return false;
  threadMenuWorker_ = worker;
  return true;
}

engine::TDrelm* TMainForm::MenuWorkerIfAlive() const {
  // The stored pointer is checked against the controller's threads on each use, since the worker
  // may end after the menu opens. A null is returned in that case.
  return DrelmControl1.IsThread(threadMenuWorker_) ? threadMenuWorker_ : nullptr;
}

void TMainForm::ThreadPopupMenuPopup() {
  thread_.Check("TMainForm::ThreadPopupMenuPopup");
  const engine::TDrelm* worker = MenuWorkerIfAlive();
  const bool isMain = worker != nullptr && worker == DrelmControl1.MainThread();
  const bool idle =
      worker != nullptr && worker->Progress().State.load(std::memory_order_relaxed) == engine::wsIdle;
  // Reuse needs an idle worker that is not the main thread. Reuse-when-finished needs any worker
  // that is not the main thread. Disable needs a non-zero limit. Drop needs the main thread.
  SetEnabled(thread_items::kReuseThread, worker != nullptr && !isMain && idle);
  SetEnabled(thread_items::kReuseWhenFinished, worker != nullptr && !isMain);
  SetEnabled(thread_items::kDisableSpeedLimit,
             worker != nullptr && worker->Controls().SpeedLimit.load() != 0);
  SetEnabled(thread_items::kDropMainThread, isMain);
}

void TMainForm::CancelThread1Click() {
  thread_.Check("TMainForm::CancelThread1Click");
  engine::TDrelm* worker = MenuWorkerIfAlive();
  if (worker == nullptr) return;
  const std::string address = worker->ServerInfo != nullptr ? worker->ServerInfo->Address : std::string();
  AddLogLine(platform::FormatText(Message(TMessageId::AbortSignaled), {address}));
  worker->Controls().Cancelled = true;  // its failure is not retried
  DrelmControl1.CancelThread(worker);
}

void TMainForm::SpeedLimitClick(std::int32_t bytesPerSecond) {
  thread_.Check("TMainForm::SpeedLimitClick");
  // A negative value is clamped to 0, the same value the Disable items pass.
  if (engine::TDrelm* worker = MenuWorkerIfAlive()) worker->SetSpeedLimit(std::max(bytesPerSecond, 0));
}

void TMainForm::SpeedLimitAllClick(std::int32_t bytesPerSecond) {
  thread_.Check("TMainForm::SpeedLimitAllClick");
  // The thread count is read again on every pass of the loop.
  for (int i = 0; i < DrelmControl1.ThreadCount(); ++i)
    DrelmControl1.Threads(i)->SetSpeedLimit(std::max(bytesPerSecond, 0));
}

std::optional<std::int32_t> TMainForm::AskSpeedLimit(TMessageId caption, TMessageId invalid) {
  if (view_ == nullptr) return std::nullopt;
  std::string text;
  // Nothing is returned when there is no view or the prompt is cancelled. Only text that is not an
  // integer brings up the error box.
  if (!view_->InputQuery(Message(caption), Message(TMessageId::SpeedLimitPrompt), text)) return std::nullopt;
  const std::optional<std::int32_t> value = ParseInteger(text);
  if (!value) ShowMessageBox(Message(invalid), language::mkError, forms::bsOK);
  return value;
}

void TMainForm::Custom1Click() {
  thread_.Check("TMainForm::Custom1Click");
  // This check avoids prompting for a worker that has already gone; SpeedLimitClick checks again
  // after the prompt.
  if (MenuWorkerIfAlive() == nullptr) return;
  const std::optional<std::int32_t> limit =
      AskSpeedLimit(TMessageId::ThreadSpeedLimitCaption, TMessageId::ThreadSpeedLimitInvalid);
  // The prompt runs the event loop: the worker may have ended meanwhile.
  if (limit) SpeedLimitClick(*limit);
}

void TMainForm::Custom2Click() {
  thread_.Check("TMainForm::Custom2Click");
  // There is no worker check here, because the limit goes to every thread.
  const std::optional<std::int32_t> limit =
      AskSpeedLimit(TMessageId::SpeedLimitCaption, TMessageId::SpeedLimitInvalid);
  if (limit) SpeedLimitAllClick(*limit);
}

void TMainForm::Dropmainthread1Click() {
  thread_.Check("TMainForm::Dropmainthread1Click");
  if (MenuWorkerIfAlive() == nullptr) return;
  DrelmControl1.DropMainThread();
  // Shows the disconnected state directly after dropping the main thread.
  ShowDisconnectedState();
}

void TMainForm::Reusethread1Click() {
  thread_.Check("TMainForm::Reusethread1Click");
  engine::TDrelm* worker = MenuWorkerIfAlive();
  if (worker == nullptr) return;
  // The cached listings came from the previous main connection, so the cache is emptied before the
  // connected state is shown and a new listing is requested.
  DrelmControl1.MakeMainThread(worker);
  DirCache.Clear();
  ShowConnectedState();
  RequestRemoteListing();
}

void TMainForm::Reusewhenfinished1Click() {
  thread_.Check("TMainForm::Reusewhenfinished1Click");
  if (engine::TDrelm* worker = MenuWorkerIfAlive()) worker->Controls().ReuseWhenDone = true;
}

void TMainForm::DisableIdleTimeout1Click() {
  thread_.Check("TMainForm::DisableIdleTimeout1Click");
  if (engine::TDrelm* worker = MenuWorkerIfAlive()) worker->Controls().IdleTimeout = 0;
}

void TMainForm::ToolButton13Click() {
  thread_.Check("TMainForm::ToolButton13Click");
  engine::TDrelm* main = DrelmControl1.MainThread();
  if (main == nullptr) return;
  // The flag is set before the release, so the worker carries it into the queue.
  main->Controls().ReuseWhenDone = true;
  DrelmControl1.ReleaseMainThread();  // OnDisconnect shows the disconnected state
}

// ---- the queue timer ---------------------------------------------------------------------

TTimerTexts TMainForm::TimerTexts() {
  TTimerForm form;
  // A language file made before the dialog had texts of its own leaves it in English.
  try {
    // A fresh dialog is translated from its own section. A missing section is ignored and any
    // other error is shown; in both cases the dialog's texts are returned.
    if (Resloader1.FileExists()) Resloader1.TranslateForm(form, form.Name());
  } catch (const std::exception& error) {
    if (std::string(error.what()) != language::kSectionNotFoundText) ShowError(error.what());
  }
  return form.Texts();
}

void TMainForm::TimerButtonClick() {
  thread_.Check("TMainForm::TimerButtonClick");
  TTimerDialogRequest request;
  request.Caption = Message(queueTimer_.Armed() ? TMessageId::TimerEnabled : TMessageId::TimerDisabled);
  // The dialog opens at the armed moment, or at the current moment when no timer is armed.
  request.Moment = queueTimer_.Armed() ? queueTimer_.Moment() : CurrentMoment();
  request.StopEnabled = queueTimer_.Armed();
  request.Texts = TimerTexts();
  request.Now = [this] { return CurrentMoment(); };
  // Without a dialog hook, a default-constructed choice is used.
  const TTimerDialogChoice choice = host_.TimerDialog ? host_.TimerDialog(request) : TTimerDialogChoice{};
  if (choice.Result == TTimerDialogResult::SetTimer) {
    queueTimer_.Arm(choice.Moment);
    AddLogLine(Message(TMessageId::SettingQueueTimer) + FormatTimerMoment(choice.Moment));
  } else if (choice.Result == TTimerDialogResult::StopTimer && queueTimer_.Armed()) {
    queueTimer_.Disarm();
    AddLogLine(Message(TMessageId::QueueTimerStopped));
  }
  // After any choice, queue processing runs only while the timer is disarmed. Arming it pauses the
  // queue until DisplayTimerTimer finds the moment due.
  SetQueueProcessing(!queueTimer_.Armed());
}

}  // namespace drelm::client

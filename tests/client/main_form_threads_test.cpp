// The Threads tab against the scripted server: the panel of the main
// connection, the thread menu on the worker under the point, the speed
// line and the queue timer.
#include <gtest/gtest.h>

#include <string>

#include "client/thread_menu_names.h"
#include "engine/date_time.h"
#include "tests/client/browsing_harness.h"

namespace drelm::client::test {
namespace {

namespace thread_items = thread_menu_names;

// Every line 13 pixels high, never wrapped.
class TLineMeasure : public TTextMeasure {
 public:
  // The width is ignored, so nothing wraps. Each line is 13 pixels: "a\nb" counts one newline,
  // giving 2 lines and 26 pixels. Empty text gives 0, so an empty panel takes no height.
  int WrappedHeight(std::string_view text, int) const override {
    return text.empty() ? 0 : 13 * static_cast<int>(1 + std::count(text.begin(), text.end(), '\n'));
  }
};

// The front end's part: lays the display out as a widget would.
class TMeasuringDisplayView : public TThreadDisplayView {
 public:
  explicit TMeasuringDisplayView(TMainForm& form) : form_(form) {}
  // The form calls this when the thread display must be redrawn. It counts the call and keeps each
  // panel's text so tests can read what a worker's panel shows.
  void RefreshThreadDisplay() override {
    ++Refreshes;
    // Refresh runs before Layouts so the texts copied next describe the threads as they are now.
    form_.DrelmDisplay1.Refresh(measure_);
    Texts.clear();
    for (const TPanelLayout& layout : form_.DrelmDisplay1.Layouts(measure_)) Texts.push_back(layout.Text);
  }
  // Lets a test tell a redraw made by the display timer from one forced by DrelmRefreshDisplay.
  int Refreshes = 0;
  std::vector<std::string> Texts;

 private:
  TMainForm& form_;
  TLineMeasure measure_;
};

class TThreadPanelTest : public TBrowsingTest {
 protected:
  // The tests move these clocks by hand. now is the wall clock the form and the timer dialog see,
  // and ticks is the counter the display timer measures its interval with.
  engine::TDateTime now = engine::EncodeDate(2026, 12, 13) + engine::EncodeTime(16, 0);
  std::int64_t ticks = 100000;
  std::vector<TTimerDialogRequest> dialogs;
  TTimerDialogChoice answer;
  std::unique_ptr<TMeasuringDisplayView> display;

  TThreadPanelTest() {
    // The host reads its time from the fixture. The timer dialog records each request and returns
    // the scripted answer instead of opening a window.
    adjustHost = [this](TProgramHost& host) {
      host.Now = [this] { return now; };
      host.TickCount = [this] { return ticks; };
      host.TimerDialog = [this](const TTimerDialogRequest& request) {
        dialogs.push_back(request);
        return answer;
      };
    };
  }

  // Attaches the measuring view, gives the display a width and forces one refresh, so
  // display->Texts holds the panels before a test looks at them.
  TMainForm& WithDisplay(TMainForm& form) {
    display = std::make_unique<TMeasuringDisplayView>(form);
    form.AttachThreadDisplayView(display.get());
    form.DrelmDisplay1.SetWidth(400);
    form.DrelmRefreshDisplay(false);
    return form;
  }
  bool Enabled(TMainForm& form, const char* item) { return form.Element(item).Enabled; }
};

TEST_F(TThreadPanelTest, MenuActsOnTheMainConnectionUnderThePoint) {
  TMainForm& form = WithDisplay(Connected());
  engine::TDrelm* main = form.DrelmControl1.MainThread();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(display->Texts.size(), 1u);
  EXPECT_EQ(display->Texts[0].rfind("[MainThread] Host: 127.0.0.1\n", 0), 0u) << display->Texts[0];

  // DrelmDisplay1MouseUp returns whether a panel lies under the point. 5 pixels below the
  // display's height hits none, while y=5 falls in the first panel and makes the main connection
  // the menu's worker.
  EXPECT_FALSE(form.DrelmDisplay1MouseUp(10, form.DrelmDisplay1.Height() + 5));  // below the last panel
  ASSERT_TRUE(form.DrelmDisplay1MouseUp(10, 5));
  EXPECT_EQ(form.ThreadMenuWorker(), main);
  // Opening the menu sets its items' enabled state for that worker. The main connection can be
  // dropped but not reused, and with no limit set there is none to disable.
  form.Click(main_names::kThreadMenu);
  EXPECT_FALSE(Enabled(form, thread_items::kReuseThread));
  EXPECT_FALSE(Enabled(form, thread_items::kReuseWhenFinished));
  EXPECT_FALSE(Enabled(form, thread_items::kDisableSpeedLimit));
  EXPECT_TRUE(Enabled(form, thread_items::kDropMainThread));

  // Speed-limit items are named by the menu name, an underscore and the bytes per second, so
  // "_8192" sets a limit of 8192.
  form.Click(std::string(thread_items::kSpeedLimitMenu) + "_8192");
  EXPECT_EQ(main->Controls().SpeedLimit.load(), 8192);
  form.Click(main_names::kThreadMenu);
  EXPECT_TRUE(Enabled(form, thread_items::kDisableSpeedLimit));
  form.DrelmRefreshDisplay(false);
  // After a refresh the panel's text carries the " [SpeedLimit]" marker.
  EXPECT_NE(display->Texts[0].find(" [SpeedLimit]"), std::string::npos) << display->Texts[0];

  form.Click(thread_items::kDisableSpeedLimit);
  EXPECT_EQ(main->Controls().SpeedLimit.load(), 0);
  // The idle timeout is set on the controls directly so the menu item has a value to clear.
  main->Controls().IdleTimeout = 30;
  form.Click(thread_items::kDisableIdleTimeout);
  EXPECT_EQ(main->Controls().IdleTimeout.load(), 0);
}

TEST_F(TThreadPanelTest, CustomLimitMustBeAnInteger) {
  TMainForm& form = WithDisplay(Connected());
  engine::TDrelm* main = form.DrelmControl1.MainThread();
  ASSERT_TRUE(form.DrelmDisplay1MouseUp(10, 5));
  main->SetSpeedLimit(1024);
  // Letters, an empty answer, trailing characters and a number beyond the int range are each
  // refused. Each one shows exactly one message box and leaves the earlier limit of 1024.
  for (const char* text : {"abc", "", "12x", "99999999999"}) {
    SCOPED_TRACE(text);
    view->Boxes.clear();
    view->PromptAnswers = {std::string(text)};
    form.Click(thread_items::kCustomLimit);
    ASSERT_EQ(view->Boxes.size(), 1u);
    EXPECT_EQ(view->Boxes[0].Text, "This is not a valid integer value !");
    EXPECT_EQ(main->Controls().SpeedLimit.load(), 1024);
  }
  ASSERT_FALSE(view->Prompts.empty());
  EXPECT_EQ(view->Prompts.back().Caption, "Thread Speed Limit");
  EXPECT_EQ(view->Prompts.back().Prompt, "Please enter the max number of bytes per second to transfer:");
  // Surrounding spaces are accepted: " 2048 " sets 2048.
  view->PromptAnswers = {std::string(" 2048 ")};
  form.Click(thread_items::kCustomLimit);
  EXPECT_EQ(main->Controls().SpeedLimit.load(), 2048);
  view->PromptAnswers = {std::string("300")};
  // The "All" items act on every worker. Only the main connection runs here, so it is the one that
  // changes.
  form.Click(thread_items::kCustomLimitAll);
  EXPECT_EQ(main->Controls().SpeedLimit.load(), 300);
  form.Click(thread_items::kDisableSpeedLimitAll);
  EXPECT_EQ(main->Controls().SpeedLimit.load(), 0);
}

TEST_F(TThreadPanelTest, DropAndReuseTheMainConnection) {
  TMainForm& form = WithDisplay(Connected());
  engine::TDrelm* main = form.DrelmControl1.MainThread();
  ASSERT_TRUE(form.DrelmDisplay1MouseUp(10, 5));
  // The connection stops being the main one and the form shows itself disconnected, but the thread
  // stays in the control's list.
  form.Click(thread_items::kDropMainThread);
  EXPECT_EQ(form.DrelmControl1.MainThread(), nullptr);
  EXPECT_FALSE(form.ConnectedShown());
  ASSERT_TRUE(form.DrelmControl1.IsThread(main));  // it works on as a worker

  // Reuse is offered only for an idle worker, so the test waits for wsIdle before opening the
  // menu.
  ASSERT_TRUE(Wait([&] { return main->Progress().State.load() == engine::wsIdle; }));
  form.Click(main_names::kThreadMenu);
  EXPECT_TRUE(Enabled(form, thread_items::kReuseThread));  // idle, not the main connection
  EXPECT_TRUE(Enabled(form, thread_items::kReuseWhenFinished));
  EXPECT_FALSE(Enabled(form, thread_items::kDropMainThread));
  form.Click(thread_items::kReuseWhenFinished);
  EXPECT_TRUE(main->Controls().ReuseWhenDone.load());
  form.DrelmRefreshDisplay(false);
  // Once the thread is marked to be reused when done, its panel starts with "[R]" instead of
  // "[MainThread]".
  EXPECT_EQ(display->Texts[0].rfind("[R] Host: 127.0.0.1\n", 0), 0u) << display->Texts[0];

  // Counts listings first, so the wait below can see a new listing arrive through the thread once
  // it is the main connection again.
  const int lists = Lists();
  form.Click(thread_items::kReuseThread);
  EXPECT_EQ(form.DrelmControl1.MainThread(), main);
  EXPECT_FALSE(main->Controls().ReuseWhenDone.load());
  EXPECT_TRUE(form.ConnectedShown());
  EXPECT_TRUE(Wait([&] { return Lists() > lists; }));
}

TEST_F(TThreadPanelTest, CancelEndsTheWorkerUnderThePointOnly) {
  TMainForm& form = WithDisplay(Connected());
  engine::TDrelm* main = form.DrelmControl1.MainThread();
  ASSERT_TRUE(form.DrelmDisplay1MouseUp(10, 5));
  // Cancel sets the worker's Cancelled flag and logs the abort. The wait then sees the thread
  // count fall to zero.
  form.Click(thread_items::kCancelThread);
  EXPECT_TRUE(Logged("!  Abort signaled for thread on 127.0.0.1"));
  EXPECT_TRUE(main->Controls().Cancelled.load());
  EXPECT_TRUE(Wait([&] { return form.DrelmControl1.ThreadCount() == 0; }));
  // The menu's worker is gone: its actions do nothing.
  const std::size_t lines = view->LogLines.size();
  form.Click(thread_items::kCancelThread);
  // The menu still points at the ended worker. Its cancel and reuse items add no log line.
  form.Click(thread_items::kReuseThread);
  EXPECT_EQ(view->LogLines.size(), lines);
  form.DrelmRefreshDisplay(false);
  EXPECT_TRUE(display->Texts.empty());
  // With no threads there are no panels and the display's height drops to zero.
  EXPECT_EQ(form.DrelmDisplay1.Height(), 0);
}

TEST_F(TThreadPanelTest, SpeedLineAndTrayHintCountTheThreads) {
  TMainForm& form = WithDisplay(Connected());
  form.SetVisible(main_names::kTrayIcon, true);
  form.DrelmRefreshDisplay(false);
  EXPECT_EQ(form.Element(main_names::kSpeedLabel).Caption,
            "1 Threads running, total transfer speed is 0.00 kb/s");
  EXPECT_EQ(form.Element(main_names::kTrayIcon).Hint, "DrelmFTP 0 Files queued, 1 Threads at 0.00 kb/s");

  // The timer's refresh waits for its interval; the controller's never does.
  const int refreshes = display->Refreshes;
  // The last refresh was at the starting tick count. 500 ticks later the timer does nothing and
  // 1000 ticks later it redraws, so its interval lies above 500 and at most 1000 ticks.
  ticks += 500;
  form.DisplayTimerTimer();
  EXPECT_EQ(display->Refreshes, refreshes);
  ticks += 500;
  form.DisplayTimerTimer();
  EXPECT_EQ(display->Refreshes, refreshes + 1);
  form.DrelmRefreshDisplay(false);
  EXPECT_EQ(display->Refreshes, refreshes + 2);
}

TEST_F(TThreadPanelTest, QueueTimerKeepsProcessingOffUntilItsMoment) {
  TMainForm& form = Start();
  form.SetQueueProcessing(true);
  // The answer arms the timer 1 hour 30 minutes ahead. Arming it switches processing off until
  // that moment, and the log gives the moment.
  answer = {TTimerDialogResult::SetTimer, now + engine::EncodeTime(1, 30)};
  form.Click(main_names::kTimerButton);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Caption, "Timer disabled");
  // With no timer armed, the dialog opens on the current time under the caption "Timer disabled",
  // with Stop unavailable.
  EXPECT_DOUBLE_EQ(dialogs[0].Moment, now);
  EXPECT_FALSE(dialogs[0].StopEnabled);
  EXPECT_TRUE(form.QueueTimer().Armed());
  EXPECT_FALSE(form.QueueProcessingOn());
  EXPECT_TRUE(Logged("~ Setting queue timer to 13/12/26 17:30"));

  form.DisplayTimerTimer();
  EXPECT_FALSE(form.QueueProcessingOn());
  // 1 hour 31 minutes is just past the armed moment. The next tick starts processing and disarms
  // the timer.
  now += engine::EncodeTime(1, 31);
  form.DisplayTimerTimer();
  EXPECT_TRUE(Logged("~ Timer: Starting queue processing"));
  EXPECT_TRUE(form.QueueProcessingOn());
  EXPECT_FALSE(form.QueueTimer().Armed());
}

TEST_F(TThreadPanelTest, QueueTimerDialogStopAndClose) {
  TMainForm& form = Start();
  // A moment in the past still only arms the timer; processing stays off until a tick or the Stop
  // button.
  answer = {TTimerDialogResult::SetTimer, now - 1};  // a moment in the past
  form.Click(main_names::kTimerButton);
  EXPECT_FALSE(form.QueueProcessingOn());
  answer = {TTimerDialogResult::StopTimer, 0};
  // With a timer armed the dialog shows "Timer Enabled", offers Stop and opens on the armed
  // moment. Stopping logs the change and switches processing on.
  form.Click(main_names::kTimerButton);
  EXPECT_EQ(dialogs.back().Caption, "Timer Enabled");
  EXPECT_TRUE(dialogs.back().StopEnabled);
  EXPECT_DOUBLE_EQ(dialogs.back().Moment, now - 1);
  EXPECT_TRUE(Logged("~ Queue timer disabled."));
  EXPECT_TRUE(form.QueueProcessingOn());

  // Closed with no timer armed: processing goes on.
  form.SetQueueProcessing(false);
  answer = {TTimerDialogResult::Closed, 0};
  form.Click(main_names::kTimerButton);
  EXPECT_TRUE(form.QueueProcessingOn());

  // Switching processing on by hand disarms the timer.
  answer = {TTimerDialogResult::SetTimer, now + 1};
  form.Click(main_names::kTimerButton);
  form.Click(main_names::kQueueProcessingButton);
  EXPECT_TRUE(form.QueueProcessingOn());
  EXPECT_FALSE(form.QueueTimer().Armed());
}

TEST_F(TThreadPanelTest, QueueTimerDialogGetsItsLanguageSectionAndTheWindowsClock) {
  TMainForm& form = Start();
  form.Click(main_names::kTimerButton);
  ASSERT_EQ(dialogs.size(), 1u);
  // The dialog gets the texts of the TimerForm section and a callback for the current time, not a
  // fixed copy of it.
  EXPECT_EQ(dialogs[0].Texts.CurrentTime, "Current Time:") << "no language file: the built-in texts";
  EXPECT_EQ(dialogs[0].Texts.StopTimer, "Stop Timer");
  ASSERT_TRUE(dialogs[0].Now);
  now += engine::EncodeTime(2, 0);
  EXPECT_EQ(dialogs[0].Now(), now) << "the dialog's field follows the window's clock";

  // The file is written after the first click yet used by the second, so the section is read again
  // each time the dialog opens.
  drelm::testing::WriteFile(
      folder / "language.dat",
      "<VerInfo>\r\nVersion=13200\r\n</VerInfo>\r\n"
      "<TimerForm>\r\nLabel1=Aktuelle Zeit:\r\nButton1=Timer setzen\r\nButton2=\r\n</TimerForm>\r\n");
  form.Click(main_names::kTimerButton);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Texts.CurrentTime, "Aktuelle Zeit:");
  EXPECT_EQ(dialogs[1].Texts.SetTimer, "Timer setzen");
  EXPECT_EQ(dialogs[1].Texts.StopTimer, "Stop Timer") << "an empty value keeps the built-in text";
  EXPECT_EQ(dialogs[1].Texts.StartAt, "Start queue processing at:");
}

}  // namespace
}  // namespace drelm::client::test

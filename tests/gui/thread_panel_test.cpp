// The Threads tab end to end: the real window against pyftpdlib on
// 127.0.0.1. Five workers download under a speed limit chosen from the
// thread menu; their bars grow; cancelling one through its menu ends that
// worker only; a limit set on one worker through its menu holds its
// transfer to that rate.
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollArea>
#include <chrono>

#include "client/thread_menu_names.h"
#include "gui/thread_display_widget.h"
#include "tests/gui/live_session.h"
#include "tests/gui/qt_app.h"

using namespace drelm::gui;
using drelm::gui::test::TLiveSession;
using drelm::testing::TPyFtpdServer;
using drelm::testing::WriteFile;
namespace main_names = drelm::client::main_names;
namespace thread_items = drelm::client::thread_menu_names;

namespace {

constexpr int kFiles = 5;
constexpr std::size_t kFileSize = 1'500'000;
constexpr std::int32_t kAllLimit = 65536;  // "64 kbps"
constexpr std::int32_t kOneLimit = 16384;  // "16 kbps"
constexpr std::int64_t kMeasureMs = 3000;  // long enough for 4 KB steps to even out

class ThreadPanel : public ::testing::Test {
 protected:
  std::unique_ptr<TLiveSession> live;

  void SetUp() override {
    test::App();
    if (!TPyFtpdServer::IsAvailable()) GTEST_SKIP() << TPyFtpdServer::UnavailableReason();
    live = std::make_unique<TLiveSession>();
    for (int i = 0; i < kFiles; ++i)
      WriteFile(live->Server.Root() / ("file" + std::to_string(i) + ".bin"), std::string(kFileSize, 'x'));
    const std::string failure = live->Server.Start();
    ASSERT_TRUE(failure.empty()) << failure;
  }

  TThreadDisplayWidget* Display() {
    return live->Window().findChild<TThreadDisplayWidget*>(main_names::kThreadDisplay);
  }
  // Right-clicks the panel of worker `index` and triggers the menu item `item`.
  bool ChooseFromMenu(int index, const std::string& item) {
    TThreadDisplayWidget* display = Display();
    const auto layouts = live->Form().DrelmDisplay1.Layouts(drelm::gui::TQtTextMeasure(*display));
    if (index >= static_cast<int>(layouts.size())) return false;
    const QPoint point(20, (layouts[index].Panel.Top + layouts[index].Panel.Bottom) / 2);
    QTest::mouseClick(display, Qt::RightButton, Qt::NoModifier, point);
    auto* menu = live->Window().findChild<QMenu*>(main_names::kThreadMenu);
    if (menu == nullptr) return false;
    auto* action = menu->findChild<QAction*>(QString::fromStdString(item));
    if (action == nullptr) {
      for (QMenu* sub : menu->findChildren<QMenu*>())
        if ((action = sub->findChild<QAction*>(QString::fromStdString(item)))) break;
    }
    if (action == nullptr || !action->isEnabled()) return false;
    action->trigger();
    menu->close();
    return true;
  }
  drelm::engine::TDrelm* Worker(int index) { return live->Form().DrelmControl1.Threads(index); }
  std::int64_t Received(int index) { return Worker(index)->Progress().BytesReceived.load(); }
  int Downloading() {
    int count = 0;
    for (int i = 0; i < live->Form().DrelmControl1.ThreadCount(); ++i)
      count += Worker(i)->Progress().State.load() == drelm::engine::wsDownloading;
    return count;
  }
};

TEST_F(ThreadPanel, WatchCancelAndLimitWorkers) {
  TMainWindow& window = live->Start({live->Url()});
  auto& form = live->Form();
  ASSERT_TRUE(live->WaitFor([&] { return live->Shows(main_names::kRemoteList, "file4.bin"); }));
  live->Window().findChild<QTabWidget*>(main_names::kTabs)->setCurrentIndex(1);
  form.SetThreadSpinner(kFiles + 1);
  form.SetQueueProcessing(false);
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) names.push_back("file" + std::to_string(i) + ".bin");
  ASSERT_TRUE(live->SelectRows(main_names::kRemoteList, names));
  form.DownloadButtonClick();
  ASSERT_EQ(form.Queue().Count(), kFiles);

  // Processing on: the workers are made at once; every one of them takes
  // the limit before its first job.
  form.SetQueueProcessing(true);
  form.DrelmRefreshDisplay(false);
  ASSERT_EQ(form.DrelmControl1.ThreadCount(), kFiles + 1);
  ASSERT_TRUE(
      ChooseFromMenu(1, std::string(thread_items::kSpeedLimitAllMenu) + "_" + std::to_string(kAllLimit)));
  for (int i = 0; i <= kFiles; ++i) EXPECT_EQ(Worker(i)->Controls().SpeedLimit.load(), kAllLimit);

  ASSERT_TRUE(live->WaitFor([&] { return Downloading() == kFiles; })) << Downloading();
  // Five bars, and they grow.
  const auto fills = [&] {
    std::vector<int> bars;
    for (const auto& layout : form.DrelmDisplay1.Layouts(TQtTextMeasure(*Display())))
      if (layout.HasBar) bars.push_back(layout.BarFill);
    return bars;
  };
  const std::vector<int> before = fills();
  ASSERT_EQ(before.size(), static_cast<std::size_t>(kFiles));
  live->WaitFor([] { return false; }, 1500);
  const std::vector<int> after = fills();
  ASSERT_EQ(after.size(), static_cast<std::size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i) EXPECT_GT(after[i], before[i]) << "bar " << i;
  EXPECT_EQ(Display()->height(), form.DrelmDisplay1.Height());

  // Cancel the worker of the second panel: it alone ends.
  drelm::engine::TDrelm* cancelled = Worker(2);
  ASSERT_TRUE(ChooseFromMenu(2, thread_items::kCancelThread));
  ASSERT_TRUE(live->WaitFor([&] { return !form.DrelmControl1.IsThread(cancelled); }));
  EXPECT_EQ(Downloading(), kFiles - 1);
  EXPECT_NE(form.DrelmControl1.MainThread(), nullptr);

  // A lower limit on one worker through its own menu.
  drelm::engine::TDrelm* limited = Worker(3);
  ASSERT_TRUE(
      ChooseFromMenu(3, std::string(thread_items::kSpeedLimitMenu) + "_" + std::to_string(kOneLimit)));
  EXPECT_EQ(limited->Controls().SpeedLimit.load(), kOneLimit);
  EXPECT_EQ(Worker(4)->Controls().SpeedLimit.load(), kAllLimit);
  live->WaitFor([] { return false; }, 500);  // the block in flight ends under the old limit
  const std::int64_t start = limited->Progress().BytesReceived.load();
  const auto began = std::chrono::steady_clock::now();
  live->WaitFor([] { return false; }, kMeasureMs);
  const std::int64_t moved = limited->Progress().BytesReceived.load() - start;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  ASSERT_EQ(limited->Progress().State.load(), drelm::engine::wsDownloading);
  const double rate = static_cast<double>(moved) / seconds;
  EXPECT_GT(rate, kOneLimit * 0.9);
  EXPECT_LT(rate, kOneLimit * 1.1);
  (void)window;
}

}  // namespace

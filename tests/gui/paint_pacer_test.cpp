// The main window's repaints while transfers run: the first change after a
// quiet spell is drawn at once, the ones that follow within the interval
// are drawn together at its end, and nothing changed meanwhile is lost.
#include "gui/paint_pacer.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "gui/thread_display_widget.h"
#include "tests/gui/qt_app.h"

using namespace drelm::gui;

namespace {

// A widget that notes each paint and the value it drew.
class TCountingWidget final : public QWidget {
 public:
  using QWidget::QWidget;
  int Paints = 0;
  int Value = 0;
  int Drawn = -1;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++Paints;
    Drawn = Value;
  }
};

// Long enough that the steps of one test run inside it on a loaded machine.
constexpr int kIntervalMs = 300;

class PaintPacer : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    window_ = std::make_unique<QWidget>();
    window_->resize(200, 100);
    auto* layout = new QVBoxLayout(window_.get());
    counting_ = new TCountingWidget(window_.get());
    layout->addWidget(counting_);
    pacer_ = new TPaintPacer(window_.get(), kIntervalMs);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The exposure's own paint and anything held after it are over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting_->Paints > 0; }, 2000));
    QTest::qWait(kIntervalMs + 50);
  }
  void Change(int value) {
    counting_->Value = value;
    counting_->update();
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> window_;
  TCountingWidget* counting_ = nullptr;
  TPaintPacer* pacer_ = nullptr;
};

TEST_F(PaintPacer, AQuietWindowRepaintsAtOnceAndABusyOneOnceAtTheIntervalsEndWithTheLastChange) {
  const int before = counting_->Paints;
  Change(1);
  EXPECT_EQ(counting_->Paints, before + 1) << "the first change after a quiet spell is drawn at once";
  EXPECT_EQ(counting_->Drawn, 1);

  Change(2);
  Change(3);
  Change(4);
  EXPECT_EQ(counting_->Paints, before + 1) << "changes within the interval wait";
  EXPECT_GE(pacer_->HeldRequests(), 1);

  ASSERT_TRUE(QTest::qWaitFor([&] { return counting_->Paints > before + 1; }, 5 * kIntervalMs));
  EXPECT_EQ(counting_->Paints, before + 2) << "the held changes are drawn in one repaint";
  EXPECT_EQ(counting_->Drawn, 4) << "the last change is on screen";

  // Nothing further is held back, and the window stays quiet.
  QTest::qWait(kIntervalMs + 50);
  EXPECT_EQ(counting_->Paints, before + 2);
  Change(5);
  EXPECT_EQ(counting_->Drawn, 5) << "after the interval the next change is drawn at once again";
}

TEST(QtTextMeasure, KnownHeightsFollowTheWidthAndTheFont) {
  test::App();
  QWidget widget;
  QFont font = widget.font();
  font.setPointSize(10);
  widget.setFont(font);
  const TQtTextMeasure measure(widget);
  const std::string text = "Downloading a-rather-long-name.bin from ftp.example.test at 12.5 KB/s";
  const int wide = measure.WrappedHeight(text, 2000);
  const int narrow = measure.WrappedHeight(text, 120);
  EXPECT_GT(narrow, wide) << "a narrow panel wraps the text into more lines";
  EXPECT_EQ(measure.WrappedHeight(text, 2000), wide);

  font.setPointSize(20);
  widget.setFont(font);
  EXPECT_GT(measure.WrappedHeight(text, 2000), wide) << "a larger font is measured anew";
  EXPECT_EQ(measure.WrappedHeight("", 2000), 0);
}

}  // namespace

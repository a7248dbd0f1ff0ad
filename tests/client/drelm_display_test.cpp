#include "client/drelm_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drelm::client {
namespace {

// Every line is 13 pixels high and holds width / 6 characters.
class TFixedMeasure : public TTextMeasure {
 public:
  int WrappedHeight(std::string_view text, int width) const override {
    const std::size_t perLine = width >= 6 ? static_cast<std::size_t>(width / 6) : 1;
    int lines = 0;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find('\n', start);
      const std::size_t length = (end == std::string_view::npos ? text.size() : end) - start;
      lines += static_cast<int>(length == 0 ? 1 : (length + perLine - 1) / perLine);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    return text.empty() ? 0 : lines * 13;
  }
};

class TFakeSource : public TDrelmDisplaySource {
 public:
  std::vector<TPanelFacts> Panels;
  int PanelCount() const override { return static_cast<int>(Panels.size()); }
  TPanelFacts Facts(int index) const override { return Panels.at(static_cast<std::size_t>(index)); }
  engine::TDrelm* Worker(int) const override { return nullptr; }
};

TPanelFacts Idle(std::int32_t idleSeconds, std::int32_t idleTimeout) {
  TPanelFacts facts;
  facts.State = engine::wsIdle;
  facts.Host = "ftp.example.org";
  facts.IdleSeconds = idleSeconds;
  facts.IdleTimeout = idleTimeout;
  return facts;
}

TPanelFacts Download(std::int64_t bytes, std::int64_t size) {
  TPanelFacts facts;
  facts.State = engine::wsDownloading;
  facts.Host = "ftp.example.org";
  facts.FileName = "big.iso";
  facts.Size = size;
  facts.BytesReceived = bytes;
  facts.Speed = 2048;
  facts.TimeLeft = 3725;
  return facts;
}

struct TTextCase {
  const char* Name;
  TPanelFacts Facts;
  std::string Text;
  int Icon;
};

TPanelFacts With(TPanelFacts facts, void (*change)(TPanelFacts&)) {
  change(facts);
  return facts;
}

TEST(DrelmDisplayText, PanelsShowTheirStateWithMarks) {
  const std::vector<TTextCase> cases = {
      {"idle with time-out", Idle(3, 30), "Host: ftp.example.org\nIdle for 3 of 30 sec", 1},
      {"idle without time-out", Idle(3, 0), "Host: ftp.example.org\nIdle for 3 sec", 1},
      {"limited idle worker", With(Idle(3, 30), [](TPanelFacts& f) { f.SpeedLimit = 4096; }),
       "Host: ftp.example.org\nIdle for 3 of 30 sec [SpeedLimit]", 1},
      {"main connection marked for reuse",
       With(Idle(0, 0),
            [](TPanelFacts& f) {
              f.MainThread = true;
              f.ReuseWhenDone = true;
            }),
       "[R] [MainThread] Host: ftp.example.org\nIdle for 0 sec", 1},
      {"download, 3725 seconds left", Download(1234567, 2469134),
       "Host: ftp.example.org\nDownloading big.iso with 2.00 kb/s, 1234567 of 2469134 bytes, 01:02:05 sec "
       "left",
       4},
      {"error",
       With(Idle(0, 0),
            [](TPanelFacts& f) {
              f.State = engine::wsError;
              f.ErrorMessage = "550 No\r\naccess";
            }),
       "Host: ftp.example.org\nError: 550 No??access", 6},
      {"disconnected", With(Idle(0, 0), [](TPanelFacts& f) { f.State = engine::wsDisconnected; }),
       "Disconnected from server", 10},
      {"exploring",
       With(Idle(0, 0),
            [](TPanelFacts& f) {
              f.State = engine::wsExploring;
              f.RemoteDir = "/pub/";
              f.FileName = "tree";
            }),
       "Host: ftp.example.org\nExploring /pub/tree", 0},
      {"unknown state", With(Idle(0, 0), [](TPanelFacts& f) { f.State = 99; }), "", 0},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PanelText(c.Facts), c.Text);
    EXPECT_EQ(PanelIcon(c.Facts), c.Icon);
  }
}

TEST(DrelmDisplayText, TimeLeftAsHoursMinutesSeconds) {
  EXPECT_EQ(TimeLeftText(3725), "01:02:05");
  EXPECT_EQ(TimeLeftText(0), "00:00:00");
  EXPECT_EQ(TimeLeftText(-5), "00:00:00");
  EXPECT_EQ(TimeLeftText(360000), "100:00:00");
}

TEST(DrelmDisplayText, HostileNamesAreCutAndKeptOnOneLine) {
  TPanelFacts facts = Download(0, 0);
  facts.FileName = std::string(100000, 'x') + "\n";
  const std::string text = PanelText(facts);
  EXPECT_LT(text.size(), kPanelFieldLimit + 200);
  EXPECT_NE(text.find("x..."), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

struct TBarCase {
  const char* Name;
  std::int64_t Bytes;
  std::int64_t Size;
  int Width;
  int Fill;
};

TEST(DrelmDisplayBar, FillIsTheFractionInWholePixels) {
  const std::vector<TBarCase> cases = {
      {"half", 50, 100, 200, 100},
      {"rounded", 1, 3, 100, 33},
      {"unknown size", 500, 0, 200, 0},
      {"negative size", 500, -1, 200, 0},
      {"beyond the size", 300, 100, 200, 200},
      {"huge numbers", INT64_MAX - 1, INT64_MAX, 200, 200},
      {"negative bytes", -10, 100, 200, 0},
      {"no width", 50, 100, 0, 0},
  };
  for (const TBarCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BarFillPixels(c.Bytes, c.Size, c.Width), c.Fill);
  }
}

TEST(DrelmDisplayLayout, TransferPanelHasBarAndColour) {
  TFixedMeasure measure;
  TPanelFacts facts = Download(50, 100);
  TPanelLayout layout = LayOutPanel(facts, 40, 300, measure);
  ASSERT_TRUE(layout.HasBar);
  EXPECT_EQ(layout.BarFrame, (TPanelRect{24, 44, 296, 54}));
  EXPECT_EQ(layout.BarFill, 135);  // half of the 270 pixels inside the frame
  EXPECT_EQ(layout.BarColour, TBarColour::Blue);
  EXPECT_EQ(layout.TextBox.Top, 40 + 18 + 4);
  EXPECT_EQ(layout.IconY, 44);
  // 45 characters a line: the host's line and two for the 70 of the second,
  // 39 pixels, then the bar and the margin.
  EXPECT_EQ(layout.Panel, (TPanelRect{4, 40, 296, 40 + 39 + 18 + 10}));

  facts.Resumed = true;
  EXPECT_EQ(LayOutPanel(facts, 0, 300, measure).BarColour, TBarColour::Green);
  facts.State = engine::wsUploading;
  facts.BytesSent = 100;
  layout = LayOutPanel(facts, 0, 300, measure);
  EXPECT_EQ(layout.BarColour, TBarColour::Teal);
  EXPECT_EQ(layout.BarFill, 270);

  const TPanelLayout unknown = LayOutPanel(Download(500, 0), 0, 300, measure);
  EXPECT_TRUE(unknown.HasBar);
  EXPECT_EQ(unknown.BarFill, 0);
}

TEST(DrelmDisplayLayout, ShortPanelIsAtLeast26High) {
  TFixedMeasure measure;
  TPanelFacts facts = Idle(0, 0);
  facts.State = engine::wsDisconnected;  // one short line: 13 + 10
  const TPanelLayout layout = LayOutPanel(facts, 0, 300, measure);
  EXPECT_FALSE(layout.HasBar);
  EXPECT_EQ(layout.Panel.Height(), 26);
}

TEST(DrelmDisplay, NoWorkersMakeTheControlZeroHigh) {
  TFixedMeasure measure;
  TFakeSource source;
  TDrelmDisplay display;
  EXPECT_EQ(display.Height(), TDrelmDisplay::kNewHeight);
  display.SetDataSource(&source);
  const auto result = display.Refresh(measure);
  EXPECT_TRUE(result.HeightChanged);
  EXPECT_EQ(display.Height(), 0);
  EXPECT_EQ(display.PanelAt(10, 0), -1);
}

TEST(DrelmDisplay, HeightKeepsWithinTheBandAndGrowsBeyondIt) {
  TFixedMeasure measure;
  TFakeSource source;
  TDrelmDisplay display;
  display.SetWidth(300);
  display.SetDataSource(&source);
  source.Panels = {Idle(0, 30), Idle(0, 30)};  // 2 x (26 + 10) = 72, within 80 - 32
  auto result = display.Refresh(measure);
  EXPECT_FALSE(result.HeightChanged);
  EXPECT_TRUE(result.Repaint);
  EXPECT_EQ(display.Height(), 80);

  source.Panels.push_back(Download(1, 2));  // + 67 = 139
  result = display.Refresh(measure);
  EXPECT_TRUE(result.HeightChanged);
  EXPECT_EQ(display.Height(), 139);

  source.Panels[2].FileName =
      "a-much-much-longer-file-name-here.iso";  // 3 lines become 4: 152, beyond the height
  result = display.Refresh(measure);
  EXPECT_EQ(display.Height(), 152);
  source.Panels[2].FileName = "big.iso";  // back to 139, within 32 below: kept
  result = display.Refresh(measure);
  EXPECT_FALSE(result.HeightChanged);
  EXPECT_TRUE(result.Repaint);
  EXPECT_EQ(display.Height(), 152);

  source.Panels.resize(1);  // 36: far below the band
  result = display.Refresh(measure);
  EXPECT_EQ(display.Height(), 36);

  display.SetEnabled(false);
  source.Panels = {Download(1, 2), Download(1, 2)};
  result = display.Refresh(measure);
  EXPECT_FALSE(result.HeightChanged);
  EXPECT_FALSE(result.Repaint);
  EXPECT_EQ(display.PanelCount(), 2);
}

TEST(DrelmDisplay, HitTestFindsThePanelUnderThePoint) {
  TFixedMeasure measure;
  TFakeSource source;
  TDrelmDisplay display;
  display.SetWidth(300);
  display.SetDataSource(&source);
  source.Panels = {Idle(0, 30), Download(1, 2), Idle(0, 30)};  // 0-36, 36-103, 103-139
  display.Refresh(measure);
  EXPECT_EQ(display.PanelAt(10, 0), 0);
  EXPECT_EQ(display.PanelAt(10, 35), 0);
  EXPECT_EQ(display.PanelAt(10, 36), 1);
  EXPECT_EQ(display.PanelAt(10, 102), 1);
  EXPECT_EQ(display.PanelAt(295, 138), 2);
  EXPECT_EQ(display.PanelAt(10, 139), -1);  // below the last panel
  EXPECT_EQ(display.PanelAt(2, 10), -1);    // left of the panels
  EXPECT_EQ(display.WorkerAt(10, 500), nullptr);

  const std::vector<TPanelLayout> layouts = display.Layouts(measure);
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[2].Panel.Top, 103);
}

}  // namespace
}  // namespace drelm::client

#pragma once
// TDrelmDisplay: the thread status panel, one panel per worker of the
// controller, stacked from the top in the order of its worker list. This is
// the panel's layout without a toolkit: which icon and text a worker's panel
// shows, where the text, the icon and the progress bar go, how high the
// control must be, and which worker lies under a point. A front end measures
// wrapped text for it (TTextMeasure) and paints what Layouts() returns.
//
// Threads: main thread only. The facts it lays out are read from the
// workers' atomics and from what the window saw in hand-overs
// (client/worker_panel_source.h); it never takes a worker's lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/worker_state.h"

namespace drelm::engine {
class TDrelm;
}

namespace drelm::client {

// What one panel shows of a worker. Texts from the server (host, folders,
// file names, error messages) are shown as given, within PanelFieldLimit.
struct TPanelFacts {
  std::uint8_t State = engine::wsIdle;
  std::string Host;
  std::string ErrorMessage;
  std::string RemoteDir;
  std::string FileName;
  std::int64_t Size = 0;  // the transfer's size; below 1 unknown
  std::int64_t BytesReceived = 0;
  std::int64_t BytesSent = 0;
  double Speed = 0;  // bytes per second
  std::int32_t TimeLeft = 0;
  std::int32_t IdleSeconds = 0;
  std::int32_t IdleTimeout = 0;
  std::int32_t SpeedLimit = 0;
  bool Resumed = false;
  bool MainThread = false;
  bool ReuseWhenDone = false;
};

// The longest part of a server's text a panel shows; longer texts are cut
// with "...", so that a hostile name costs no more than this to wrap.
inline constexpr std::size_t kPanelFieldLimit = 512;

// Measures text word-wrapped to a width, in the control's font ("\n" breaks
// a line).
class TTextMeasure {
 public:
  virtual ~TTextMeasure() = default;
  virtual int WrappedHeight(std::string_view text, int width) const = 0;
};

// The workers a display shows: the controller's list, in order.
class TDrelmDisplaySource {
 public:
  virtual ~TDrelmDisplaySource() = default;
  virtual int PanelCount() const = 0;
  virtual TPanelFacts Facts(int index) const = 0;
  virtual engine::TDrelm* Worker(int index) const = 0;
};

struct TPanelRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TPanelRect&) const = default;
};

enum class TBarColour { Green, Blue, Teal };

// One panel, laid out.
struct TPanelLayout {
  int Icon = 0;      // 0 to 13
  std::string Text;  // line breaks as "\n"
  TPanelRect Panel;  // x 4 to W - 4
  TPanelRect TextBox;
  int IconX = 4;
  int IconY = 0;
  bool HasBar = false;
  TPanelRect BarFrame;  // x 24 to W - 4, y + 4 to y + 14
  int BarFill = 0;      // pixels of the frame's inside, from its left edge
  TBarColour BarColour = TBarColour::Blue;
};

// The icon and the text a worker's panel shows, marks included.
int PanelIcon(const TPanelFacts& facts);
std::string PanelText(const TPanelFacts& facts);
// "hh:mm:ss" of a number of seconds (negative counts as 0).
std::string TimeLeftText(std::int32_t seconds);
// The filled part of a progress bar `width` pixels wide: bytes so far over
// the size, rounded, never below 0 nor beyond the width; 0 when the size is
// below 1.
int BarFillPixels(std::int64_t bytes, std::int64_t size, int width);
// The panel of a worker with its top edge at `top` in a control `width`
// pixels wide.
TPanelLayout LayOutPanel(const TPanelFacts& facts, int top, int width, const TTextMeasure& measure);

class TDrelmDisplay {
 public:
  static constexpr int kNewWidth = 120;
  static constexpr int kNewHeight = 80;
  // The control keeps its height while the panels' total lies this far
  // below it, so that small changes of the texts do not resize it.
  static constexpr int kHeightBand = 32;

  // What Refresh changed: the view resizes and/or repaints the control.
  struct TRefreshResult {
    bool HeightChanged = false;
    bool Repaint = false;
  };

  // The workers shown; setting it asks for a repaint.
  void SetDataSource(const TDrelmDisplaySource* source);
  const TDrelmDisplaySource* DataSource() const { return source_; }
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width < 0 ? 0 : width; }
  int Height() const { return height_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // Brings the panel list in line with the workers and lays the panels out.
  TRefreshResult Refresh(const TTextMeasure& measure);
  // Every panel laid out for painting, from y = 0 down at the current width.
  std::vector<TPanelLayout> Layouts(const TTextMeasure& measure) const;
  // The panel (as laid out by the last Refresh) that holds the point; -1
  // for none.
  int PanelAt(int x, int y) const;
  // Its worker, or none.
  engine::TDrelm* WorkerAt(int x, int y) const;
  int PanelCount() const { return static_cast<int>(panels_.size()); }

 private:
  struct TPanel {
    engine::TDrelm* Worker = nullptr;
    TPanelRect Rect;
  };
  const TDrelmDisplaySource* source_ = nullptr;
  std::vector<TPanel> panels_;
  int width_ = kNewWidth;
  int height_ = kNewHeight;
  bool enabled_ = true;
};

}  // namespace drelm::client

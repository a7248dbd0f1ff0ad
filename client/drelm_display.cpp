/*
 * Turns each worker's facts into a panel's icon, text and geometry, and keeps the stacked panel
 * rectangles for hit testing. LayOutPanel joins PanelIcon, PanelText and BarFillPixels with the
 * measured text height. Refresh runs it down the source's list to store each panel's rectangle and
 * worker and to settle the control's height, while Layouts repeats the same stacking for painting.
 * PanelAt and WorkerAt read only what the last Refresh stored.
 */
#include "client/drelm_display.h"

#include <algorithm>
#include <cmath>

#include "engine/display_texts.h"
#include "platform/text_format.h"

namespace drelm::client {

namespace {

using engine::DisplayText;

constexpr int kTextLeft = 24;
constexpr int kBarHeight = 18;
constexpr int kMinPanelHeight = 26;

// A server's text as a panel shows it: control characters (a line break in a
// file name would break the layout) become "?", and the text is cut to the
// limit at a character's start.
std::string Shown(const std::string& text) {
  std::string shown = text.substr(0, std::min(text.size(), kPanelFieldLimit));
  if (shown.size() < text.size()) {
    while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
    shown += "...";
  }
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

std::string WithLineBreaks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR directly before an LF is dropped, so CR LF in the composed text becomes the single "\n"
    // that TTextMeasure breaks on; a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

bool IsTransfer(std::uint8_t state) {
  return state == engine::wsDownloading || state == engine::wsDownloadingHTTP || state == engine::wsUploading;
}

std::int64_t BytesSoFar(const TPanelFacts& facts) {
  return facts.State == engine::wsUploading ? facts.BytesSent : facts.BytesReceived;
}

double KilobytesPerSecond(double speed) {
  // NaN, infinity, zero and negative speeds all show as 0 KB/s.
  if (!std::isfinite(speed) || speed <= 0) return 0;
  return speed / 1024.0;
}

std::string StateText(const TPanelFacts& f) {
  using namespace engine;
  const std::string host = Shown(f.Host);
  const std::string path = Shown(f.RemoteDir + f.FileName);
  switch (f.State) {
    case wsError:
      return platform::FormatText(DisplayText(dtError), {host, Shown(f.ErrorMessage)});
    case wsBusy:
      return platform::FormatText(DisplayText(dtBusy), {host});
    case wsConnecting:
      return platform::FormatText(DisplayText(dtConnecting), {host});
    case wsNoLogon:
      return platform::FormatText(DisplayText(dtNoLogin), {host});
    case wsAuthFailed:
      return platform::FormatText(DisplayText(dtCouldNotLogin), {host});
    case wsDisconnected:
      return platform::FormatText(DisplayText(dtDisconnected), {"server"});
    case wsIdle:
      if (f.IdleTimeout > 0)
        return platform::FormatText(DisplayText(dtIdleOfTimeout), {host, f.IdleSeconds, f.IdleTimeout});
      return platform::FormatText(DisplayText(dtIdle), {host, f.IdleSeconds});
    case wsChangingDir:
      return platform::FormatText(DisplayText(dtChangingInto), {host, Shown(f.RemoteDir)});
    case wsListing:
      return platform::FormatText(DisplayText(dtGettingDirList), {host, Shown(f.RemoteDir)});
    case wsExploring:
      return platform::FormatText(DisplayText(dtExploring), {host, path});
    case wsPreparingUpload:
      return platform::FormatText(DisplayText(dtPreparingUpload), {host, path});
    case wsDownloading:
    case wsDownloadingHTTP:
    case wsUploading:
      // Negative byte counts and sizes show as 0, and the upload text is chosen only for
      // wsUploading.
      return platform::FormatText(
          DisplayText(f.State == wsUploading ? dtUploading : dtDownloading),
          {host, Shown(f.FileName), KilobytesPerSecond(f.Speed), std::max<std::int64_t>(BytesSoFar(f), 0),
           std::max<std::int64_t>(f.Size, 0), TimeLeftText(f.TimeLeft)});
    case wsWaitingForLogon:
      return platform::FormatText(DisplayText(dtWaitingForLogin), {host});
    case wsDeletingTree:
      return platform::FormatText(DisplayText(dtRecursiveDeletion), {host, Shown(f.RemoteDir)});
    default:
      return {};
  }
}

}  // namespace

int PanelIcon(const TPanelFacts& facts) {
  static constexpr int kIcons[] = {6, 11, 7, 8, 9, 10, 1, 2, 3, 0, 0, 4, 12, 5, 1, 13};
  // A state past the end of the table gets icon 0.
  return facts.State < std::size(kIcons) ? kIcons[facts.State] : 0;
}

std::string PanelText(const TPanelFacts& facts) {
  std::string text = StateText(facts);
  // Marks wrap the state text in a fixed order: the limit mark is appended, then the main-thread
  // mark is prefixed, then "[R] " outermost, giving "[R] <main mark> <state text> <limit mark>".
  if (facts.SpeedLimit > 0) text += " " + DisplayText(engine::dtSpeedLimitMark);
  if (facts.MainThread) text = DisplayText(engine::dtMainThreadMark) + " " + text;
  if (facts.ReuseWhenDone) text = "[R] " + text;
  return WithLineBreaks(std::move(text));
}

std::string TimeLeftText(std::int32_t seconds) {
  const std::int32_t s = std::max<std::int32_t>(seconds, 0);
  // For example, 3725 seconds gives 01:02:05; hours are not capped at 24.
  return platform::FormatText("%.2d:%.2d:%.2d", {s / 3600, s / 60 % 60, s % 60});
}

int BarFillPixels(std::int64_t bytes, std::int64_t size, int width) {
  if (size < 1 || width <= 0 || bytes <= 0) return 0;
  if (bytes >= size) return width;
  // For example, 1 byte of 3 in 100 pixels rounds 33.3 to 33; the clamp keeps the result within
  // 0..width.
  const double fill = std::round(static_cast<double>(bytes) / static_cast<double>(size) * width);
  return std::clamp(static_cast<int>(fill), 0, width);
}

TPanelLayout LayOutPanel(const TPanelFacts& facts, int top, int width, const TTextMeasure& measure) {
  TPanelLayout layout;
  layout.Icon = PanelIcon(facts);
  layout.Text = PanelText(facts);
  layout.HasBar = IsTransfer(facts.State);
  const int bar = layout.HasBar ? kBarHeight : 0;
  // textRight never falls left of kTextLeft, so a narrow control gives a wrap width of 0 rather
  // than a negative one.
  const int textRight = std::max(width - 1, kTextLeft);
  const int textHeight = std::max(measure.WrappedHeight(layout.Text, textRight - kTextLeft), 0);
  // With top 0, width 200, a transfer and text 30 high: bottom is max(0+30+18+10, 26) = 58, the
  // text box spans y 22..52, and the bar frame spans x 24..196 with 170 pixels inside.
  const int bottom = std::max(top + textHeight + bar + 10, top + kMinPanelHeight);
  layout.Panel = {4, top, std::max(width - 4, 4), bottom};
  layout.TextBox = {kTextLeft, top + bar + 4, textRight, top + bar + 4 + textHeight};
  layout.IconY = top + 4;
  if (layout.HasBar) {
    layout.BarFrame = {kTextLeft, top + 4, std::max(width - 4, kTextLeft), top + 14};
    const int inside = std::max(layout.BarFrame.Right - layout.BarFrame.Left - 2, 0);
    // Uploads count BytesSent and other transfers BytesReceived; 50 of 100 bytes fills 85 of those
    // 170 pixels.
    layout.BarFill = BarFillPixels(BytesSoFar(facts), facts.Size, inside);
    if (facts.State == engine::wsUploading)
      layout.BarColour = TBarColour::Teal;
    else
      layout.BarColour = facts.Resumed ? TBarColour::Green : TBarColour::Blue;
  }
  return layout;
}

void TDrelmDisplay::SetDataSource(const TDrelmDisplaySource* source) {
  source_ = source;
  // Without a source the stored panels go at once, so hit tests find no worker.
  if (source_ == nullptr) panels_.clear();
}

TDrelmDisplay::TRefreshResult TDrelmDisplay::Refresh(const TTextMeasure& measure) {
  TRefreshResult result;
  if (source_ == nullptr) return result;
  const int count = std::max(source_->PanelCount(), 0);
  panels_.resize(static_cast<std::size_t>(count));
  // Workers are updated even while disabled, but new panels keep an empty rectangle, which
  // contains no point, until an enabled Refresh lays them out.
  for (int i = 0; i < count; ++i) panels_[static_cast<std::size_t>(i)].Worker = source_->Worker(i);
  if (!enabled_) return result;
  int total = 0;
  for (int i = 0; i < count; ++i) {
    const TPanelLayout layout = LayOutPanel(source_->Facts(i), total, width_, measure);
    panels_[static_cast<std::size_t>(i)].Rect = layout.Panel;
    total += layout.Panel.Height();
  }
  // With height_ 80, a total of 48..80 keeps the height and only repaints, 40 shrinks it and 100
  // grows it to the total; a total of 0 resizes unless the height already is 0.
  if (total != 0 && total >= height_ - kHeightBand && total <= height_) {
    result.Repaint = count > 0;
  } else if (total != height_) {
    height_ = total;
    result.HeightChanged = true;
    result.Repaint = true;
  }
  return result;
}

std::vector<TPanelLayout> TDrelmDisplay::Layouts(const TTextMeasure& measure) const {
  std::vector<TPanelLayout> layouts;
  if (source_ == nullptr) return layouts;
  const int count = std::max(source_->PanelCount(), 0);
  layouts.reserve(static_cast<std::size_t>(count));
  int top = 0;
  for (int i = 0; i < count; ++i) {
    layouts.push_back(LayOutPanel(source_->Facts(i), top, width_, measure));
    // Stacks by Panel.Bottom from 0 whether or not the display is enabled, matching Refresh's
    // running total of heights.
    top = layouts.back().Panel.Bottom;
  }
  return layouts;
}

int TDrelmDisplay::PanelAt(int x, int y) const {
  for (std::size_t i = 0; i < panels_.size(); ++i)
    if (panels_[i].Rect.Contains(x, y)) return static_cast<int>(i);
  return -1;
}

engine::TDrelm* TDrelmDisplay::WorkerAt(int x, int y) const {
  const int index = PanelAt(x, y);
  return index < 0 ? nullptr : panels_[static_cast<std::size_t>(index)].Worker;
}

}  // namespace drelm::client

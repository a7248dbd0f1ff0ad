#pragma once
// TDataModule1: the settings module. It holds the one key component
// RegSource1 and one registry variable per row of the settings table, and
// handlers that carry the values between the store, the main window, the
// options dialog and the engine controller. Its creation loads every value,
// reads the usage statistics and may start the weekly update check; the
// main window's close and the options dialog's Accept store them all.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/drelm_control.h"
#include "language/message_ids.h"
#include "settings/connect_form.h"
#include "settings/form_reg_controls.h"
#include "settings/options_form.h"
#include "settings/reg_source.h"
#include "settings/reg_variable.h"
#include "settings/settings_clock.h"
#include "settings/settings_window.h"

namespace drelm::settings {

// The gradient caption bar's built-in colours while "Gradient" is empty.
inline constexpr TColor kDefaultGradientFirst = kDefaultCaptionColors.First;
inline constexpr TColor kDefaultGradientSecond = kDefaultCaptionColors.Second;
inline constexpr TColor kDefaultGradientText = kDefaultCaptionColors.Text;

// The usage counters of a run: starts, seconds of running time, and the
// date (eight digits) from which they count.
struct TUsageStatistics {
  std::int32_t Starts = 0;
  std::int32_t Uptime = 0;
  std::string Since;
};

class TDataModule1 {
 public:
  TDataModule1(TSettingsWindow& window, TOptionsForm& options, engine::TDrelmControl& control,
               TSettingsClock clock = TSettingsClock::System());
  ~TDataModule1();
  TDataModule1(const TDataModule1&) = delete;
  TDataModule1& operator=(const TDataModule1&) = delete;

  TRegSource RegSource1;
  // Shows an error of the creation's steps in the application's error box.
  std::function<void(const std::string&)> ShowError;
  // The text of a message of the table (CheckingForUpdate).
  std::function<std::string(language::TMessageId)> Message;

  TRegIntVariable& Int(const std::string& key);
  TRegBoolVariable& Bool(const std::string& key);
  TRegStrVariable& Str(const std::string& key);

  // The module's creation: ReadAll, the statistics, the update check. An
  // error of the first two is shown and ends the sequence.
  void Create();

  // The usage statistics of this run.
  int Starts() const { return starts_; }
  int Uptime() const { return uptime_; }
  const std::string& Since() const { return since_; }
  // The counters as the usage report sends them: the run's seconds so far
  // are included.
  TUsageStatistics UsageCounters() const;
  // The report went out: starts 1, no seconds, counted from now and today.
  void UsageReportSent();
  // At the main window's close: the run's seconds are added and, when
  // "Statistics" is not empty, it takes "%d,%d,%s" of the three.
  void CloseStatistics();
  // Stores every value (the options dialog's Accept, the window's close).
  void WriteAll() { RegSource1.WriteAll(); }

  // A completed download's bytes; the sum returns to 0 when it passes 2^31-1.
  void AddBytesDrelmed(std::int64_t bytes);
  // The defaults of the connect dialog and of new server records.
  TConnectDefaults ConnectDefaults() const;

 private:
  // The variable of `key` as the type its table row gives; std::logic_error
  // when it is of another type ("is not <what> setting").
  template <class TVariable>
  TVariable& Variable(const std::string& key, const char* what) const;
  void Build();
  void Bind();
  void Handle();
  void ReadStatistics();
  void CheckForUpdate();
  void ReadWindowSize();
  void ReadMainFormFont();
  void WriteMainFormFont();
  void ReadGradient();
  void ReadListColumns();
  void ReadProxyMode();
  int ProxyModeFromButtons() const;
  void ReadProxyServer();
  std::string ComposeProxyServer() const;
  void ReadSplitters();
  void ReadLastUpdateCheck();

  TSettingsWindow& window_;
  TOptionsForm& options_;
  engine::TDrelmControl& control_;
  TSettingsClock clock_;
  std::vector<std::unique_ptr<TCustomRegVariable>> variables_;
  std::map<std::string, TCustomRegVariable*> byKey_;
  std::vector<std::unique_ptr<TRegBoundControl>> controls_;

  int starts_ = 0;
  int uptime_ = 0;
  std::string since_;
  std::int64_t startTick_ = 0;
};

}  // namespace drelm::settings

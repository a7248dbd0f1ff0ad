#pragma once
// The client's start-up in its fixed order: splash window, main window
// (FormCreate), options dialog, settings module (every setting loaded and
// applied, usage statistics read), the default queue file, then the connect
// dialog and the other dialogs, with a URL from the command line handed on.
// The event loop itself belongs to the front end. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/main_form.h"
#include "settings/connect_form.h"
#include "settings/data_module.h"
#include "settings/options_form.h"

namespace drelm::client {

// The start-up window with its progress bar (0 to 7).
class TSplash {
 public:
  virtual ~TSplash() = default;
  virtual void Step() = 0;
  virtual void Close() = 0;
};

inline constexpr int kSplashSteps = 7;

struct TProgramHost : TMainFormHost {
  TSplash* Splash = nullptr;
  std::function<std::unique_ptr<TMainView>(TMainForm&)> MakeMainView;
  std::function<std::unique_ptr<forms::TFormView>(settings::TOptionsForm&)> MakeOptionsView;
  std::function<std::unique_ptr<forms::TFormView>(settings::TConnectForm&)> MakeConnectView;
  std::function<std::unique_ptr<TChangeRemoteDirView>(TChangeRemoteDirForm&)> MakeChangeRemoteDirView;
  std::function<std::unique_ptr<forms::TFormView>(TChangeLocalDirForm&)> MakeChangeLocalDirView;
  settings::TOptionsChoosers* Choosers = nullptr;
  // The settings store; empty: the user's own.
  std::filesystem::path SettingsFile;
  settings::TSettingsClock Clock = settings::TSettingsClock::System();
};

class TDrelmProgram {
 public:
  explicit TDrelmProgram(TProgramHost host);
  ~TDrelmProgram();
  TDrelmProgram(const TDrelmProgram&) = delete;
  TDrelmProgram& operator=(const TDrelmProgram&) = delete;

  // Steps 3 to 8 of the program entry; `arguments` are those after the
  // program name (exactly one is a URL to connect to).
  void Start(const std::vector<std::string>& arguments);

  TMainForm& MainForm() { return *mainForm_; }
  settings::TOptionsForm& OptionsForm() { return *optionsForm_; }
  settings::TConnectForm& ConnectForm() { return *connectForm_; }
  settings::TDataModule1& DataModule() { return *dataModule_; }

 private:
  void Step();

  TProgramHost host_;
  // Views after the forms they show, so that they go first.
  std::unique_ptr<TMainForm> mainForm_;
  std::unique_ptr<settings::TOptionsForm> optionsForm_;
  std::unique_ptr<settings::TDataModule1> dataModule_;
  std::unique_ptr<settings::TConnectForm> connectForm_;
  std::unique_ptr<TMainView> mainView_;
  std::unique_ptr<forms::TFormView> optionsView_;
  std::unique_ptr<forms::TFormView> connectView_;
  std::unique_ptr<TChangeRemoteDirView> changeRemoteDirView_;
  std::unique_ptr<forms::TFormView> changeLocalDirView_;
};

}  // namespace drelm::client

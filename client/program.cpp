/*
 * Builds the client's windows and settings in a fixed order, moves the splash on after each stage,
 * and takes them apart again in the destructor. Start creates the main form and its view, then the
 * options dialog, then the settings module that needs both, loads the default queue, then the
 * connect dialog and the two folder dialogs, and last hands a single command-line URL on. Each
 * view comes from a host factory and is attached to its form, so a missing factory leaves that
 * form with a null view. Most later stages reach the main form through mainForm_, so it must exist
 * first.
 */
#include "client/program.h"

namespace drelm::client {

TDrelmProgram::TDrelmProgram(TProgramHost host) : host_(std::move(host)) {}

// The main form's raw pointers to the dialogs and the module are cleared, and each view is
// detached from its form before either is destroyed, so nothing is left pointing at a freed
// object; the main form goes last.
TDrelmProgram::~TDrelmProgram() {
  // The settings module refers to the window and the options dialog.
  dataModule_.reset();
  if (mainForm_) {
    mainForm_->DataModule1 = nullptr;
    mainForm_->ConnectForm = nullptr;
    mainForm_->OptionsForm = nullptr;
  }
  if (mainForm_) mainForm_->ChangeRemoteDirForm.AttachTreeView(nullptr);
  if (mainForm_) mainForm_->ChangeLocalDirForm.AttachView(nullptr);
  changeRemoteDirView_.reset();
  changeLocalDirView_.reset();
  connectView_.reset();
  optionsView_.reset();
  connectForm_.reset();
  optionsForm_.reset();
  if (mainForm_) mainForm_->AttachMainView(nullptr);
  mainView_.reset();
  mainForm_.reset();
}

void TDrelmProgram::Step() {
  // Without a splash the progress steps are simply dropped.
  if (host_.Splash) host_.Splash->Step();
}

void TDrelmProgram::Start(const std::vector<std::string>& arguments) {
  mainForm_ = std::make_unique<TMainForm>(host_);
  if (host_.MakeMainView) mainView_ = host_.MakeMainView(*mainForm_);
  mainForm_->AttachMainView(mainView_.get());
  mainForm_->FormCreate();
  Step();

  optionsForm_ = std::make_unique<settings::TOptionsForm>();
  optionsForm_->WaveFolder = host_.ProgramDir;
  optionsForm_->Choosers = host_.Choosers;
  // These callbacks capture this and read mainForm_, which the destructor keeps alive until after
  // both dialogs are gone.
  optionsForm_->MainCaptionColors = [this] { return mainForm_->CaptionColors(); };
  optionsForm_->OnAcceptColors = [this](const settings::TCaptionColors& colors) {
    mainForm_->SetCaptionColor(0, colors.First);
    mainForm_->SetCaptionColor(1, colors.Second);
    mainForm_->SetCaptionColor(2, colors.Text);
  };
  // A translation failure is shown, but start-up goes on with the dialog's own texts.
  try {
    mainForm_->Resloader1.TranslateForm(*optionsForm_, settings::options_names::kForm);
  } catch (const std::exception& error) {
    mainForm_->ShowError(error.what());
  }
  if (host_.MakeOptionsView) optionsView_ = host_.MakeOptionsView(*optionsForm_);
  optionsForm_->AttachView(optionsView_.get());
  mainForm_->OptionsForm = optionsForm_.get();
  Step();

  dataModule_ = std::make_unique<settings::TDataModule1>(*mainForm_, *optionsForm_, mainForm_->DrelmControl1,
                                                         host_.Clock);
  // An empty path leaves the store at its default root.
  if (!host_.SettingsFile.empty()) {
    dataModule_->RegSource1.Registry.SetRootFile(platform::TRegRoot::CurrentUser, host_.SettingsFile);
  }
  // Both callbacks are set before Create so that errors raised while settings load reach the main
  // window.
  dataModule_->ShowError = [this](const std::string& text) { mainForm_->ShowError(text); };
  dataModule_->Message = [this](language::TMessageId id) { return mainForm_->Message(id); };
  mainForm_->DataModule1 = dataModule_.get();
  dataModule_->Create();
  Step();

  // A damaged or unreadable default queue is passed over without a message.
  int loaded = 0;
  try {
    loaded = mainForm_->LoadQueueFile(host_.ProgramDir + "default.lfq");
  } catch (const std::exception&) {
    loaded = -1;
  }
  // Processing is switched on only for a result of 0 (a missing file or one with no jobs); a file
  // that queued jobs, such as 3, or threw (-1) leaves it as it was.
  if (loaded == 0) mainForm_->SetQueueProcessing(true);

  connectForm_ = std::make_unique<settings::TConnectForm>();
  // Defaults is read from dataModule_ at call time, which is why the connect dialog is built after
  // the module.
  connectForm_->Defaults = [this] { return dataModule_->ConnectDefaults(); };
  connectForm_->MainCaptionColors = [this] { return mainForm_->CaptionColors(); };
  connectForm_->ShowRefusal = [this](const std::string& text) { mainForm_->ShowError(text); };
  connectForm_->ClearFields();
  try {
    mainForm_->Resloader1.TranslateForm(*connectForm_, settings::connect_names::kForm);
  } catch (const std::exception& error) {
    mainForm_->ShowError(error.what());
  }
  if (host_.MakeConnectView) connectView_ = host_.MakeConnectView(*connectForm_);
  connectForm_->AttachView(connectView_.get());
  Step();
  mainForm_->ConnectForm = connectForm_.get();
  // A language file made before a dialog had texts of its own leaves that
  // dialog in English.
  const auto translate = [this](forms::TForm& form, const char* section) {
    try {
      mainForm_->Resloader1.TranslateForm(form, section);
    } catch (const std::exception& error) {
      // Only the missing-section error is silent; any other failure is shown.
      if (std::string(error.what()) != language::kSectionNotFoundText) mainForm_->ShowError(error.what());
    }
  };
  translate(mainForm_->ChangeRemoteDirForm, change_remote_dir_names::kForm);
  translate(mainForm_->ChangeLocalDirForm, change_local_dir_names::kForm);
  // Without a factory the dialog is never attached to a view.
  if (host_.MakeChangeRemoteDirView) {
    changeRemoteDirView_ = host_.MakeChangeRemoteDirView(mainForm_->ChangeRemoteDirForm);
    mainForm_->ChangeRemoteDirForm.AttachTreeView(changeRemoteDirView_.get());
  }
  if (host_.MakeChangeLocalDirView) {
    changeLocalDirView_ = host_.MakeChangeLocalDirView(mainForm_->ChangeLocalDirForm);
    mainForm_->ChangeLocalDirForm.AttachView(changeLocalDirView_.get());
  }
  Step();
  Step();
  // The bookmark manager's creation hands a URL from the command line on.
  if (arguments.size() == 1) mainForm_->ConnectToURL(arguments[0]);
  Step();
  // With 7 Step calls in all, the splash has reached kSplashSteps when it closes.
  if (host_.Splash) host_.Splash->Close();
}

}  // namespace drelm::client

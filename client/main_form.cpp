/*
 * Holds the main window's logic. The constructor connects the transfer controller, the queue, the
 * list models, the logs and the password prompts, then builds the elements and wires each group of
 * commands. FormCreate sets up the state that needs the language texts and the program directory.
 * FormClose saves the unfinished jobs to "default.lfq" before anything is stopped, and refuses the
 * close when that save fails. The destructor stops the web workers, the timers, the directory
 * watch and the transfer workers, in that order. Every call to the view is guarded, because view_
 * may be null.
 */
#include "client/main_form.h"

#include <optional>
#include <stdexcept>

#include "client/byte_size.h"
#include "client/main_form_text_lists.h"
#include "client/queue_file.h"
#include "language/dialog_captions.h"
#include "language/message_table.h"
#include "platform/text_format.h"
#include "platform/thread_priority.h"

namespace drelm::client {

using language::TMessageId;
using settings::TPane;

namespace {

// The menus the language file names, with their sections.
constexpr std::pair<const char*, const char*> kMenus[] = {
    {main_names::kMainMenu, "Mainform.MainMenu"},
    {main_names::kThreadMenu, "Mainform.ThreadPopupMenu"},
    {main_names::kLocalPopupMenu, "Mainform.LocalMenu"},
    {main_names::kRemotePopupMenu, "Mainform.RemoteMenu"},
    {main_names::kTrayMenu, "Mainform.TrayPopupMenu"},
};

// The type buttons of the tool bar and the transfer type each stands for.
constexpr std::pair<const char*, TTransferType> kTypeButtons[] = {
    {main_names::kBinaryTypeButton, TTransferType::Binary},
    {main_names::kAsciiTypeButton, TTransferType::ASCII},
    {main_names::kAutoTypeButton, TTransferType::Auto},
};

// Any pane other than Remote maps to the local list.
const char* ListOf(TPane pane) {
  return pane == TPane::Remote ? main_names::kRemoteList : main_names::kLocalList;
}

}  // namespace

settings::TColor LogLineColor(const std::string& text) {
  // An empty text falls through to black. Example: "< 226 ..." has '2' as its third character and
  // shows green, while "< 550 ..." shows maroon.
  switch (text.empty() ? '\0' : text[0]) {
    case '!':
      return kLogRed;
    case '<':
      return text.size() > 2 && text[2] >= '1' && text[2] <= '3' ? kLogGreen : kLogMaroon;
    case '>':
      return kLogBlue;
    default:
      return kLogBlack;
  }
}

TMainForm::TMainForm(TMainFormHost host) : TForm(main_names::kForm, "DrelmFTP"), host_(std::move(host)) {
  if (host_.Loop) DrelmControl1.AttachTo(*host_.Loop);
  // The queue's observer is set before BindEvents, so the queue lists see events from the start.
  queue_.SetObserver(&queueLists_);
  queue_.BindEvents();
  RegisterListModel(main_names::kQueueList, &queueLists_.QueueModel());
  RegisterListModel(main_names::kFailureList, &queueLists_.FailureModel());
  events_.Bind();
  sounds_ = host_.Sounds;
  recentDownloads_.OnError = [this](const std::string& error) {
    AddLogLine("! Could not add downloaded files to Recent Files: " + error);
  };
  RegisterListModel(main_names::kDownloadList, &events_.Downloads());
  // The design-time values of the controller; the settings replace most.
  DrelmControl1.UseProxy = false;
  DrelmControl1.MaxLogin = 0;
  DrelmControl1.Idletimeout = 30;
  DrelmControl1.LISTcmd = "LIST";
  DrelmControl1.RetryDelay = 5;
  DrelmControl1.MaxThreads = 16;
  DrelmControl1.Port = 21;
  DrelmControl1.ConRetries = 10;
  // A fault in one of the window's own event handlers shows in the log.
  DrelmControl1.OnHandlerFailure = [this](const std::string& text) { AddLogLine("! " + text); };
  // The three log files get the same size cap and timestamps.
  for (services::TLogfile* log : {&CmdLogfile, &DownloadLogfile, &UploadLogfile}) {
    log->MaxSize = 500000;
    log->Timestamp = true;
  }
  Resloader1.StrRes = language::DefaultMessages();
  // The prompts create their views through the host, look up texts through Message, and use the
  // same loader as the window.
  passwordPrompts_.MakeView = host_.MakePasswordView;
  passwordPrompts_.Message = [this](language::TMessageId id) { return Message(id); };
  passwordPrompts_.Loader = &Resloader1;
  BuildElements();
  WireCommands();
  WireLayout();
  WireBrowsing();
  WireSessionEvents();
  WireQueueing();
  WireDownloads();
  BuildFileMenus();
  WireFileCommands();
  BuildOnlineMenus();
  WireOnlineCommands();
  WireBookmarks();
  WireThreadPanel();
  WireQuickConnect();
  WireTray();
}

TMainForm::~TMainForm() {
  // destroying_ is set first, so handlers that run during the teardown can see that the window is
  // going.
  destroying_ = true;
  // The web services' workers stop at once and are waited for.
  searchForms_.clear();
  onlineCheck_.reset();
  if (host_.Loop) {
    // Each timer is cancelled and then set to 0, so its id no longer refers to a live timer.
    for (platform::TLoopId* timer : {&dirListTimer_, &dirUpdateTimer_, &commandListTimer_, &displayTimer_}) {
      host_.Loop->CancelTimer(*timer);
      *timer = 0;
    }
    host_.Loop->Unwatch(watcherWatch_);
  }
  // The change handler is removed before the watched directory is cleared, so no change reaches a
  // window being destroyed.
  DirChangeNotify1.OnChange = nullptr;
  DirChangeNotify1.SetDirectory("");
  // Workers may still deliver into the loop; stop them while the window
  // exists. A failing transfer must not requeue anything meanwhile.
  queue_.Closing = true;
  queue_.SetProcessing(false);
  // The workers are stopped before the events are unbound, so anything they still report meets
  // bound handlers.
  DrelmControl1.StopAllThreads();
  events_.Unbind();
  queue_.UnbindEvents();
  queue_.SetObserver(nullptr);
  DrelmControl1.Detach();
}

void TMainForm::AttachMainView(TMainView* view) {
  view_ = view;
  // The same view serves as the form's view and as the message boxes of the password prompts.
  AttachView(view);
  passwordPrompts_.Boxes = view;
}

void TMainForm::WireCommands() {
  OnClick(main_names::kExitItem, [this] { Exit1Click(); });
  OnClick(main_names::kQuitButton, [this] { Exit1Click(); });
  OnClick(main_names::kTrayShutdownItem, [this] { Shutdown1Click(); });
  OnClick(main_names::kOptionsItem, [this] { Options1Click(); });
  OnClick(main_names::kAboutItem, [this] { About1Click(); });
  OnClick(main_names::kShowHintsItem, [this] { Showhints1Click(); });
  OnClick(main_names::kAutosizeSplitterItem, [this] { AutoFormResizeClick(); });
  OnClick(main_names::kOverviewItem, [this] { OverviewClick(); });
  OnClick(main_names::kKeywordSearchItem, [this] { KeywordSearchClick(); });
  OnClick(main_names::kWebPageItem, [this] { WebPage1Click(); });
  OnClick(main_names::kLanguageInfoItem, [this] { Translation1Click(); });
  OnClick(main_names::kHelpMenu, [this] { Help1Click(); });
  OnClick(main_names::kQueueProcessingButton, [this] {
    SetDown(main_names::kQueueProcessingButton, !Element(main_names::kQueueProcessingButton).Down);
    SetHint(main_names::kQueueProcessingButton,
            Message(QueueProcessingOn() ? TMessageId::QueueProcessingEnabled
                                        : TMessageId::QueueProcessingDisabled));
    if (QueueProcessingOn()) queueTimer_.Disarm();  // the user's choice replaces the timer's
    queue_.SetProcessing(QueueProcessingOn());
  });
  // The transfer switches of the tool bar: resuming on or off, and a group
  // of three type buttons of which exactly one is down.
  OnClick(main_names::kResumeButton, [this] {
    SetDown(main_names::kResumeButton, !Element(main_names::kResumeButton).Down);
    // NoResume follows the button: resuming is off while the button is down.
    queue_.Switches.NoResume = Element(main_names::kResumeButton).Down;
  });
  for (const auto& [button, type] : kTypeButtons) {
    // Each handler captures its own type. A click puts exactly its button down and the other two
    // up.
    OnClick(button, [this, type = type] {
      for (const auto& [other, otherType] : kTypeButtons) SetDown(other, otherType == type);
      queue_.Switches.Type = type;
    });
  }
  // The spinners show their position in their read-only fields; the thread
  // limit goes to the controller.
  OnChange(main_names::kThreadCountSpinner, [this] { ShowThreadLimit(); });
  OnChange(main_names::kAttemptsSpinner, [this] { ShowAttemptLimit(); });
  OnChange(main_names::kTabs, [] {});
}

// ---- start and close --------------------------------------------------------------------

void TMainForm::FormCreate() {
  thread_.Check("TMainForm::FormCreate");
  // The language file is loaded first, so the captions and messages set below come from it.
  ApplyLanguage();
  paneHeaderColour_ = captionColors_.First;
  lockPassword_.clear();
  CmdLogfile.SetFilename(host_.ProgramDir + "ftpcmds.txt");
  DownloadLogfile.SetFilename(host_.ProgramDir + "downloads.txt");
  UploadLogfile.SetFilename(host_.ProgramDir + "uploads.txt");
  customCommandPending_ = false;
  // Ahead of the transfer workers; where raising is not permitted, the
  // workers' own mark as bulk work keeps the window first on wake-ups.
  platform::RaiseCurrentThreadPriority();
  queueTimer_.Disarm();
  lastDisplayRefresh_ = 0;
  collectArchiveMembers_ = false;
  connectedShown_ = false;
  ShowThreadLimit();
  ShowAttemptLimit();
  SetCaption(Name(), Message(TMessageId::NotConnected));
  SetCaption(main_names::kRemoteHeader, Message(TMessageId::NotConnected));
  queue_.UpdateQueueCount();
  if (view_) view_->SetApplicationTitle(Message(TMessageId::TitleNotConnected));
  SetQueueProcessing(false);
  LayOutStatusBar();
  // Not connected: the remote pane and what needs a session stay off.
  EnableByTag(17, true);
  EnableByTag(14, false);
  SetEnabled(main_names::kRemoteList, false);
  // The local pane shows the working directory until the settings choose one.
  DirBrowser1.ChangeDir(DirBrowser1.Directory());
  StartDisplayTimer();
}

void TMainForm::ApplyLanguage() {
  // When the language file loads and is older than required, two warnings go to the log but its
  // texts are still used. Any exception is shown as an error, and the window keeps running with
  // what was loaded so far.
  Resloader1.Filename = host_.ProgramDir + "language.dat";
  Resloader1.RequiredVersion = language::kRequiredLanguageVersion;
  try {
    Resloader1.LoadStrings();
    if (Resloader1.Version < language::kRequiredLanguageVersion) {
      AddLogLine(kOldLanguageFileWarning);
      AddLogLine(kOldLanguageFileAdvice);
    }
    language::LoadTextLists(Resloader1, MainFormTextLists());
    Resloader1.TranslateForm(*this, main_names::kForm);
    for (const auto& [menu, section] : kMenus) {
      forms::TMenuTarget target(*this, menu);
      Resloader1.TranslateMenu(target, section);
    }
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

bool TMainForm::FormClose() {
  thread_.Check("TMainForm::FormClose");
  // The jobs the workers are busy with are saved ahead of the queue, so that
  // the next start resumes them. They stay with their workers until the
  // save has succeeded: a refused close leaves every job where it was.
  try {
    // When this save throws, the error is shown and the close is refused with nothing else
    // changed.
    client::SaveQueueFile(host_.ProgramDir + "default.lfq", DrelmControl1, queue_.UnfinishedJobs());
  } catch (const std::exception& error) {
    ShowError(error.what());
    return false;
  }
  // Their workers are stopped below; what they report meanwhile finds no job.
  queue_.ReturnRunningJobs();
  queue_.ClearQueue();
  queue_.UpdateQueueCount();
  if (host_.Pause) host_.Pause(150);
  if (DataModule1) {
    DataModule1->CloseStatistics();
    // A failure to write the settings is only shown and does not stop the close.
    try {
      DataModule1->WriteAll();
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  // From here on the window is going: a transfer that fails while its worker
  // stops is neither retried nor listed, and nothing new is started.
  queue_.Closing = true;
  queue_.SetProcessing(false);
  StopDisplayTimer();
  DrelmControl1.StopAllThreads();
  closed_ = true;
  return true;
}

void TMainForm::Exit1Click() {
  // The window quits only when FormClose agreed to close.
  if (FormClose() && view_) view_->Quit();
}

void TMainForm::Shutdown1Click() {
  // The shutdown item quits the view without calling FormClose itself.
  if (view_) view_->Quit();
}

// ---- commands ------------------------------------------------------------------------

void TMainForm::Options1Click() {
  if (!OptionsForm) return;
  // The focus moves to the log box before the dialog opens.
  Focus(main_names::kLogBox);
  // The settings are written only when the dialog ends with OK.
  if (OptionsForm->Execute() == forms::mrOK && DataModule1) {
    try {
      DataModule1->WriteAll();
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
}

void TMainForm::About1Click() {
  // Without a data module the shown total is 0.
  const std::int32_t bytes = DataModule1 ? DataModule1->Int("BytesDrelmed").Value() : 0;
  std::vector<std::string> lines = {
      "DrelmFTP",
      "Version " + std::to_string(language::kProgramVersion),
      FormatByteSize(bytes) + " drelmed so far...",
      platform::FormatText(Message(TMessageId::LanguageLine), {Resloader1.Language}),
  };
  if (view_) view_->ShowAbout(lines);
}

void TMainForm::Showhints1Click() {
  // The new state is the opposite of the current checkmark.
  const bool on = !Checked(main_names::kShowHintsItem);
  SetShowHints(on);
}

void TMainForm::AutoFormResizeClick() {
  if (!DataModule1) return;
  settings::TRegBoolVariable& autoSize = DataModule1->Bool("AutoSizeForm");
  autoSize.SetValue(!autoSize.Value());
}

void TMainForm::OverviewClick() {
  // Without a desktop service nothing happens. A failed open is shown as an error.
  if (host_.Desktop && !host_.Desktop->Open(host_.HelpFile)) ShowError("Cannot open " + host_.HelpFile);
}

void TMainForm::KeywordSearchClick() {
  const std::string target = host_.HelpFile + "#keywords";
  if (host_.Desktop && !host_.Desktop->Open(target)) ShowError("Cannot open " + target);
}

void TMainForm::WebPage1Click() {
  if (host_.Desktop && !host_.Desktop->Open(kProductWebPage))
    ShowError(std::string("Cannot open ") + kProductWebPage);
}

void TMainForm::Translation1Click() {
  ShowMessageBox(platform::FormatText(kTranslationInfoFormat,
                                      {Resloader1.Language, language::kProgramVersion, Resloader1.Version,
                                       Resloader1.AuthorName, Resloader1.AuthorMail}),
                 language::mkInformation, forms::bsOK);
}

void TMainForm::Help1Click() {
  // The item is enabled only when a language file version was loaded.
  SetEnabled(main_names::kLanguageInfoItem, Resloader1.Version != language::kNoLanguageVersion);
}

// ---- shared ------------------------------------------------------------------------------

int TMainForm::ShowMessageBox(const std::string& text, language::TMessageKind kind,
                              forms::TButtonSet buttons) {
  // Without a view every box counts as cancelled.
  if (!view_) return forms::mrCancel;
  return view_->MessageBox(text, language::DialogCaption(kind), kind, buttons);
}

void TMainForm::ShowError(const std::string& text) { ShowMessageBox(text, language::mkError, forms::bsOK); }

void TMainForm::AddLogLine(const std::string& text) {
  thread_.Check("TMainForm::AddLogLine");
  // Empty texts are dropped and never reach the log.
  if (text.empty()) return;
  // The oldest line is removed only once the size exceeds kMaxLogLines, so the log settles at
  // kMaxLogLines + 1 lines. The view deletes its first line in step with the stored lines.
  if (logLines_.size() > kMaxLogLines) {
    logLines_.erase(logLines_.begin());
    if (view_) view_->DeleteFirstLogLine();
  }
  logLines_.push_back(text);
  if (view_) view_->AppendLogLine(text, LogLineColor(text));
}

void TMainForm::SetQueueProcessing(bool on) {
  thread_.Check("TMainForm::SetQueueProcessing");
  // The button is shown up while processing is on.
  SetDown(main_names::kQueueProcessingButton, !on);
  queue_.SetProcessing(on);
}

int TMainForm::LoadQueueFile(const std::string& fileName) {
  thread_.Check("TMainForm::LoadQueueFile");
  return client::LoadQueueFile(fileName, DrelmControl1, queue_, DrelmControl1.Mode,
                               [this](const std::string& line) { AddLogLine("! " + line); });
}

void TMainForm::SaveQueueFile(const std::string& fileName) {
  thread_.Check("TMainForm::SaveQueueFile");
  client::SaveQueueFile(fileName, DrelmControl1, queue_);
}

// ---- what the settings apply ------------------------------------------------------------------

void TMainForm::SetShowHints(bool on) {
  showHints_ = on;
  SetCheckedQuietly(main_names::kShowHintsItem, on);
}

void TMainForm::SetThreadSpinner(int position) {
  SetValue(main_names::kThreadCountSpinner, position);
  ShowThreadLimit();
}

void TMainForm::SetAttemptsSpinner(int position) {
  SetValue(main_names::kAttemptsSpinner, position);
  ShowAttemptLimit();
}

// The spinners show their position in their read-only fields; the thread
// limit bounds the controller and the queue's dispatch, the attempt limit is
// what new jobs get.
void TMainForm::ShowThreadLimit() {
  SetText(main_names::kThreadCountEdit, std::to_string(Value(main_names::kThreadCountSpinner)));
  // The spinner's position is narrowed to 16 bits for the controller, and the queue gets the full
  // value.
  DrelmControl1.MaxThreads = static_cast<std::uint16_t>(Value(main_names::kThreadCountSpinner));
  queue_.SetMaxThreads(Value(main_names::kThreadCountSpinner));
}

void TMainForm::ShowAttemptLimit() {
  SetText(main_names::kAttemptsEdit, std::to_string(Value(main_names::kAttemptsSpinner)));
  queue_.SetMaxAttempts(Value(main_names::kAttemptsSpinner));
}

void TMainForm::SetLogActive(settings::TLogKind log, bool active) {
  services::TLogfile& file = log == settings::TLogKind::Commands    ? CmdLogfile
                             : log == settings::TLogKind::Downloads ? DownloadLogfile
                                                                    : UploadLogfile;
  file.SetActive(active);
}

void TMainForm::SetAutoSizeChecked(bool checked) {
  SetCheckedQuietly(main_names::kAutosizeSplitterItem, checked);
}

void TMainForm::SetDirectoriesFirst(TPane pane, bool first) {
  // Index 1 holds the remote pane and index 0 the local one. The pane is sorted again at once.
  dirsFirst_[pane == TPane::Remote] = first;
  SortPane(pane);
}

int TMainForm::ColumnWidth(TPane pane, int column) const {
  // An attached view's width takes precedence; without a view the width last stored by
  // SetColumnWidth is returned.
  if (view_) return view_->ColumnWidth(ListOf(pane), column);
  return columnWidths_[pane == TPane::Remote][column];
}

void TMainForm::SetColumnWidth(TPane pane, int column, int width) {
  columnWidths_[pane == TPane::Remote][column] = width;
  if (view_) view_->SetColumnWidth(ListOf(pane), column, width);
}

settings::TWindowSize TMainForm::WindowSize() const {
  return view_ ? view_->WindowSize() : settings::TWindowSize{};
}

void TMainForm::MaximizeWindow() {
  if (view_) view_->MaximizeWindow();
}

void TMainForm::SetWindowSize(int width, int height) {
  if (view_) view_->SetWindowSize(width, height);
}

void TMainForm::SetMainFont(const settings::TFontChoice& font) {
  if (view_) view_->SetMainFont(font);
}

void TMainForm::SetCaptionColor(int index, settings::TColor color) {
  (index == 0 ? captionColors_.First : index == 1 ? captionColors_.Second : captionColors_.Text) = color;
  if (index == 0) paneHeaderColour_ = color;
  if (view_) view_->SetCaptionColors(captionColors_);
}

void TMainForm::SetURLSnatcher(bool on) {
  // An unchanged setting returns early, so the log gets no repeated line.
  if (urlSnatcher_ == on) return;
  urlSnatcher_ = on;
  SetCheckedQuietly(main_names::kUrlSnatcherItem, on);
  SetCheckedQuietly(main_names::kTrayUrlSnatcherItem, on);
  AddLogLine(Message(on ? TMessageId::UrlSnatcherOn : TMessageId::UrlSnatcherOff));
  if (!on || !view_) return;
  // What the clipboard held before is not taken.
  view_->ClearClipboard();
  // The last seen clipboard text is forgotten along with the clipboard.
  lastClipboardText_.clear();
  // The note about the focus is logged at most once.
  if (view_->ClipboardNeedsFocus() && !clipboardFocusNoted_) {
    clipboardFocusNoted_ = true;
    AddLogLine(kSnatcherFocusNote);
  }
}

int TMainForm::Splitter(int index) const {
  // Index 3 is the selected tab rather than a splitter, and it is read from the form.
  if (index == 3) return Value(main_names::kTabs);
  return view_ ? view_->Splitter(index) : 0;
}

bool TMainForm::ApplySplitter(int index, int value) {
  if (index == 3) {
    // The tab index is accepted only from 0 to 3. Every other index reports success, even without
    // a view.
    if (value < 0 || value > 3) return false;
    SetValue(main_names::kTabs, value);
    return true;
  }
  if (view_) view_->SetSplitter(index, value);
  return true;
}

}  // namespace drelm::client

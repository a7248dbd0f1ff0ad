// The text viewers the main window opens: local files (the local pane's
// "View File", ".NFO" and ".DIZ" files, the log files) loaded at once, and
// a remote file streamed line by line by the main connection.
#include "client/main_form.h"
#include "engine/worker.h"

namespace drelm::client {

TTextViewer& TMainForm::OpenViewer(const std::string& caption) {
  auto viewer = std::make_unique<TTextViewer>();
  TTextViewer& made = *viewer;
  viewers_.push_back(std::move(viewer));
  made.SetCaption(made.Name(), caption);
  try {
    if (Resloader1.FileExists()) {
      forms::TMenuTarget menu(made, viewer_names::kMainMenu);
      Resloader1.TranslateMenu(menu, std::string(viewer_names::kForm) + ".MainMenu");
    }
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  made.OnClosed = [this](TTextViewer& closed) { ViewerClosed(&closed); };
  if (host_.MakeTextViewerView) made.OwnedView = host_.MakeTextViewerView(made);
  return made;
}

void TMainForm::ViewerClosed(TTextViewer* viewer) {
  if (viewer == viewFileWindow_) viewFileWindow_ = nullptr;
  // The window is still inside its own close handling: it goes at the next turn.
  auto drop = [this, viewer] {
    std::erase_if(viewers_, [viewer](const auto& held) { return held.get() == viewer; });
  };
  if (host_.Loop)
    host_.Loop->Post(drop);
  else
    drop();
}

void TMainForm::ViewLocalFile(const std::string& path) {
  std::optional<TFileText> text = ReadFileText(path);
  if (!text) return;
  TTextViewer& viewer = OpenViewer(path);
  viewer.Load(std::move(text->Bytes), text->Truncated);
  if (viewer.ViewerView()) viewer.ViewerView()->ShowViewer();
}

void TMainForm::ViewFile1Click() {
  const engine::TDirListEntry* entry = localPane_.Entry(localPane_.FirstSelected());
  // The name in the pane's own folder (the process's working directory
  // follows other things too).
  if (entry && entry->Name != ".." && entry->Name.find('/') == std::string::npos)
    ViewLocalFile(DirBrowser1.Directory() + entry->Name);
}

void TMainForm::ViewFile2Click() {
  if (!DrelmControl1.Connected()) return;
  const engine::TDirListEntry* entry = remotePane_.Entry(remotePane_.FirstSelected());
  if (entry && !entry->Name.empty()) DrelmControl1.ViewFile(entry->Name);
}

void TMainForm::ShowLogfile(int tag) {
  const services::TLogfile* log = tag == -1   ? &CmdLogfile
                                  : tag == -2 ? &DownloadLogfile
                                  : tag == -3 ? &UploadLogfile
                                              : nullptr;
  if (log) ViewLocalFile(log->Filename());
}

void TMainForm::DrelmControl1ViewFile(engine::TDrelm& sender) {
  if (destroying_) return;
  switch (sender.Job.ViewPhase) {
    case 1: {
      TTextViewer& viewer = OpenViewer(sender.Job.FileName);
      viewFileWindow_ = &viewer;
      if (viewer.ViewerView()) viewer.ViewerView()->ShowViewer();
      viewer.SetCanClose(false);
      break;
    }
    case 2:
      if (viewFileWindow_) {
        viewFileWindow_->EndOfLines();
        viewFileWindow_->SetCanClose(true);
      }
      break;
    default:
      if (viewFileWindow_) viewFileWindow_->AddLine(sender.Report().LastResponse);
      break;
  }
}

}  // namespace drelm::client

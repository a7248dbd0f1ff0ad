// The Downloads tab: "Clear List", "Show Archive Details", and the members of
// the archive selected in the Downloads list, read by the archive viewer
// into "DetailsListview".
#include "client/main_form.h"

namespace drelm::client {

void TMainForm::WireDownloads() {
  Add(main_names::kDownloadsToolBar, forms::TElementKind::ToolBar, main_names::kDownloadsPage);
  Add(main_names::kClearDownloadsButton, forms::TElementKind::ToolButton, main_names::kDownloadsToolBar,
      "Clear List")
      .Hint = "Clear List";
  forms::TElement& details = Add(main_names::kShowArchiveButton, forms::TElementKind::ToolButton,
                                 main_names::kDownloadsToolBar, "Show Archive Details");
  details.Hint = "Show Archive Details";
  details.Toggle = true;
  details.Down = true;
  RegisterListModel(main_names::kArchiveDetailsList, &archiveMembers_);
  events_.ArchiveViewer().OnFileInfo = [this](services::TArchiveViewer&, const services::TFileInfo& info) {
    ArchiveViewer1FileInfo(info);
  };
  OnClick(main_names::kClearDownloadsButton, [this] { ToolButton2Click(); });
  OnClick(main_names::kShowArchiveButton, [this] { ShowArcButtonClick(); });
}

void TMainForm::ToolButton2Click() {
  Downloads().Clear();
  archiveMembers_.Clear();
}

void TMainForm::ShowArcButtonClick() {
  SetArchiveDetailsVisible(!Element(main_names::kShowArchiveButton).Down);
}

bool TMainForm::ArchiveDetailsVisible() const { return Element(main_names::kShowArchiveButton).Down; }

void TMainForm::SetArchiveDetailsVisible(bool visible) {
  SetDown(main_names::kShowArchiveButton, visible);
  SetVisible(main_names::kArchiveDetailsList, visible);
}

// The row whose state changed: the focused row when it is selected, else
// the first selected one.
void TMainForm::DownloadListViewChange() {
  thread_.Check("TMainForm::DownloadListViewChange");
  if (!ArchiveDetailsVisible() || destroying_) return;
  const TDownloadList& downloads = events_.Downloads();
  int row = downloads.FocusedRow();
  if (!downloads.Selected(row)) row = downloads.FirstSelected();
  if (row < 0 || row >= downloads.RowCount()) return;
  services::TArchiveViewer& viewer = events_.ArchiveViewer();
  archiveMembers_.BeginUpdate();
  collectArchiveMembers_ = true;
  viewer.Filename = downloads.Text(row, 0);
  viewer.Examine();
  archiveMembers_.EndUpdate();
  collectArchiveMembers_ = false;
}

void TMainForm::ArchiveViewer1FileInfo(const services::TFileInfo& info) {
  if (collectArchiveMembers_) archiveMembers_.Add(info.Filename, info.Size);
}

}  // namespace drelm::client

// The main window's layout rules: the header strips of the two file panes
// follow the focus, the status bar's panels line up with the tab area and
// the local pane, and "Autosize Splitter" shares the panes' width evenly.
#include <algorithm>

#include "client/main_form.h"

namespace drelm::client {

void TMainForm::WireLayout() {
  Mutable(main_names::kLocalHeader).Value = static_cast<int>(kButtonFaceColour);
  Mutable(main_names::kRemoteHeader).Value = static_cast<int>(kButtonFaceColour);
  OnEnter(main_names::kLocalList, [this] { LocalListViewEnter(); });
  OnExit(main_names::kLocalList, [this] { LocalListViewExit(); });
  OnEnter(main_names::kRemoteList, [this] { RemoteListViewEnter(); });
  OnExit(main_names::kRemoteList, [this] { RemoteListViewExit(); });
  OnClick(main_names::kLocalHeader, [this] { Panel6Click(); });
  OnClick(main_names::kRemoteHeader, [this] { Panel7Click(); });
  OnDoubleClick(main_names::kLocalHeader, [this] { ChangeLocalDirClick(); });
  OnDoubleClick(main_names::kRemoteHeader, [this] { Panel7DblClick(); });
}

// ---- status bar ------------------------------------------------------------------------

void TMainForm::LayOutStatusBar() {
  if (!view_) return;
  view_->SetStatusPanelWidth(1, kSpeedButtonPanelWidth);
  SplitterMoved();
}

void TMainForm::SplitterMoved() {
  if (!view_) return;
  // Panels 1 and 2 together lie under the local pane, panel 0 under the tab area.
  view_->SetStatusPanelWidth(0, view_->ControlWidth(main_names::kTabs) + 2);
  // A local pane narrower than panel 1 leaves panel 2 empty rather than of negative width.
  view_->SetStatusPanelWidth(
      2, std::max(0, view_->ControlWidth(main_names::kLocalList) - view_->StatusPanelWidth(1) + 1));
  StatusBar1Resize();
}

void TMainForm::StatusBar1Resize() {
  if (view_) view_->SetStatusControlLeft(main_names::kLocalUpdatesButton, view_->StatusPanelWidth(0) + 3);
}

void TMainForm::FormResize() {
  if (view_ && Checked(main_names::kAutosizeSplitterItem)) {
    const int sum =
        view_->ControlWidth(main_names::kLocalList) + view_->ControlWidth(main_names::kRemoteList);
    view_->SetSplitter(1, sum / 2);
  }
  SplitterMoved();
}

// ---- header strips -----------------------------------------------------------------------

void TMainForm::LocalListViewEnter() {
  remoteFocused_ = false;
  SetValue(main_names::kLocalHeader, static_cast<int>(paneHeaderColour_));
  SetEnabled(main_names::kRefreshButton, true);
}

void TMainForm::LocalListViewExit() {
  SetValue(main_names::kLocalHeader, static_cast<int>(kButtonFaceColour));
}

void TMainForm::RemoteListViewEnter() {
  remoteFocused_ = true;
  SetValue(main_names::kRemoteHeader, static_cast<int>(paneHeaderColour_));
  SetEnabled(main_names::kRefreshButton, DrelmControl1.Connected());
}

void TMainForm::RemoteListViewExit() {
  SetValue(main_names::kRemoteHeader, static_cast<int>(kButtonFaceColour));
}

void TMainForm::Panel6Click() { Focus(main_names::kLocalList); }

void TMainForm::Panel7Click() {
  const forms::TElement& remote = Element(main_names::kRemoteList);
  if (remote.Enabled && remote.Visible) Focus(main_names::kRemoteList);
}

void TMainForm::Panel7DblClick() {
  if (Enabled(main_names::kChangeDirButton)) ChangeRemoteDirClick();
}

}  // namespace drelm::client

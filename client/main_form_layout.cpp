// The main window's layout rules: the header strips of the two file panes
// follow the focus, the status bar's panels line up with the tab area and
// the local pane, and "Autosize Splitter" shares the panes' width evenly.
#include <algorithm>

#include "client/main_form.h"

namespace drelm::client {

void TMainForm::WireLayout() {
  Mutable("Panel6").Value = static_cast<int>(kButtonFaceColour);
  Mutable("Panel7").Value = static_cast<int>(kButtonFaceColour);
  OnEnter("LocalListView", [this] { LocalListViewEnter(); });
  OnExit("LocalListView", [this] { LocalListViewExit(); });
  OnEnter("RemoteListView", [this] { RemoteListViewEnter(); });
  OnExit("RemoteListView", [this] { RemoteListViewExit(); });
  OnClick("Panel6", [this] { Panel6Click(); });
  OnClick("Panel7", [this] { Panel7Click(); });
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
  view_->SetStatusPanelWidth(0, view_->ControlWidth("PageControl1") + 2);
  // A local pane narrower than panel 1 leaves panel 2 empty rather than of negative width.
  view_->SetStatusPanelWidth(2, std::max(0, view_->ControlWidth("LocalListView") - view_->StatusPanelWidth(1) + 1));
  StatusBar1Resize();
}

void TMainForm::StatusBar1Resize() {
  if (view_) view_->SetStatusControlLeft("SpeedButton1", view_->StatusPanelWidth(0) + 3);
}

void TMainForm::FormResize() {
  if (view_ && Checked("AutoFormResize")) {
    const int sum = view_->ControlWidth("LocalListView") + view_->ControlWidth("RemoteListView");
    view_->SetSplitter(1, sum / 2);
  }
  SplitterMoved();
}

// ---- header strips -----------------------------------------------------------------------

void TMainForm::LocalListViewEnter() {
  SetValue("Panel6", static_cast<int>(paneHeaderColour_));
  SetEnabled("RefreshButton", true);
}

void TMainForm::LocalListViewExit() { SetValue("Panel6", static_cast<int>(kButtonFaceColour)); }

void TMainForm::RemoteListViewEnter() {
  SetValue("Panel7", static_cast<int>(paneHeaderColour_));
  SetEnabled("RefreshButton", DrelmControl1.Connected());
}

void TMainForm::RemoteListViewExit() { SetValue("Panel7", static_cast<int>(kButtonFaceColour)); }

void TMainForm::Panel6Click() { Focus("LocalListView"); }

void TMainForm::Panel7Click() {
  const forms::TElement& remote = Element("RemoteListView");
  if (remote.Enabled && remote.Visible) Focus("RemoteListView");
}

}  // namespace drelm::client

#pragma once
// The front end's side of the thread panel: it refreshes the display
// (TDrelmDisplay::Refresh with its own text measure), resizes the control
// when its height changed and repaints it. Main thread only.
namespace drelm::client {

class TThreadDisplayView {
 public:
  virtual ~TThreadDisplayView() = default;
  virtual void RefreshThreadDisplay() = 0;
};

}  // namespace drelm::client

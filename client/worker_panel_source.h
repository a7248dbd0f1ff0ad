#pragma once
// The controller's workers as the thread panel shows them. Figures that
// change all the time (state, bytes, speed, time left, the transfer's size)
// come from the workers' Progress() and Controls() atomics at each refresh;
// the texts of the job (folder, file name, error message) are copied while
// the worker waits in a hand-over (Remember, called from the state-change
// event), because the worker may change its job while it runs.
//
// Threads: main thread only; the worker's side takes no lock.
#include <map>
#include <string>

#include "client/drelm_display.h"
#include "engine/drelm_control.h"

namespace drelm::client {

class TWorkerPanelSource final : public TDrelmDisplaySource {
 public:
  explicit TWorkerPanelSource(const engine::TDrelmControl& control) : control_(control) {}

  // In a hand-over with the worker: keeps the texts its panel shows.
  void Remember(const engine::TDrelm& worker);
  // Drops what is kept for workers the controller no longer lists.
  void ForgetEnded();

  int PanelCount() const override { return control_.ThreadCount(); }
  TPanelFacts Facts(int index) const override;
  engine::TDrelm* Worker(int index) const override;

 private:
  struct TJobTexts {
    std::string RemoteDir;
    std::string FileName;
    std::string ErrorMessage;
  };
  const engine::TDrelmControl& control_;
  std::map<const engine::TDrelm*, TJobTexts> texts_;
};

}  // namespace drelm::client

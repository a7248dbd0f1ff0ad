/*
 * Supplies the thread panel with one TPanelFacts per controller worker, indexed the way the
 * controller lists its threads. The changing figures are read with relaxed atomic loads on each
 * Facts call. The job texts come from copies that Remember stores, keyed by the worker's address.
 * ForgetEnded drops the copies of workers the controller no longer lists.
 */
#include "client/worker_panel_source.h"

#include <algorithm>

#include "engine/server_info.h"

namespace drelm::client {

void TWorkerPanelSource::Remember(const engine::TDrelm& worker) {
  TJobTexts& texts = texts_[&worker];
  // Each text is cut to kPanelFieldLimit + 1 characters; substr keeps the whole string when it is
  // shorter.
  texts.RemoteDir = worker.Job.RemoteDir.substr(0, kPanelFieldLimit + 1);
  texts.FileName = worker.Job.FileName.substr(0, kPanelFieldLimit + 1);
  texts.ErrorMessage = worker.Report().ErrorMessage.substr(0, kPanelFieldLimit + 1);
}

void TWorkerPanelSource::ForgetEnded() {
  std::erase_if(texts_, [this](const auto& entry) { return !control_.IsThread(entry.first); });
}

// An index outside 0 to ThreadCount() - 1 gives nullptr, which Facts turns into a default
// TPanelFacts.
engine::TDrelm* TWorkerPanelSource::Worker(int index) const {
  return index >= 0 && index < control_.ThreadCount() ? control_.Threads(index) : nullptr;
}

TPanelFacts TWorkerPanelSource::Facts(int index) const {
  TPanelFacts facts;
  const engine::TDrelm* worker = Worker(index);
  if (worker == nullptr) return facts;
  const engine::TWorkerProgress& progress = worker->Progress();
  const engine::TWorkerControls& controls = worker->Controls();
  // Relaxed loads give each figure on its own, not a snapshot: the bytes and the size read here
  // may come from different moments of the transfer.
  facts.State = progress.State.load(std::memory_order_relaxed);
  facts.Speed = progress.Speed.load(std::memory_order_relaxed);
  facts.BytesReceived = progress.BytesReceived.load(std::memory_order_relaxed);
  facts.BytesSent = progress.BytesSent.load(std::memory_order_relaxed);
  facts.TimeLeft = progress.TimeLeft.load(std::memory_order_relaxed);
  facts.IdleSeconds = progress.IdleSeconds.load(std::memory_order_relaxed);
  facts.Resumed = progress.Resumed.load(std::memory_order_relaxed);
  facts.Size = progress.TransferSize.load(std::memory_order_relaxed);
  facts.IdleTimeout = controls.IdleTimeout.load(std::memory_order_relaxed);
  facts.SpeedLimit = controls.SpeedLimit.load(std::memory_order_relaxed);
  facts.ReuseWhenDone = controls.ReuseWhenDone.load(std::memory_order_relaxed);
  facts.MainThread = worker == control_.MainThread();
  if (worker->ServerInfo != nullptr) facts.Host = worker->ServerInfo->Hostname;
  // A worker that never passed through Remember shows empty texts.
  if (const auto found = texts_.find(worker); found != texts_.end()) {
    facts.RemoteDir = found->second.RemoteDir;
    facts.FileName = found->second.FileName;
    facts.ErrorMessage = found->second.ErrorMessage;
  }
  return facts;
}

}  // namespace drelm::client

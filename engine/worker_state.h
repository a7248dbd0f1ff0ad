#pragma once
// The state numbers of a worker, as the status panel shows them.
#include <cstdint>

#include "engine/job_kinds.h"

namespace drelm::engine {

enum TWorkerState : std::uint8_t {
  wsError = 0,
  wsBusy = 1,
  wsConnecting = 2,
  wsNoLogon = 3,  // never entered by a worker; the panel has a text for it
  wsAuthFailed = 4,
  wsDisconnected = 5,
  wsIdle = 6,
  wsChangingDir = 7,
  wsListing = 8,
  wsExploring = 9,
  wsPreparingUpload = 10,
  wsDownloading = 11,
  wsDownloadingHTTP = 12,
  wsUploading = 13,
  wsWaitingForLogon = 14,
  wsDeletingTree = 15,
};

// The state a worker enters for a job kind (known kinds only).
constexpr TWorkerState StateOfJobKind(std::uint8_t kind) {
  switch (kind) {
    case jkIdle:
      return wsIdle;
    case jkScanIncoming:
      return wsExploring;
    case jkChangeDir:
      return wsChangingDir;
    case jkList:
      return wsListing;
    case jkExplore:
      return wsExploring;
    case jkLocExplore:
      return wsPreparingUpload;
    case jkDownload:
      return wsDownloading;
    case jkUpload:
      return wsUploading;
    case jkRecDelete:
      return wsDeletingTree;
    default:
      return wsBusy;  // jkCustom, jkViewFile
  }
}

}  // namespace drelm::engine

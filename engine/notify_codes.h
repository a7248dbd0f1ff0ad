#pragma once
// The numbered notifications a worker sends to its owner. Codes above
// ncFailureThreshold report failures and put the worker in state 0 first.
#include <cstdint>
#include <optional>

#include "engine/job_kinds.h"

namespace drelm::engine {

enum TNotifyCode : int {
  ncConnecting = 1124,  // a logon attempt starts
  ncConnected = 1125,   // control connection open, before the greeting
  ncLoggedOn = 1126,    // logon succeeded (clear)
  ncKeepAlive = 1127,   // a keep-alive NOOP is about to be sent
  ncDownloadBegins = 1128,
  ncDownloadDone = 1129,  // (clear)
  ncResponse = 1130,      // a reply line, or a listing line that failed to parse
  ncDirListed = 1131,     // (clear)
  ncDirChanged = 1132,    // (clear)
  ncCommandSent = 1133,
  ncThreadEnds = 1134,  // carries no job
  ncUploadBegins = 1135,
  ncUploadDone = 1136,  // (clear)
  // Carries a new job (a tree walk's file, or after a resume mismatch a copy
  // of the running download with jfNoResume set). The worker owns that job
  // object and frees it once the notification has returned: a receiver that
  // keeps it clones it (TFTPJob::Clone) inside its handler.
  ncNewJob = 1137,
  ncNeedJob = 1138,  // idle, asking for work
  ncAuthFailed = 1140,
  ncDisconnected = 1141,
  ncSpaceLow = 1144,  // the download goes on: its job is not cleared
  ncStateChanged = 1145,
  ncLogonAttemptFailed = 1146,
  ncCustomDone = 1147,  // (clear)
  ncResumeMismatch = 1148,
  ncDownloadSkipped = 1149,  // (clear)
  ncFoundFile = 1150,
  ncExploreDone = 1151,     // (clear)
  ncLocExploreDone = 1152,  // (clear)
  ncRecDeleteDone = 1153,   // (clear)
  ncViewFile = 1154,        // (clear at the end)

  ncFailureThreshold = 1224,
  ncSocketError = 1225,
  ncDirChangeRefused = 1226,  // (clear)
  ncUploadFailed = 1229,      // (clear)
  ncLogonGivenUp = 1232,      // (clear)
  ncDownloadFailed = 1233,    // (clear)
  ncAbend = 1234,             // (clear)
  ncDirListFailed = 1236,     // (clear)
  ncDiskFull = 1237,          // (clear)
  ncExploreFailed = 1238,     // (clear)
  ncMakeDirFailed = 1239,
  ncLocExploreFailed = 1240,  // (clear)
  ncRecDeleteFailed = 1241,   // (clear)
};

// The failure that ends a job of this kind; none for command lists and file
// views, which end a failure without a notification of their own.
constexpr std::optional<TNotifyCode> FailureCodeOfJobKind(std::uint8_t kind) {
  switch (kind) {
    case jkChangeDir:
      return ncDirChangeRefused;
    case jkList:
      return ncDirListFailed;
    case jkDownload:
      return ncDownloadFailed;
    case jkUpload:
      return ncUploadFailed;
    case jkExplore:
    case jkScanIncoming:
      return ncExploreFailed;
    case jkLocExplore:
      return ncLocExploreFailed;
    case jkRecDelete:
      return ncRecDeleteFailed;
    default:
      return std::nullopt;
  }
}

}  // namespace drelm::engine

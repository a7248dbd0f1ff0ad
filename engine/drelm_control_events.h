#pragma once
// The events of the engine controller (drelm_control.h), in their published
// order. Every one fires in the main thread while the worker that caused it
// waits, so a handler may read and change the worker and its job. An event
// without a handler is skipped; an exception thrown by a handler is dropped
// (the worker goes on as if it had returned) after it has been reported
// through the controller's OnHandlerFailure.
#include <functional>

namespace drelm::engine {

class TDrelm;
class TFTPJob;

using TDrelmEvent = std::function<void(TDrelm& sender)>;
// `data` is the worker's own job, or for OnNewJob the job the worker made: it
// is valid only while the handler runs, so a receiver keeps a Clone of it.
using TDrelmJobEvent = std::function<void(TDrelm& sender, TFTPJob& data)>;
// The sender as a plain object (the worker, for OnChange), so that a handler
// may also serve senders of other kinds, such as a display timer.
using TNotifyEvent = std::function<void(void* sender)>;

struct TDrelmControlEvents {
  TDrelmEvent OnRecDelete;
  TDrelmEvent OnRecDeleteFailed;
  TNotifyEvent OnChange;
  TDrelmEvent OnEndExplore;
  TDrelmEvent OnEndLocExplore;
  TDrelmEvent OnNoDirList;
  TDrelmEvent OnConnect;
  TDrelmEvent OnConnecting;
  TDrelmEvent OnLogin;
  TDrelmEvent OnNoLogin;
  TDrelmEvent OnKeepAlive;
  TDrelmEvent OnAbend;
  TDrelmEvent OnDirList;
  TDrelmEvent OnResponse;
  TDrelmEvent OnChangeDir;
  TDrelmEvent OnNoChangeDir;
  TDrelmEvent OnSendCommand;
  TDrelmEvent OnDisconnect;
  TDrelmJobEvent OnFailUpload;
  TDrelmJobEvent OnFailDownload;
  TDrelmEvent OnRestMismatch;
  TDrelmEvent OnJobNoLogin;
  TDrelmEvent OnNeedJob;
  TDrelmEvent OnAuthFail;
  TDrelmEvent OnSpaceWarn;
  TDrelmJobEvent OnNewJob;
  TDrelmEvent OnEndUpload;
  TDrelmEvent OnEndDownload;
  TDrelmEvent OnEndThread;
  TDrelmEvent OnExploreFail;
  TDrelmEvent OnCustomComplete;
  TDrelmEvent OnNoMkDir;
  TDrelmEvent OnDownloadSkip;
  TDrelmEvent OnFoundFile;
  TDrelmEvent OnSocketError;
  TDrelmEvent OnDiskFull;
  TDrelmEvent OnLoginAttempt;
  TDrelmEvent OnViewFile;
};

}  // namespace drelm::engine

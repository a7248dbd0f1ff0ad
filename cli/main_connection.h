#pragma once
// A main connection of drelmftp-cli's own to one server, driven one step at
// a time: log on, change the folder, list it. Each step hands the worker its
// job and runs the event loop until the worker reports how the job ended
// (each of the worker's waits has the options' time-out) or a stop signal
// comes. The connection ends with the object. Main thread.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/dir_list_entry.h"
#include "engine/drelm_control.h"
#include "engine/url_data.h"
#include "engine/worker_fields.h"
#include "platform/headless_event_loop.h"

namespace drelm::cli {

class TSignalWatch;

// What a user can do about a refused server certificate: the certificate,
// then the options that trust it (empty when the report names none).
std::string CertificateAdvice(const engine::TWorkerReport& report);

// How a step ended.
enum class TStepEnd {
  Done,
  Refused,      // the server said no; the connection goes on
  Lost,         // the log-on failed or the connection ended: every later step is Lost too
  Interrupted,  // SIGINT or SIGTERM: every later step is Interrupted too
};

class TMainConnection {
 public:
  // Host, port, user and password come from the URL. With --verbose the
  // commands and replies go to `log`.
  TMainConnection(const engine::TURLData& server, const TCliOptions& options, TSignalWatch& signals,
                  std::FILE* log);
  ~TMainConnection();
  TMainConnection(const TMainConnection&) = delete;
  TMainConnection& operator=(const TMainConnection&) = delete;

  // The first step. Throws std::runtime_error when there is nobody to log on
  // as (no user name or password): a usage error, nothing was sent.
  TStepEnd LogOn();
  TStepEnd ChangeDir(const std::string& path);
  // The current folder's entries, without "." and "..".
  TStepEnd List(std::vector<engine::TDirListEntry>& entries);

  // The folder the server says the connection is in (from PWD, ending with
  // its delimiter); empty when it did not say.
  std::string CurrentDir() const { return control_.RemoteDir(); }
  // Why the last step was not Done: the server's reply, or what ended the
  // connection.
  const std::string& Problem() const { return problem_; }

 private:
  // `jobStep`: the step gives the worker a job (the log-on does not).
  template <class TStart>
  TStepEnd RunStep(bool jobStep, TStart start);
  void EndStep(TStepEnd end);
  void BindEvents(const std::string& host, std::FILE* log, bool verbose);

  TSignalWatch& signals_;
  // The controller after the loop it is attached to.
  platform::THeadlessEventLoop loop_;
  engine::TDrelmControl control_{loop_};

  bool stepRunning_ = false;
  bool jobStep_ = false;
  TStepEnd end_ = TStepEnd::Done;
  bool lost_ = false;
  bool interrupted_ = false;
  std::string problem_;
  std::vector<engine::TDirListEntry>* listing_ = nullptr;  // where List puts the entries
};

}  // namespace drelm::cli

/*
 * Turns command-line URLs and local paths into engine jobs for get, put and rm. A URL is refused
 * when it holds a command break. Its server account is reused from the controller or added with
 * the connection options, the stored certificate and an idle timeout. PlanGet checks every URL
 * before any server is contacted, then with -r uses TPathLookups to choose between a tree walk, a
 * download and a failure. PlanPut stats each local path, and PlanRemove builds one recursive
 * deletion.
 */
#include "cli/url_jobs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/command_breaks.h"
#include "cli/password_mask.h"
#include "cli/path_lookup.h"
#include "client/tls_trust_store.h"
#include "client/transfer_flags.h"
#include "engine/command_text.h"
#include "engine/date_time.h"
#include "engine/drelm_control.h"
#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/server_info.h"

namespace drelm::cli {

namespace fs = std::filesystem;
using engine::TFTPJob;
using engine::TURLData;

namespace {

// How long a worker without work waits before it ends.
constexpr std::int32_t kIdleSeconds = 30;

// Only NoResume and Type are carried over, for SetTransferFlags to apply.
client::TTransferSwitches SwitchesOf(const TCliOptions& options) {
  client::TTransferSwitches switches;
  switches.NoResume = options.NoResume;
  switches.Type = options.Type;
  return switches;
}

// A local folder as the engine takes it: absolute, ending with "/".
std::string FolderText(const fs::path& folder) {
  // Normalizing collapses "." and ".." parts; e.g. "out/../dl" run from /home/u gives
  // "/home/u/dl", then "/home/u/dl/".
  std::string text = fs::absolute(folder).lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// The attempt limit comes from the options; PlanRemove lowers it afterwards.
std::unique_ptr<TFTPJob> NewJob(engine::TFTPServerInfo* account, std::uint8_t kind,
                                const TCliOptions& options) {
  auto job = std::make_unique<TFTPJob>();
  job->SetServerInfo(account);
  job->Kind = kind;
  job->MaxAttempts = options.Attempts;
  return job;
}

// Splits "/a/b/c" into "/a/b/" and "c".
void SplitFolder(const std::string& path, std::string& parent, std::string& name) {
  // A path without a slash gives an empty parent and the whole path as name; "/a/" gives parent
  // "/a/" and an empty name.
  const std::size_t slash = path.rfind('/');
  parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ParseCommandURL(const std::string& text, TURLData& url, std::string& error) {
  url = TURLData();
  // The raw text is checked before parsing, and errors show the URL with its password masked.
  if (URLHoldsCommandBreak(text)) {
    error =
        "a URL cannot hold CR, LF or NUL, not even as %0D, %0A or %00: " + VisibleText(MaskURLPassword(text));
    return false;
  }
  if (engine::ParseURL(text, url) && !url.Host.empty()) return true;
  error = "not a valid URL: " + VisibleText(MaskURLPassword(text));
  return false;
}

// Joins folder and file name and drops trailing slashes: "/pub/" gives "/pub", and "/" gives an
// empty path, which callers treat as the top.
std::string FolderPathOf(const TURLData& url) {
  std::string path = url.RemoteDir + url.FileName;
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

engine::TFTPServerInfo* AccountFor(const TURLData& url, const TCliOptions& options,
                                   engine::TDrelmControl& control) {
  // The match is on host, user and port only, so URLs for the same account share one server entry.
  if (engine::TFTPServerInfo* known = control.FindServerInfo(url.Host, url.Username, url.Port)) return known;
  auto info = std::make_unique<engine::TFTPServerInfo>();
  info->AssignURL(url);
  ApplyConnectionOptions(*info, options);
  // Set after the connection options, so a URL asking for implicit TLS overrides them.
  if (url.ImplicitTls) info->Tls = engine::tmImplicit;
  info->TlsPinnedFingerprint = client::StoredCertificate(url.Host, url.Port);
  info->Idletimeout = kIdleSeconds;
  // The controller takes the account; jobs are bound to the returned pointer.
  return control.AddServerInfo(std::move(info));
}

namespace {

// Where a URL points, as the run's failures name it: "host:/path".
std::string WhereOf(const TURLData& url) { return url.Host + ":" + url.RemoteDir + url.FileName; }

std::unique_ptr<TFTPJob> NewDownload(const TURLData& url, const TCliOptions& options,
                                     engine::TDrelmControl& control) {
  auto job = NewJob(AccountFor(url, options, control), engine::jkDownload, options);
  job->AssignURL(url);
  return job;
}

// A tree walk of the folder `name` in `parent`; with an empty name, of
// `parent` itself, whose content then lands directly in the output folder.
std::unique_ptr<TFTPJob> NewTreeWalk(const TURLData& url, const std::string& parent, const std::string& name,
                                     const TCliOptions& options, engine::TDrelmControl& control) {
  auto job = NewJob(AccountFor(url, options, control), engine::jkExplore, options);
  job->RemoteDir = parent;
  job->FileName = name;
  return job;
}

// get -r of one URL: a job, a failure, or an interruption.
void PlanTree(const TURLData& url, const TCliOptions& options, engine::TDrelmControl& control,
              TPathLookups& lookups, TPlannedJobs& plan) {
  if (url.FileName.empty()) {
    std::string parent;
    std::string name;
    SplitFolder(FolderPathOf(url), parent, name);
    // An empty RemoteDir means the URL gave no path, so the walk starts in the log-on folder,
    // which LogOnFolder writes into parent.
    if (name.empty() && url.RemoteDir.empty()) {
      // "ftp://host": the folder the server logs on into.
      std::string problem;
      const TStepEnd end = lookups.LogOnFolder(url, parent, problem);
      if (end == TStepEnd::Interrupted) {
        plan.Interrupted = true;
      } else if (end != TStepEnd::Done) {
        plan.Failures.push_back(url.Host + ": " + VisibleText(problem));
      } else {
        plan.Jobs.push_back(NewTreeWalk(url, parent, "", options, control));
      }
      return;
    }
    // E.g. RemoteDir "/": FolderPathOf gives "", SplitFolder leaves parent and name empty, and
    // parent becomes "/".
    if (name.empty()) parent = "/";  // the top
    plan.Jobs.push_back(NewTreeWalk(url, parent, name, options, control));
    return;
  }
  // A name without a trailing slash may be a file or a folder, so the server is asked; this may
  // log on, and its runtime_error is caught in PlanGet.
  const TPathLookup found = lookups.LookUp(url);
  if (found.End == TStepEnd::Interrupted) {
    plan.Interrupted = true;
    return;
  }
  // Any other end, such as a failed log-on or a lost connection, fails only this URL, and the
  // remaining URLs are still planned.
  if (found.End != TStepEnd::Done) {
    plan.Failures.push_back(WhereOf(url) + ": " + VisibleText(found.Problem));
    return;
  }
  switch (found.Kind) {
    case TPathKind::Folder:
      plan.Jobs.push_back(NewTreeWalk(url, url.RemoteDir, url.FileName, options, control));
      break;
    case TPathKind::ClosedFolder:
      plan.Failures.push_back(WhereOf(url) + ": the folder cannot be entered: " + VisibleText(found.Problem));
      break;
    case TPathKind::Missing:
      plan.Failures.push_back(WhereOf(url) + ": no such file or folder (" + VisibleText(found.Problem) + ")");
      break;
    case TPathKind::File:
    case TPathKind::Unknown:
      // A file, or a name the server would not say anything about: the
      // server's answer to the download decides.
      plan.Jobs.push_back(NewDownload(url, options, control));
      break;
  }
}

}  // namespace

// Returns at the first bad URL with Error set and no jobs. Otherwise each URL is planned in order,
// ending early on an interruption.
TPlannedJobs PlanGet(const TCliOptions& options, engine::TDrelmControl& control, TPathLookups& lookups) {
  TPlannedJobs plan;
  // Every URL is checked before any server is asked anything.
  std::vector<TURLData> urls;
  for (const std::string& text : options.Arguments) {
    TURLData& url = urls.emplace_back();
    if (!ParseCommandURL(text, url, plan.Error)) return plan;
    // Only FTP trees can be walked, so -r refuses HTTP URLs, and without -r a URL must name a
    // file.
    const bool http = (url.Flags & engine::jfHTTP) != 0;
    if (options.Recursive && http) {
      plan.Error = "-r needs an ftp:// URL: " + VisibleText(MaskURLPassword(text));
      return plan;
    }
    if (!options.Recursive && url.FileName.empty()) {
      plan.Error = "the URL names a folder (use -r to fetch its tree): " + VisibleText(MaskURLPassword(text));
      return plan;
    }
  }
  try {
    for (const TURLData& url : urls) {
      if (options.Recursive)
        PlanTree(url, options, control, lookups, plan);
      else
        plan.Jobs.push_back(NewDownload(url, options, control));
      // An interruption returns the jobs planned so far, before they get local folders or flags.
      if (plan.Interrupted) return plan;
    }
  } catch (const std::runtime_error& error) {
    // Nobody to log on as: nothing was sent.
    plan.Jobs.clear();
    plan.Error = error.what();
    return plan;
  }
  const std::string localDir = FolderText(options.OutputDir);
  const client::TTransferSwitches switches = SwitchesOf(options);
  for (auto& job : plan.Jobs) {
    job->LocalDir = localDir;
    client::SetTransferFlags(*job, switches);
  }
  // A tree walk makes the folder itself once its start has been entered: a
  // walk that fails at its start leaves nothing behind. Downloads need it
  // there, and a folder that cannot be made is better told before the run.
  const bool downloads = std::any_of(plan.Jobs.begin(), plan.Jobs.end(),
                                     [](const auto& job) { return job->Kind == engine::jkDownload; });
  if (!downloads) return plan;
  std::error_code error;
  // The error code only feeds the message: an existing folder passes the is_directory test
  // whatever create_directories reported.
  fs::create_directories(options.OutputDir, error);
  if (!fs::is_directory(options.OutputDir)) {
    plan.Jobs.clear();
    plan.Error = "cannot make the folder '" + options.OutputDir + "'" + (error ? ": " + error.message() : "");
  }
  return plan;
}

TPlannedJobs PlanPut(const TCliOptions& options, engine::TDrelmControl& control) {
  TPlannedJobs plan;
  // The last argument is the destination URL; every earlier one is a local path.
  const std::string& text = options.Arguments.back();
  TURLData url;
  if (!ParseCommandURL(text, url, plan.Error)) return plan;
  if (url.Flags & engine::jfHTTP) {
    plan.Error = "put needs an ftp:// URL: " + MaskURLPassword(text);
    return plan;
  }
  std::string remoteFolder = FolderPathOf(url);
  if (!remoteFolder.empty() || !url.RemoteDir.empty()) remoteFolder += '/';
  engine::TFTPServerInfo* account = AccountFor(url, options, control);
  const client::TTransferSwitches switches = SwitchesOf(options);
  for (std::size_t index = 0; index + 1 < options.Arguments.size(); ++index) {
    const std::string& path = options.Arguments[index];
    fs::path local = fs::absolute(path).lexically_normal();
    if (!local.has_filename()) local = local.parent_path();  // "dir/" names the folder dir
    struct stat info {};
    // stat follows links, so a link counts as the file or folder it points to.
    if (::stat(local.c_str(), &info) != 0) {
      plan.Error = "cannot read '" + path + "': " + std::generic_category().message(errno);
      return plan;
    }
    // The name goes into the server's commands (STOR, MKD).
    if (engine::HoldsCommandBreak(local.filename().string())) {
      plan.Error = "'" + VisibleText(path) + "' holds CR or LF in its name, which FTP cannot carry";
      return plan;
    }
    const bool folder = S_ISDIR(info.st_mode);
    if (folder && !options.Recursive) {
      plan.Error = "'" + path + "' is a folder (use -r to upload its tree)";
      return plan;
    }
    // Devices, pipes and sockets are refused.
    if (!folder && !S_ISREG(info.st_mode)) {
      plan.Error = "'" + path + "' is not a file or a folder";
      return plan;
    }
    // A folder becomes a local tree walk rooted at its own name; a file becomes an upload that
    // also carries its size and modification time.
    auto job = NewJob(account, folder ? engine::jkLocExplore : engine::jkUpload, options);
    // E.g. /home/u/docs gives LocalDir "/home/u/" and FileName "docs".
    job->LocalDir = FolderText(local.parent_path());
    job->FileName = local.filename().string();
    job->RemoteDir = remoteFolder;
    if (!folder) {
      job->Size = static_cast<std::int64_t>(info.st_size);
      job->Date = engine::UnixTimeToDateTime(info.st_mtime);
    }
    client::SetTransferFlags(*job, switches);
    plan.Jobs.push_back(std::move(job));
  }
  return plan;
}

TPlannedJobs PlanRemove(const TCliOptions& options, engine::TDrelmControl& control) {
  TPlannedJobs plan;
  const std::string& text = options.Arguments.front();
  TURLData url;
  if (!ParseCommandURL(text, url, plan.Error)) return plan;
  if (url.Flags & engine::jfHTTP) {
    plan.Error = "rm needs an ftp:// URL: " + MaskURLPassword(text);
    return plan;
  }
  const std::string folder = FolderPathOf(url);
  // An empty path means the URL named the top or gave no path, and that deletion is refused.
  if (folder.empty()) {
    plan.Error = "rm -r will not delete the top folder: " + MaskURLPassword(text);
    return plan;
  }
  auto job = NewJob(AccountFor(url, options, control), engine::jkRecDelete, options);
  job->MaxAttempts = 1;  // a tree deletion is not retried
  // E.g. "/pub/old" splits into RemoteDir "/pub/" and FileName "old".
  SplitFolder(folder, job->RemoteDir, job->FileName);
  job->Date = engine::Now();
  client::SetTransferFlags(*job, SwitchesOf(options));
  plan.Jobs.push_back(std::move(job));
  return plan;
}

}  // namespace drelm::cli

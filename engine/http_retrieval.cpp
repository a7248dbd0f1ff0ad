/*
 * Runs one HTTP download on a worker thread. Run waits for a job, then Probe sends HEAD requests
 * to learn the size and date, following Location answers by rewriting the job. Fetch sends a GET
 * that continues an existing partial file when it can, and ReceiveBody streams the body into
 * file_. CloseFile stamps the file with the job's date whenever it is still open. The state lives
 * on the worker (job, socket, progress, report) plus target_, proxy_ and file_. A failure puts the
 * job's first address back before it is reported.
 */
#include "engine/http_retrieval.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/ftp_strings.h"
#include "engine/http_date.h"
#include "engine/http_head_reader.h"
#include "engine/http_response.h"
#include "engine/notify_codes.h"
#include "engine/server_info.h"
#include "engine/transfer_names.h"
#include "engine/url_data.h"
#include "engine/worker.h"
#include "platform/file_time.h"

namespace drelm::engine {

std::string TooManyRedirectionsText() {
  return "more than " + std::to_string(THttpRetrieval::kMaxRedirections) + " HTTP redirections";
}

std::string BadRedirectionText(const std::string& location) {
  return "HTTP redirection to something that is not an http URL: " + location;
}

bool THttpRetrieval::WaitForJob() {
  // The owner gives the job before the thread starts; a cancel ends the wait.
  while (worker_.Job.Kind.load(std::memory_order_acquire) == jkIdle) {
    if (worker_.Terminated()) return false;
    // Each wait lasts at most kJobPollMs, so Terminated is checked again even when no wake comes.
    worker_.wakeEvent_.WaitFor(kJobPollMs);
  }
  return true;
}

void THttpRetrieval::Run() {
  if (!WaitForJob()) return;
  TDrelm& w = worker_;
  w.SetState(wsConnecting);
  // These are saved before any redirection rewrites the job, for the restore in the catch block.
  const std::string firstDir = w.Job.RemoteDir;
  const std::string firstName = w.Job.FileName;
  const std::uint8_t firstFlags = w.Job.Flags;
  try {
    w.ApplySpeedLimit();
    // The first target comes from the server account. FollowRedirection later replaces target_ but
    // leaves the account as it is.
    target_ = {w.ServerInfo->Hostname, w.ServerInfo->Port};
    proxy_ = ParseHttpProxy(w.settings_.HTTPProxy);
    Probe();
    Fetch();
  } catch (const std::exception& error) {
    w.HandleError(error, true);
    // The file is closed here so its date is set before the failure is announced. The CloseFile
    // after the catch then does nothing.
    CloseFile();
    // The account still names the first host: a retry starts again from the
    // first address and follows the redirections anew.
    w.Job.RemoteDir = firstDir;
    w.Job.FileName = firstName;
    w.Job.Flags = firstFlags;
    w.Notify(ncDownloadFailed, nullptr, true);
  }
  CloseFile();
  // This runs after success and after failure alike, so no connection outlives the retrieval.
  w.controlSocket_->Close();
  w.progress_.Speed = 0;
  w.progress_.BytesReceived = 0;
}

void THttpRetrieval::Connect() {
  transport::TBlockingClientSocket& socket = *worker_.controlSocket_;
  socket.Close();
  // Through a proxy, the connection goes to the proxy, while target_ still names the host in the
  // URL and in the Host line.
  const THttpTarget& to = proxy_ ? *proxy_ : target_;
  socket.Host = to.Host;
  socket.Port = to.Port;
  socket.Open();
}

std::string THttpRetrieval::RequestURL() const {
  return HttpRequestURL(target_, worker_.Job.RemoteDir + worker_.Job.FileName, proxy_.has_value());
}

void THttpRetrieval::Probe() {
  TDrelm& w = worker_;
  for (int followed = 0;; ++followed) {
    // These values are reset on every pass, so nothing from an answer that redirected carries over
    // to the new address.
    w.Job.Date = std::floor(Now());  // today at 00:00 until the server names a date
    w.Job.Size = 0;
    w.report_.RestSupported = false;
    w.progress_.BytesReceived = 0;
    w.progress_.Speed = 0;
    if (w.Terminated()) throw EDrelmException(fsTerminated);

    Connect();
    w.controlSocket_->SendText(HttpHeadRequest(RequestURL(), target_));
    THttpHeadReader head(*w.controlSocket_);
    const std::string status = head.ReadStatusLine();
    const int code = HttpStatusCode(status);
    // Only 300, 301 and 302 are followed. Any other code, other 3xx ones included, fails with the
    // whole status line as the message.
    const bool redirected = code >= 300 && code <= 302;
    if (code != 200 && !redirected) throw EDrelmException(status);

    std::optional<std::string> location;
    // The loop ends at the empty line or once a Location is kept. A Location in a 200 answer is
    // ignored and reading goes on.
    for (std::string line = head.ReadHeaderLine(); !line.empty() && !location; line = head.ReadHeaderLine()) {
      const THttpHeaderLine header = ClassifyHttpHeader(line);
      switch (header.Kind) {
        case THttpHeader::ContentLength:
          w.Job.Size = HttpContentLength(header.Value);
          break;
        case THttpHeader::LastModified:
          w.Job.Date = ReadHttpDate(header.Value);
          break;
        case THttpHeader::Location:
          // Acted on at once: the rest of this answer is of no interest.
          if (redirected) location = std::string(header.Value);
          break;
        case THttpHeader::Other:
          break;
      }
    }
    // The connection is closed before following, so each pass opens a fresh one. A HEAD answer has
    // no body to drain.
    w.controlSocket_->Close();
    if (!location) return;
    // followed counts the redirections already taken. With kMaxRedirections n, n Locations are
    // followed, and the one after them throws.
    if (followed == kMaxRedirections) throw EDrelmException(TooManyRedirectionsText());
    FollowRedirection(*location);
  }
}

void THttpRetrieval::FollowRedirection(const std::string& location) {
  TFTPJob& job = worker_.Job;
  TURLData url;
  // The URL must parse and carry jfHTTP, so a redirection to any other scheme ends the retrieval.
  if (!ParseURL(location, url) || !(url.Flags & jfHTTP)) throw EDrelmException(BadRedirectionText(location));
  // The user's choice not to resume holds for the new address too.
  const std::uint8_t noResume = job.Flags & jfNoResume;
  job.AssignURL(url);
  job.Flags |= noResume;
  target_ = {url.Host, url.Port};
}

void THttpRetrieval::Fetch() {
  TDrelm& w = worker_;
  // The local name comes from the last address: it must stay inside LocalDir.
  if (!IsSafeFileName(w.Job.FileName)) throw EDrelmException(UnsafeFileNameText(w.Job.FileName));
  const std::string localPath = LocalPathOf(w.Job.LocalDir, w.Job.FileName);

  std::optional<std::int64_t> rangeFrom;
  std::error_code error;
  // A path that cannot be inspected gives false through error_code instead of throwing, and the
  // download starts from the beginning.
  if (!(w.Job.Flags & jfNoResume) && std::filesystem::is_regular_file(localPath, error)) {
    const std::int64_t localSize = platform::LocalFileSize(localPath);
    // A copy that is already whole (or larger) is fetched whole again: a
    // range from its end would be refused.
    if (w.Job.Size == 0 || localSize < w.Job.Size) {
      // Example: 1000 bytes on disk against a server size of 5000, or an unknown size (0), asks
      // for the bytes from 1000 on.
      rangeFrom = localSize;
      w.report_.RestSupported = true;
    }
  }

  Connect();
  w.controlSocket_->SendText(HttpGetRequest(RequestURL(), target_, rangeFrom));
  THttpHeadReader head(*w.controlSocket_);
  const std::string status = head.ReadStatusLine();
  const int code = HttpStatusCode(status);
  // Only the file itself replaces or continues the local copy; an error
  // page is not stored.
  if (code != 200 && code != 206) throw EDrelmException(status);
  std::optional<std::int64_t> bodyLength;
  for (std::string line = head.ReadHeaderLine(); !line.empty(); line = head.ReadHeaderLine()) {
    const THttpHeaderLine header = ClassifyHttpHeader(line);
    if (header.Kind == THttpHeader::ContentLength) bodyLength = HttpContentLength(header.Value);
  }

  // The file is continued only when a range was asked for and the server answered 206. A 200,
  // where the server ignored the range, takes the else branch and rewrites the file from the
  // start.
  if (code == 206 && rangeFrom) {
    if (!file_.Open(localPath, platform::TFileOpen::ReadWrite) || !file_.Seek(*rangeFrom) ||
        !file_.Truncate(*rangeFrom))
      throw EDrelmException(LocalFileOpenText(localPath, file_.LastErrorText()));
    // Progress starts at the bytes kept, so totals and speed cover the whole file.
    w.progress_.BytesReceived = *rangeFrom;
    w.progress_.Resumed = true;
  } else if (!file_.Open(localPath, platform::TFileOpen::ReadWriteCreate) || !file_.Truncate(0)) {
    throw EDrelmException(LocalFileOpenText(localPath, file_.LastErrorText()));
  }
  ReceiveBody(bodyLength);
}

void THttpRetrieval::ReceiveBody(std::optional<std::int64_t> bodyLength) {
  TDrelm& w = worker_;
  // bodyStart limits the length check to this answer's bytes. For example, after resuming from
  // 1000 with a Content-Length of 4000, the file is complete at BytesReceived 5000.
  const std::int64_t bodyStart = w.progress_.BytesReceived;
  w.BeginProgress(w.progress_.BytesReceived);
  w.SetState(wsDownloadingHTTP);
  const std::int32_t largest = w.settings_.LargeBlockSize > TDrelm::kDownloadBlockSize
                                   ? w.settings_.LargeBlockSize
                                   : TDrelm::kDownloadBlockSize;
  const auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(largest));
  for (;;) {
    int count = 0;
    w.controlSocket_->Read(buffer.get(), w.TransferBlockSize(TDrelm::kDownloadBlockSize), count);
    if (count > 0) {
      // Bytes are counted before they are written, so a short write is seen as a full disk.
      w.progress_.BytesReceived += count;
      if (file_.Write(buffer.get(), count) < count) {
        w.Notify(ncDiskFull, nullptr, true);
        throw EDrelmException(fsDiskFull);
      }
    }
    w.UpdateProgress(w.progress_.BytesReceived, true);
    // A read of zero bytes means the server closed the connection, which in HTTP/1.0 ends the
    // body. Progress is updated first, so the last block shows.
    if (count == 0 || w.Terminated()) break;
  }
  if (w.Terminated()) throw EDrelmException(fsTerminated);
  // HTTP/1.0 ends the body by closing the connection: without the length
  // the server announced, the file is not complete.
  if (bodyLength && w.progress_.BytesReceived - bodyStart < *bodyLength)
    throw EDrelmException(fsConnectionClosed);
  // The file is closed, and its date set, before the owner is told the download is done.
  CloseFile();
  w.Notify(ncDownloadDone, nullptr, true);
}

void THttpRetrieval::CloseFile() {
  if (!file_.IsOpen()) return;
  // A date that Unix time cannot express gives -1, and the file then keeps the time of its last
  // write.
  const std::time_t date = DateTimeToUnixTime(worker_.Job.Date);
  if (date != static_cast<std::time_t>(-1)) platform::SetFileModTime(file_.Handle(), date);
  file_.Close();
}

}  // namespace drelm::engine

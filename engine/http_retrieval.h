#pragma once
// Fetching one file over HTTP/1.0 for a worker whose job has the HTTP flag:
// a HEAD probe (repeated after each redirection) for size and date, then a
// GET that continues a partial local file with a byte range. Directly or
// through an HTTP proxy, on the worker's control socket. Reports like an FTP
// download: 1129 on success, 1233 on failure, progress and the disk watch
// as for FTP.
//
// Runs in the worker's thread, in place of the log-on and the job loop.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/http_request.h"
#include "platform/local_file.h"

namespace drelm::engine {

class TDrelm;

// "more than 10 HTTP redirections"
std::string TooManyRedirectionsText();
// "HTTP redirection to something that is not an http URL: <location>"
std::string BadRedirectionText(const std::string& location);

class THttpRetrieval {
 public:
  // Redirections followed for one job; one more fails it.
  static constexpr int kMaxRedirections = 10;
  // How often the worker looks for its job before it has one.
  static constexpr std::int64_t kJobPollMs = 50;

  explicit THttpRetrieval(TDrelm& worker) : worker_(worker) {}
  THttpRetrieval(const THttpRetrieval&) = delete;
  THttpRetrieval& operator=(const THttpRetrieval&) = delete;

  // Waits for the job, fetches the file, and sends the job's final
  // notification. Returns without one only when cancelled before a job came.
  void Run();

 private:
  bool WaitForJob();
  void Probe();
  // Takes the job's new address from a Location value.
  void FollowRedirection(const std::string& location);
  void Fetch();
  void ReceiveBody(std::optional<std::int64_t> bodyLength);
  void Connect();
  std::string RequestURL() const;
  // Closes the local file, dated with the job's date.
  void CloseFile();

  TDrelm& worker_;
  std::optional<THttpTarget> proxy_;
  // Where the file is: the account's host and port until a redirection
  // names another. The account itself is left as it is: other jobs share it.
  THttpTarget target_;
  platform::TLocalFile file_;
};

}  // namespace drelm::engine

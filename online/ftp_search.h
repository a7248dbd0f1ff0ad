#pragma once
// TFTPSearch: asks the FTP search service where files of a name are. Search()
// sends one request from a worker thread and reads the HTML answer line by
// line; every hit comes back as a TFTPSearchResult through OnFindFile. The
// events run on the main thread (posted to its event loop); after
// StopSearch() only OnEndSearch still comes. The answer is read within the
// bounds of answer_reader.h.
//
// Main thread only (the worker never touches the component).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/ftp_search_query.h"
#include "online/service_worker.h"
#include "platform/event_loop.h"

namespace drelm::online {

// "unexpected response"
std::string UnexpectedResponseText();
// "already running"
std::string AlreadyRunningText();

class TFTPSearch {
 public:
  explicit TFTPSearch(platform::TEventLoop& loop) : loop_(loop) {}
  ~TFTPSearch();
  TFTPSearch(const TFTPSearch&) = delete;
  TFTPSearch& operator=(const TFTPSearch&) = delete;

  // The service (host, port 80) and the HTTP proxy, empty for none.
  std::string ServiceHost;
  std::uint16_t ServicePort = 80;
  std::string HTTPProxyServer;
  std::uint16_t HTTPProxyPort = 0;

  std::string Filename;
  std::string LimPath;
  std::string Domain;
  std::int32_t MaxHits = 50;
  std::int32_t Minsize = 0;
  std::int32_t Maxsize = 0;
  int SortOrder = 0;  // 0 to 4, see SortKeyword

  std::function<void(const TFTPSearchResult&)> OnFindFile;
  std::function<void()> OnConnecting;
  std::function<void()> OnConnected;
  std::function<void(const std::string& message)> OnError;
  std::function<void()> OnEndSearch;

  // Starts a search with the current properties; throws std::runtime_error
  // "already running" while one runs.
  void Search();
  // The running worker stops at once (its blocking call is cancelled); only
  // OnEndSearch follows.
  void StopSearch();
  bool Searching() const { return worker_ != nullptr; }

 private:
  void Ended();

  platform::TEventLoop& loop_;
  std::unique_ptr<TServiceWorker> worker_;
};

// The worker's work: one search against `address`, its events handed to
// `context`. Runs in the worker thread.
void RunFTPSearch(const TFTPSearchParams& params, const TServiceAddress& address,
                  const TServiceWorker::TContext& context, const std::function<void()>& connecting,
                  const std::function<void()>& connected,
                  const std::function<void(const TFTPSearchResult&)>& found,
                  const std::function<void(const std::string&)>& failed);

}  // namespace drelm::online

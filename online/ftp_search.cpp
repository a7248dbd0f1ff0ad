/*
 * Runs one search on a TServiceWorker. Search copies the properties into params and address, so
 * later changes do not reach a running search, and RunFTPSearch does the network work in the
 * worker thread. Progress, hits and errors reach the main thread through the worker's Post. The
 * end comes through Ended, which joins the worker, clears it so Search may start again, and raises
 * OnEndSearch. The destructor's reset destroys the worker, which stops and joins its thread.
 */
#include "online/ftp_search.h"

#include <stdexcept>

#include "engine/ftp_strings.h"
#include "online/answer_reader.h"
#include "transport/blocking_client_socket.h"

namespace drelm::online {

std::string UnexpectedResponseText() { return "unexpected response"; }
std::string AlreadyRunningText() { return "already running"; }

TFTPSearch::~TFTPSearch() { worker_.reset(); }

void TFTPSearch::Search() {
  if (worker_) throw std::runtime_error(AlreadyRunningText());
  const TFTPSearchParams params =
      MakeSearchParams(Filename, Domain, LimPath, MaxHits, Minsize, Maxsize, SortOrder);
  TServiceAddress address;
  address.Host = ServiceHost;
  address.Port = ServicePort;
  if (!HTTPProxyServer.empty()) address.Proxy = engine::THttpTarget{HTTPProxyServer, HTTPProxyPort};
  // The events reach the handlers that are set when they arrive.
  auto connecting = [this] {
    if (OnConnecting) OnConnecting();
  };
  auto connected = [this] {
    if (OnConnected) OnConnected();
  };
  auto found = [this](const TFTPSearchResult& result) {
    if (OnFindFile) OnFindFile(result);
  };
  auto failed = [this](const std::string& message) {
    if (OnError) OnError(message);
  };
  worker_ = std::make_unique<TServiceWorker>(
      loop_,
      [params, address, connecting, connected, found, failed](const TServiceWorker::TContext& context) {
        RunFTPSearch(params, address, context, connecting, connected, found, failed);
      },
      [this] { Ended(); });
}

void TFTPSearch::StopSearch() {
  if (worker_) worker_->Stop();
}

void TFTPSearch::Ended() {
  if (worker_) worker_->Join();
  worker_.reset();
  if (OnEndSearch) OnEndSearch();
}

void RunFTPSearch(const TFTPSearchParams& params, const TServiceAddress& address,
                  const TServiceWorker::TContext& context, const std::function<void()>& connecting,
                  const std::function<void()>& connected,
                  const std::function<void(const TFTPSearchResult&)>& found,
                  const std::function<void(const std::string&)>& failed) {
  transport::TBlockingClientSocket socket;
  try {
    context.Post(connecting);
    OpenServiceConnection(socket, address);
    context.Post(connected);
    socket.SendText(SearchRequest(params, address));
    TAnswerReader answer(socket);
    const std::string status = answer.ReadStatusLine();
    // Index 9 of "HTTP/1.0 404 Not Found" is the first digit of the code, '4', so 3xx, 4xx and 5xx
    // answers fail with the status line as message; a line shorter than ten characters passes.
    if (status.size() >= 10 && status[9] > '2') throw engine::EDrelmException(status);
    answer.SkipHeaders();
    std::optional<std::string> line;
    for (;;) {
      if (context.StopRequested()) return;
      line = answer.ReadBodyLine();
      // The answer ended before its hits began.
      if (!line) throw engine::EDrelmException(UnexpectedResponseText());
      if (IsHitsStart(*line)) break;
    }
    if (IsEmptyHits(*line)) return;
    // The line that starts the hits is itself parsed as the first hit; reading stops at the end
    // marker, at the end of the answer, or on a stop.
    while (line && !IsHitsEnd(*line) && !context.StopRequested()) {
      context.Post([found, hit = ParseSearchHit(*line)] { found(hit); });
      line = answer.ReadBodyLine();
    }
  } catch (const std::exception& error) {
    // After a stop, the error raised by the aborted socket call is not reported.
    if (!context.StopRequested())
      context.Post([failed, message = std::string(error.what())] { failed(message); });
  }
  socket.Close();
}

}  // namespace drelm::online

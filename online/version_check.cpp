/*
 * Runs the version check on a TServiceWorker. The worker copies the configuration, sends a usage
 * report first when one is due, then fetches the version information and posts it to OnVersion, or
 * posts any exception's text to OnFailure. Both requests open their own connection and read their
 * answers within the TAnswerReader bounds. The end handler joins the worker and raises OnEnded but
 * keeps worker_, so Start returns at once after a check has run.
 */
#include "online/version_check.h"

#include "engine/ftp_strings.h"
#include "engine/http_request.h"
#include "online/answer_reader.h"
#include "transport/blocking_client_socket.h"

namespace drelm::online {

namespace {

void SendUsageReport(const TServiceAddress& address, const TVersionCheckConfig& config) {
  transport::TBlockingClientSocket socket;
  OpenServiceConnection(socket, address);
  socket.SendText(UsageReportRequest(address, config.UserDir, *config.Usage));
  // The answer is read to its end (within the bounds) and not looked at.
  TAnswerReader answer(socket);
  answer.ReadStatusLine();
  answer.SkipHeaders();
  while (answer.ReadBodyLine()) {
  }
  socket.Close();
}

TVersionInfo FetchVersionInfo(const TServiceAddress& address, const TVersionCheckConfig& config) {
  transport::TBlockingClientSocket socket;
  OpenServiceConnection(socket, address);
  socket.SendText(VersionInfoRequest(address, config.UserDir));
  TAnswerReader answer(socket);
  if (!VersionStatusAccepted(answer.ReadStatusLine())) throw engine::EDrelmException(NoVersionInfoText());
  answer.SkipHeaders();
  // A missing line reads as an empty one, which is no number.
  const auto next = [&answer] { return answer.ReadBodyLine().value_or(std::string()); };
  // Expects the build number, the version text and the release kind on the first three body lines,
  // then release notes up to the first empty line or the end of the answer.
  TVersionInfo info;
  info.Build = VersionNumberLine(next());
  info.VersionText = next();
  info.ReleaseKind = VersionNumberLine(next());
  for (std::optional<std::string> line = answer.ReadBodyLine(); line && !line->empty();
       line = answer.ReadBodyLine())
    info.ReleaseNotes.push_back(std::move(*line));
  socket.Close();
  return info;
}

}  // namespace

TNewVerCheck::TNewVerCheck(platform::TEventLoop& loop, TVersionCheckConfig config)
    : loop_(loop), config_(std::move(config)) {}

void TNewVerCheck::Start() {
  if (worker_) return;
  auto version = [this](const TVersionInfo& info) {
    if (OnVersion) OnVersion(info);
  };
  auto failure = [this](const std::string& message) {
    if (OnFailure) OnFailure(message);
  };
  auto reported = [this] {
    if (OnReportSent) OnReportSent();
  };
  worker_ = std::make_unique<TServiceWorker>(
      loop_,
      [config = config_, version, failure, reported](const TServiceWorker::TContext& context) {
        try {
          TServiceAddress address;
          address.Host = config.ServerHost;
          address.Port = config.ServerPort;
          address.Proxy = engine::ParseHttpProxy(config.HTTPProxy);
          // A failing usage report throws into the same handler, so the version fetch is skipped
          // and only the failure is told.
          if (config.Usage && UsageReportDue(*config.Usage, config.NowDays)) {
            SendUsageReport(address, config);
            context.Post(reported);
          }
          TVersionInfo info = FetchVersionInfo(address, config);
          context.Post([version, info = std::move(info)] { version(info); });
        } catch (const std::exception& error) {
          context.Post([failure, message = std::string(error.what())] { failure(message); });
        }
      },
      [this] {
        ended_ = true;
        // The body has returned by now, so the join waits only for the thread to exit.
        worker_->Join();
        if (OnEnded) OnEnded();
      });
}

void TNewVerCheck::Stop() {
  if (worker_) worker_->Stop();
}

}  // namespace drelm::online

/*
 * Runs the scripted FTP server's threads. The constructor binds a loopback listener, and Start
 * launches one acceptor thread. The acceptor numbers each control connection from 1 and gives it a
 * new thread, which plays the matching script through a TFtpSession. The script deque, fallback,
 * thread handles and stopped flag share one mutex, and the TScriptRecord collects what each
 * session saw. Stop fires the stop signal, joins the acceptor, then joins every connection thread.
 */
#include "tests/support/scripted_ftp_server.h"

#include <exception>

namespace drelm::testing {

TScriptedFtpServer::TScriptedFtpServer(TScriptedServerOptions options)
    : options_(options), listener_(ListenOnLoopback(0)), port_(LocalPort(listener_.Get())) {}

TScriptedFtpServer::~TScriptedFtpServer() { Stop(); }

void TScriptedFtpServer::AddConnection(TFtpScript script, std::size_t times) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < times; ++i) scripts_.push_back(script);
}

void TScriptedFtpServer::SetFallbackConnection(TFtpScript script) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(script);
}

void TScriptedFtpServer::Start() {
  std::lock_guard lock(mutex_);
  // Does nothing when already running or after Stop, so a stopped server cannot be restarted.
  if (acceptor_.joinable() || stopped_) return;
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

void TScriptedFtpServer::Stop() {
  // Fired before taking the lock, so that a blocked accept and every waiting session wake up.
  stop_.Fire();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (acceptor_.joinable()) threads.push_back(std::move(acceptor_));
  }
  // The acceptor adds no connection threads once it has ended.
  for (std::thread& thread : threads) thread.join();
  {
    std::lock_guard lock(mutex_);
    // Taken only after the acceptor is joined, so no connection thread can be added behind this
    // move.
    threads = std::move(connections_);
    connections_.clear();
  }
  for (std::thread& thread : threads) thread.join();
  listener_.Reset();
}

std::string TScriptedFtpServer::WaitDone(TMillis timeout) const {
  std::size_t scripted;
  {
    std::lock_guard lock(mutex_);
    scripted = scripts_.size();
  }
  // Counts the scripts at call time: scripts added after this call are not awaited.
  return record_.WaitFinished(scripted, timeout);
}

std::optional<TFtpScript> TScriptedFtpServer::ScriptFor(std::size_t connection) {
  std::lock_guard lock(mutex_);
  // Connection 1 gets scripts_[0]; with two scripts, connection 3 gets the fallback, which may be
  // empty.
  if (connection <= scripts_.size()) return scripts_[connection - 1];
  return fallback_;
}

void TScriptedFtpServer::AcceptLoop() {
  std::size_t connection = 0;
  try {
    for (;;) {
      // Waiting for a client is the server's rest state: only Stop ends it.
      TUniqueFd control = AcceptWithin(listener_.Get(), TMillis(-1), stop_.Handle());
      ++connection;
      record_.MarkConnected(connection);
      std::lock_guard lock(mutex_);
      connections_.emplace_back(
          [this, connection, fd = control.Release()] { Serve(TUniqueFd(fd), connection); });
    }
  } catch (const TStopRequested&) {
  } catch (const std::exception& error) {
    record_.AddFailure(std::string("accepting a control connection: ") + error.what());
  }
}

void TScriptedFtpServer::Serve(TUniqueFd control, std::size_t connection) {
  std::optional<TFtpScript> script = ScriptFor(connection);
  if (!script) {
    record_.AddFailure("connection " + std::to_string(connection) +
                       ": an unexpected connection (no script left for it)");
    // Marked finished so that WaitDone does not wait for a connection that has no script;
    // returning destroys control.
    record_.MarkFinished(connection);
    return;  // closes it
  }
  TFtpSession session(std::move(control), connection, options_.stepTimeout, stop_.Handle(), record_);
  RunScript(*script, session, record_);
}

}  // namespace drelm::testing

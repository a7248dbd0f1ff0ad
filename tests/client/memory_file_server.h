#pragma once
// A scripted FTP server whose every connection serves files from memory, for
// the queue's dispatch tests: log-on (or its refusal), passive data
// connections, SIZE, RETR, STOR and a few harmless commands. The files live
// in one table shared by all connections; a path missing from it is refused
// with 550.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/scripted_ftp_server.h"

namespace drelm::testing {

class TMemoryFiles {
 public:
  void Put(const std::string& path, std::string content) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(content);
  }
  bool Get(const std::string& path, std::string& content) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return false;
    content = found->second;
    return true;
  }
  // The paths asked for with RETR, in the order they came.
  std::vector<std::string> Retrieved() const {
    std::lock_guard lock(mutex_);
    return retrieved_;
  }
  void NoteRetrieved(const std::string& path) {
    std::lock_guard lock(mutex_);
    retrieved_.push_back(path);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> retrieved_;
};

// Holds every RETR until the test opens it; each held transfer then fails
// with 426. The wait of a held RETR is bounded, so a test that never opens
// the gate still ends.
class TRetrGate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

struct TMemoryServerOptions {
  bool refuseLogOn = false;  // PASS is answered with 530
  bool refuseStore = false;  // STOR is answered with 553
  bool stallRetr = false;    // RETR is accepted and then no byte ever comes
  // RETR is accepted, held until the gate opens and then aborted with 426.
  std::shared_ptr<TRetrGate> holdRetr = nullptr;
};

inline TFtpScript MemoryFileScript(std::shared_ptr<TMemoryFiles> files, TMemoryServerOptions options = {}) {
  return TFtpScript()
      .Reply("220 Memory server ready")
      .Serve([files, options, rest = std::size_t{0}](TFtpSession& s, const std::string& command) mutable {
        const std::string verb = command.substr(0, command.find(' '));
        const std::string argument = command.size() > verb.size() + 1 ? command.substr(verb.size() + 1) : "";
        std::string content;
        if (verb == "AUTH") {
          s.Reply("502 TLS not available");  // a server without FTP over TLS
        } else if (verb == "USER") {
          s.Reply("331 Password please");
        } else if (verb == "PASS") {
          s.Reply(options.refuseLogOn ? "530 Login incorrect" : "230 Logged on");
        } else if (verb == "TYPE" || verb == "NOOP") {
          s.Reply("200 OK");
        } else if (verb == "REST") {
          rest = static_cast<std::size_t>(std::stoull(argument));
          s.Reply("350 Restarting");
        } else if (verb == "SYST") {
          s.Reply("215 UNIX Type: L8");
        } else if (verb == "PWD") {
          s.Reply("257 \"/\" is the current directory");
        } else if (verb == "CWD") {
          s.Reply("250 Changed");
        } else if (verb == "SIZE") {
          if (files->Get(argument, content))
            s.Reply("213 " + std::to_string(content.size()));
          else
            s.Reply("550 No such file");
        } else if (verb == "PASV") {
          s.OpenPassive();
        } else if (verb == "RETR") {
          files->NoteRetrieved(argument);
          if (options.stallRetr) {
            s.Reply("150 Opening data connection");
          } else if (options.holdRetr) {
            s.Reply("150 Opening data connection");
            s.OpenData();
            options.holdRetr->Wait(std::chrono::seconds(20));
            s.CloseData();
            s.Reply("426 Connection closed; transfer aborted");
          } else if (!files->Get(argument, content)) {
            s.CloseData();
            s.Reply("550 No such file");
          } else {
            s.Reply("150 Opening data connection");
            s.SendData(content.substr(rest < content.size() ? rest : content.size()));
            s.CloseData();
            s.Reply("226 Transfer complete");
          }
          rest = 0;
        } else if (verb == "STOR" && options.refuseStore) {
          s.Reply("553 Could not create file");
        } else if (verb == "STOR") {
          s.Reply("150 Ready to receive");
          files->Put(argument, s.ReceiveData());
          s.CloseData();
          s.Reply("226 Transfer complete");
        } else if (verb == "QUIT") {
          s.Reply("221 Bye");
        } else {
          return false;
        }
        return true;
      });
}

}  // namespace drelm::testing

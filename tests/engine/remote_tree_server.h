#pragma once
// A remote directory tree kept in memory and served by the scripted FTP
// server once the worker has logged on (TFtpScript::Serve): CWD, CDUP, PWD,
// TYPE, PASV, PORT, LIST, RETR, DELE, RMD, MKD and NOOP are answered from
// its tables, so that a walk's whole command sequence can be checked.
//
//   TRemoteTree tree;
//   tree.AddDir("/pub/tree", {DirLine("sub"), FileLine("a.txt", 10)});
//   tree.AddDir("/pub/tree/sub", {});
//   server.AddConnection(StandardLogOn().Serve(tree.Handler()));
//
// Set up the tables before the server starts; the handler runs on the
// server's connection thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ftp_script.h"
#include "tests/support/ftp_session.h"

namespace drelm::testing {

// Listing lines in the Unix style, dated with a year.
inline std::string DirLine(const std::string& name) {
  return "drwxr-xr-x   2 ftp      ftp          4096 Mar 14  2023 " + name;
}
inline std::string FileLine(const std::string& name, std::int64_t size) {
  std::string sizeText = std::to_string(size);
  if (sizeText.size() < 8) sizeText.insert(0, 8 - sizeText.size(), ' ');
  return "-rw-r--r--   1 ftp      ftp      " + sizeText + " Jan  2  2020 " + name;
}
inline std::string LinkLine(const std::string& name, const std::string& target) {
  return "lrwxrwxrwx   1 ftp      ftp             8 Jan  2  2020 " + name + " -> " + target;
}

class TRemoteTree {
 public:
  TRemoteTree() : state_(std::make_shared<TState>()) {}

  // A directory (absolute, without a "/" at its end; the root is "/") and
  // the lines of its listing.
  void AddDir(const std::string& path, std::vector<std::string> lines) {
    state_->Dirs[path] = std::move(lines);
  }
  // The current directory once the worker has logged on ("/" unless set).
  void StartIn(const std::string& path) { state_->Cwd = path; }
  // The directory exists in the listing of its parent but CWD is refused.
  void RefuseCwd(const std::string& path) { state_->RefusedCwd.insert(path); }
  // CWD into `path` lands in `target`, as a server-side link does: PWD then
  // names `target`.
  void LinkDir(const std::string& path, const std::string& target) { state_->Links[path] = target; }
  // LIST in this directory is refused with 550.
  void RefuseList(const std::string& path) { state_->RefusedList.insert(path); }
  // The reply to one exact command instead of the usual one.
  void SetReply(const std::string& command, const std::string& reply) { state_->Replies[command] = reply; }
  // What happens at one exact command instead of the usual reply.
  void SetAction(const std::string& command, std::function<void(TFtpSession&)> action) {
    state_->Actions[command] = std::move(action);
  }
  // The content RETR sends for a file (absolute path).
  void AddFile(const std::string& path, std::string content) { state_->Files[path] = std::move(content); }

  TCommandHandler Handler() const {
    auto state = state_;
    return [state](TFtpSession& s, const std::string& command) { return state->Answer(s, command); };
  }

 private:
  struct TState {
    std::mutex Mutex;
    std::map<std::string, std::vector<std::string>> Dirs;
    std::map<std::string, std::string> Files;
    std::set<std::string> RefusedCwd;
    std::set<std::string> RefusedList;
    std::map<std::string, std::string> Links;
    std::map<std::string, std::string> Replies;
    std::map<std::string, std::function<void(TFtpSession&)>> Actions;
    std::string Cwd = "/";

    std::string Resolve(const std::string& argument) const {
      std::string path = argument.starts_with("/") ? argument : (Cwd == "/" ? "/" : Cwd + "/") + argument;
      while (path.size() > 1 && path.back() == '/') path.pop_back();
      return path;
    }

    bool Answer(TFtpSession& s, const std::string& command) {
      std::lock_guard lock(Mutex);
      if (auto action = Actions.find(command); action != Actions.end()) {
        action->second(s);
        return true;
      }
      if (auto reply = Replies.find(command); reply != Replies.end()) {
        s.Reply(reply->second);
        return true;
      }
      const std::size_t blank = command.find(' ');
      const std::string verb = command.substr(0, blank);
      const std::string argument = blank == std::string::npos ? std::string() : command.substr(blank + 1);
      if (verb == "CWD" || verb == "CDUP") {
        std::string path = Resolve(argument);
        if (verb == "CDUP") path = Cwd.substr(0, Cwd.rfind('/'));
        if (path.empty()) path = "/";
        if (auto link = Links.find(path); link != Links.end()) path = link->second;
        if (!Dirs.contains(path) || RefusedCwd.contains(path)) {
          s.Reply("550 " + argument + ": No such directory");
          return true;
        }
        Cwd = path;
        s.Reply("250 Directory changed");
        return true;
      }
      if (verb == "PWD") {
        s.Reply("257 \"" + Cwd + "\" is the current directory");
        return true;
      }
      if (verb == "TYPE" || verb == "NOOP") {
        s.Reply("200 Okay");
        return true;
      }
      if (verb == "PASV") {
        s.OpenPassive();
        return true;
      }
      if (verb == "PORT") {
        s.SetActiveTarget(argument);
        s.Reply("200 PORT command successful");
        return true;
      }
      if (verb == "LIST") {
        if (RefusedList.contains(Cwd)) {
          s.Reply("550 Cannot list");
          return true;
        }
        std::string listing;
        for (const std::string& line : Dirs[Cwd]) listing += line + "\r\n";
        s.Reply("150 Here comes the listing");
        s.OpenData();
        s.SendData(listing);
        s.CloseData();
        s.Reply("226 Transfer complete");
        return true;
      }
      if (verb == "RETR") {
        auto file = Files.find(Resolve(argument));
        if (file == Files.end()) {
          s.Reply("550 " + argument + ": No such file");
          return true;
        }
        s.Reply("150 Opening data connection");
        s.OpenData();
        s.SendData(file->second);
        s.CloseData();
        s.Reply("226 Transfer complete");
        return true;
      }
      if (verb == "DELE" || verb == "RMD") {
        s.Reply("250 " + verb + " command successful");
        return true;
      }
      if (verb == "MKD") {
        s.Reply("257 \"" + Resolve(argument) + "\" created");
        return true;
      }
      return false;
    }
  };

  std::shared_ptr<TState> state_;
};

// The commands of one connection from the first one the logon does not send.
inline std::vector<std::string> CommandsAfterLogOn(const std::vector<std::string>& commands) {
  // The logon ends with its PWD.
  for (std::size_t i = 0; i < commands.size(); ++i)
    if (commands[i] == "PWD") return {commands.begin() + static_cast<std::ptrdiff_t>(i) + 1, commands.end()};
  return {};
}

}  // namespace drelm::testing

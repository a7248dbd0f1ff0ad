#pragma once
// A bare FTP client over plain sockets for checking the test servers
// themselves: lines out, replies in, one passive or active data connection.
// Every call waits at most the time-out given at construction and throws
// std::runtime_error on failure or time-out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_socket.h"
#include "tests/support/unique_fd.h"

namespace drelm::testing {

struct TFtpReply {
  int code = 0;
  std::vector<std::string> lines;  // without line ends
  std::string Last() const { return lines.empty() ? std::string() : lines.back(); }
};

class TRawFtpClient {
 public:
  explicit TRawFtpClient(TMillis timeout = TMillis(5000)) : timeout_(timeout) {}

  void Connect(std::uint16_t port, const std::string& host = "127.0.0.1");
  void SendLine(std::string_view line);  // line + CR LF
  // One line without its line end; nothing when the server closed the
  // connection.
  std::optional<std::string> ReadLine();
  // One whole reply: a first line "ddd-" runs to the line "ddd " with the
  // same code; lines in between may be anything.
  TFtpReply ReadReply();
  TFtpReply Command(std::string_view line);
  // Sends USER and, after 331, PASS; returns the last reply.
  TFtpReply LogOn(const std::string& user, const std::string& password);
  // Whether the server closes the control connection within the time-out.
  bool ClosedByServer();
  void Close() { control_.Reset(); }

  // Sends PASV and connects to the address of its 227 reply.
  TUniqueFd OpenPassive();
  // Host and port of a 227 reply's "(h1,h2,h3,h4,p1,p2)".
  static std::pair<std::string, std::uint16_t> ParsePasv(const std::string& reply);
  // Listens on 127.0.0.1 and sends the matching PORT command; the server's
  // connection is then taken with AcceptData.
  TUniqueFd ListenActive();
  TUniqueFd AcceptData(const TUniqueFd& listener);
  // Everything until the peer closes the data connection.
  std::string ReadAll(const TUniqueFd& data);
  void WriteAll(const TUniqueFd& data, std::string_view bytes);

 private:
  TMillis timeout_;
  TUniqueFd control_;
  std::string pending_;
};

}  // namespace drelm::testing

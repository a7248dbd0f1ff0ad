/*
 * Drives one FTP control connection by hand: commands go out as CRLF lines, and replies come back
 * through a receive buffer that is split into lines. Single-line and multi-line replies are both
 * assembled into one reply. Data connections are opened separately, passively from a PASV reply or
 * actively by listening and sending PORT. Each socket operation uses the client's one time-out.
 */
#include "tests/support/raw_ftp_client.h"

#include <regex>
#include <stdexcept>

namespace drelm::testing {

namespace {

bool StartsWithCode(const std::string& line) {
  // Requires three leading digits; the cast keeps bytes above 127 valid for isdigit.
  return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) &&
         std::isdigit(static_cast<unsigned char>(line[2]));
}

}  // namespace

void TRawFtpClient::Connect(std::uint16_t port, const std::string& host) {
  control_ = ConnectWithin(host, port, timeout_, -1);
  // Clears leftover bytes from an earlier connection so they are not read as replies on this one.
  pending_.clear();
}

void TRawFtpClient::SendLine(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  SendAllWithin(control_.Get(), text, timeout_, -1);
}

std::optional<std::string> TRawFtpClient::ReadLine() {
  for (;;) {
    // Complete lines already buffered are returned before any new receive, so one chunk holding
    // several replies is consumed one line at a time.
    if (std::optional<std::string> line = TakeLine(pending_)) return line;
    const std::string chunk = ReceiveSomeWithin(control_.Get(), 4096, timeout_, -1);
    if (chunk.empty()) return std::nullopt;
    pending_ += chunk;
  }
}

TFtpReply TRawFtpClient::ReadReply() {
  TFtpReply reply;
  std::optional<std::string> line = ReadLine();
  if (!line) throw std::runtime_error("the server closed the connection");
  if (!StartsWithCode(*line)) throw std::runtime_error("not a reply: \"" + *line + "\"");
  reply.code = std::stoi(line->substr(0, 3));
  reply.lines.push_back(*line);
  // "230-Welcome" opens a multi-line reply that ends at a line beginning "230 "; a bare "220" or
  // "220 Ready" is a single line.
  if (line->size() > 3 && (*line)[3] == '-') {
    const std::string end = line->substr(0, 3) + " ";
    do {
      line = ReadLine();
      if (!line) throw std::runtime_error("the server closed the connection inside a reply");
      reply.lines.push_back(*line);
    } while (!line->starts_with(end));
  }
  return reply;
}

TFtpReply TRawFtpClient::Command(std::string_view line) {
  SendLine(line);
  return ReadReply();
}

TFtpReply TRawFtpClient::LogOn(const std::string& user, const std::string& password) {
  TFtpReply reply = Command("USER " + user);
  // Any reply other than 331 is returned as is, for example 230 when no password is needed or 530
  // on refusal.
  if (reply.code == 331) reply = Command("PASS " + password);
  return reply;
}

bool TRawFtpClient::ClosedByServer() {
  try {
    for (;;) {
      // Reads and discards lines until the peer closes the connection.
      if (!ReadLine()) return true;
    }
  } catch (const TNetTimeout&) {
    // A time-out means the connection stayed open, so the answer is false; this case is caught
    // before the general system_error.
    return false;
  } catch (const std::system_error&) {
    return true;  // reset by the server
  }
}

std::pair<std::string, std::uint16_t> TRawFtpClient::ParsePasv(const std::string& reply) {
  static const std::regex address(R"(\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\))");
  std::smatch match;
  if (!std::regex_search(reply, match, address)) {
    throw std::runtime_error("no address in \"" + reply + "\"");
  }
  const std::string host =
      match[1].str() + "." + match[2].str() + "." + match[3].str() + "." + match[4].str();
  // For "(127,0,0,1,78,40)" the port is 78*256+40 = 20008.
  const int port = std::stoi(match[5].str()) * 256 + std::stoi(match[6].str());
  return {host, static_cast<std::uint16_t>(port)};
}

TUniqueFd TRawFtpClient::OpenPassive() {
  const TFtpReply reply = Command("PASV");
  if (reply.code != 227) throw std::runtime_error("PASV answered \"" + reply.Last() + "\"");
  const auto [host, port] = ParsePasv(reply.Last());
  return ConnectWithin(host, port, timeout_, -1);
}

TUniqueFd TRawFtpClient::ListenActive() {
  // Port 0 lets the system choose the listening port.
  TUniqueFd listener = ListenOnLoopback(0);
  const std::uint16_t port = LocalPort(listener.Get());
  // The port is split into high and low bytes: 50000 is sent as 195,80, because 195*256+80 =
  // 50000.
  const TFtpReply reply =
      Command("PORT 127,0,0,1," + std::to_string(port / 256) + "," + std::to_string(port % 256));
  if (reply.code != 200) throw std::runtime_error("PORT answered \"" + reply.Last() + "\"");
  // The caller sends the data command and then calls AcceptData with this listener.
  return listener;
}

TUniqueFd TRawFtpClient::AcceptData(const TUniqueFd& listener) {
  return AcceptWithin(listener.Get(), timeout_, -1);
}

std::string TRawFtpClient::ReadAll(const TUniqueFd& data) {
  std::string all;
  for (;;) {
    const std::string chunk = ReceiveSomeWithin(data.Get(), 64 * 1024, timeout_, -1);
    // An empty chunk marks the peer's close; everything before it is returned.
    if (chunk.empty()) return all;
    all += chunk;
  }
}

void TRawFtpClient::WriteAll(const TUniqueFd& data, std::string_view bytes) {
  SendAllWithin(data.Get(), bytes, timeout_, -1);
}

}  // namespace drelm::testing

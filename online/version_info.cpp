/*
 * Builds the version check's two HTTP/1.0 requests, both led by the same prefix and Host header
 * from the service address, and checks pieces of the answers: the status line's class and a
 * numeric line's range.
 */
#include "online/version_info.h"

#include "engine/ftp_strings.h"
#include "engine/text_tools.h"
#include "online/ftp_search_query.h"

namespace drelm::online {

std::string NoVersionInfoText() { return "No version info available"; }

bool UsageReportDue(const TUsageCounters& counters, double nowDays) {
  // Both must hold: 2 starts, or nowDays beyond kUsageReportLastDay, leaves the report unsent.
  return counters.Starts >= kUsageReportMinStarts && nowDays <= static_cast<double>(kUsageReportLastDay);
}

std::string UsageReportBody(const TUsageCounters& counters) {
  return "starts=" + std::to_string(counters.Starts) + "&uptime=" + std::to_string(counters.Uptime) +
         "&since=" + FormEncode(counters.Since);
}

std::string UsageReportRequest(const TServiceAddress& address, const std::string& userDir,
                               const TUsageCounters& counters) {
  const std::string body = UsageReportBody(counters);
  std::string request =
      "POST " + RequestPrefix(address) + userDir + "/drelmftp/cgi-bin/stats.cgi HTTP/1.0\r\n";
  request += "Accept: */*\r\n";
  request += HostHeader(address) + "\r\n";
  // Every request has a connection of its own: the answer then ends where
  // the server closes, and no server can keep the client waiting for more.
  request += "Connection: Close\r\n";
  request += "Content-Type: application/x-www-form-urlencoded\r\n";
  // Counts the body after form encoding, which is the exact bytes appended below.
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return request + body;
}

std::string VersionInfoRequest(const TServiceAddress& address, const std::string& userDir) {
  std::string request = "GET " + RequestPrefix(address) + userDir + "/drelmftp/verinfo.dat HTTP/1.0\r\n";
  request += "Connection: Close\r\n";
  request += "Accept: */*\r\n";
  request += HostHeader(address) + "\r\n\r\n";
  return request;
}

bool VersionStatusAccepted(const std::string& statusLine) {
  // Index 9 is the status code's first digit after "HTTP/1.0 ", so any 2xx passes.
  return statusLine.size() <= 9 || statusLine[9] == '2';
}

std::int32_t VersionNumberLine(const std::string& line) {
  const std::int64_t value = engine::StrToInt(line);
  // A value that fits 64 bits but not 32, such as 3000000000, gets the same error text the header
  // names.
  if (value < INT32_MIN || value > INT32_MAX)
    throw engine::EConvertError("'" + line + "' is not a valid integer value");
  return static_cast<std::int32_t>(value);
}

}  // namespace drelm::online

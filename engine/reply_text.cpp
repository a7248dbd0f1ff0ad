/*
 * Parses FTP control-connection text and builds the command lines sent back. TReplyAssembler takes
 * reply lines one by one: the first line fixes the code through ReplyCode, and later lines are
 * matched through EndsMultiLineReply, which reads a line without a numeric start as 999. The PWD
 * and PASV readers cut their values out of a whole reply line. The other functions only build
 * commands and log texts, and none keeps state beyond the assembler's two fields.
 */
#include "engine/reply_text.h"

#include "engine/ftp_strings.h"
#include "engine/text_tools.h"

namespace drelm::engine {

int ReplyCode(std::string_view line) { return static_cast<int>(StrToInt(line.substr(0, 3))); }

int ContinuationCode(std::string_view line) { return static_cast<int>(StrToIntDef(line.substr(0, 3), 999)); }

bool EndsMultiLineReply(std::string_view line, int firstCode) {
  // A final line that is only the code has nothing after it; count it as ended.
  return ContinuationCode(line) == firstCode && (line.size() <= 3 || line[3] == ' ');
}

bool TReplyAssembler::Add(std::string_view line) {
  if (!started_) {
    code_ = ReplyCode(line);
    started_ = true;
    // A first line that neither has "-" in fourth place nor starts with a blank is a whole reply,
    // so Add returns true on its first call.
    const bool continues = (line.size() > 3 && line[3] == '-') || line[0] == ' ';
    return !continues;
  }
  return EndsMultiLineReply(line, code_);
}

std::string DirectoryOfPwdReply(std::string_view reply) {
  // The substring skips the code and its blank and reads at most 1024 characters; for '257 "/pub"
  // is current directory' the quote branch gives "/pub".
  std::string_view text = reply.size() > 4 ? reply.substr(4, 1024) : std::string_view();
  if (auto open = text.find('"'); open != std::string_view::npos) {
    // Without a closing quote the directory runs to the end of the text that was read.
    auto close = text.find('"', open + 1);
    return std::string(
        text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  }
  if (auto current = text.find(" is current"); current != std::string_view::npos)
    return std::string(text.substr(0, current));
  auto blank = text.find(' ');
  return blank == std::string_view::npos ? std::string() : std::string(text.substr(0, blank));
}

TPassiveAddress PassiveAddressOfReply(std::string_view reply) {
  auto fail = [&]() -> TPassiveAddress {
    throw EConvertError("'" + std::string(reply) + "' is not a valid passive mode address");
  };
  auto open = reply.find('(');
  if (open == std::string_view::npos) return fail();
  auto close = reply.find(')', open + 1);
  if (close == std::string_view::npos) return fail();
  std::string_view inner = reply.substr(open + 1, close - open - 1);
  int numbers[6];
  for (int i = 0; i < 6; ++i) {
    std::string field = SeparatedField(inner, i + 1, ',');
    std::int64_t n = StrToInt(field);
    // Each of the six comma fields must be a number from 0 to 255; a missing field comes back
    // empty and makes StrToInt throw.
    if (n < 0 || n > 255) return fail();
    numbers[i] = static_cast<int>(n);
  }
  TPassiveAddress address;
  address.Host = std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
                 std::to_string(numbers[2]) + "." + std::to_string(numbers[3]);
  // For "(192,168,1,2,19,137)" the port is 19 * 256 + 137 = 5001.
  address.Port = static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
  return address;
}

std::string CommandLine(std::string_view verb, std::string_view argument) {
  std::string line;
  line.reserve(verb.size() + 1 + argument.size());
  line.append(verb).append(1, ' ').append(argument);
  return line;
}

std::string CommandForLog(const std::string& command) {
  return command.compare(0, 4, "PASS") == 0 ? std::string("PASS *****") : command;
}

bool ResetsTransferType(std::string_view command) {
  // Without a blank the whole command is the verb; the size check keeps longer verbs such as
  // "TYPES" out.
  const std::string_view verb = command.substr(0, command.find(' '));
  return verb.size() == 4 &&
         (StartsWithUpper(verb, "TYPE") || StartsWithUpper(verb, "USER") || StartsWithUpper(verb, "REIN"));
}

std::string PortCommand(std::string_view localAddr, std::uint16_t port) {
  std::string command = "PORT ";
  for (char c : localAddr) command += c == '.' ? ',' : c;
  return command + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

std::string PassiveHostReplacedText(std::string_view named, std::string_view peer) {
  return "PASV address " + std::string(named) + " replaced by the server's " + std::string(peer);
}

bool RefusesPipelinedTransfer(std::string_view reply) {
  if (reply.size() < 3) return false;
  const std::string_view code = reply.substr(0, 3);
  if (code == "425") return reply.find("PASV") != std::string_view::npos;  // "use PORT or PASV first"
  return code == "500" || code == "501" || code == "502" || code == "503";
}

std::string PipelineRefusedText() {
  return "the server did not take PASV and the transfer command together: waiting for PASV's reply from now "
         "on";
}

std::string EarlyPassiveRefusedText() {
  return "the server did not keep the address of an early PASV: PASV goes with the transfer command from now "
         "on";
}

std::string WalkListingOutOfOrderText() {
  return "the server answered a folder's CWD, PWD and LIST out of order: each folder is entered and listed "
         "step "
         "by step from now on";
}

}  // namespace drelm::engine

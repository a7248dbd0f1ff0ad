#pragma once
// Reading what an FTP server says: reply codes, the directory of a PWD reply,
// the address of a PASV reply, and the PORT command. Pure functions.
#include <cstdint>
#include <string>
#include <string_view>

namespace drelm::engine {

// The number in the first three characters of a reply line; throws
// EConvertError when they are not a number.
int ReplyCode(std::string_view line);
// As ReplyCode, but 999 for a line that does not start with a number
// (continuation lines of a multi-line reply).
int ContinuationCode(std::string_view line);
// Whether a line with this code ends a multi-line reply that began with `firstCode`.
bool EndsMultiLineReply(std::string_view line, int firstCode);

// Gathers the lines of one reply: a first line with a code, and when its
// fourth character is "-" (or it starts with a blank) the lines that follow,
// up to the one with the same code and a blank in fourth position.
class TReplyAssembler {
 public:
  // Takes the next line; true once the reply is complete. Throws
  // EConvertError when the first line does not start with a code.
  bool Add(std::string_view line);
  int Code() const { return code_; }

 private:
  bool started_ = false;
  int code_ = 0;
};

// The directory named by a PWD reply: the text between the first two double
// quotes, else the text before " is current", else the text before the first
// blank (empty without one). Reads the reply from its fifth character.
std::string DirectoryOfPwdReply(std::string_view reply);

struct TPassiveAddress {
  std::string Host;  // dotted IPv4
  std::uint16_t Port = 0;
};
// The address inside the parentheses of a PASV reply "(h1,h2,h3,h4,p1,p2)".
// Throws EConvertError when it cannot be read.
TPassiveAddress PassiveAddressOfReply(std::string_view reply);
// The log line (shown like a reply) that says a PASV reply's address was
// not used: "PASV address <named> replaced by the server's <peer>".
std::string PassiveHostReplacedText(std::string_view named, std::string_view peer);

// Whether the reply to a transfer command sent together with PASV says the
// server did not take the two together (425 "use PORT or PASV first", 500 to
// 503; a 425 that names no PASV is a failed data connection): the command is
// then sent again after PASV's reply.
bool RefusesPipelinedTransfer(std::string_view reply);
// The log line (shown like a reply) when that happened.
std::string PipelineRefusedText();
// The log line when a transfer command on an address asked for early is
// refused, and PASV goes with the transfer commands from then on.
std::string EarlyPassiveRefusedText();
// The log line when a walk's CWD, PWD, PASV and LIST in one write were
// answered out of order, and its folders are entered step by step from then on.
std::string WalkListingOutOfOrderText();

// "VERB argument": a command line without its line end.
std::string CommandLine(std::string_view verb, std::string_view argument);

// A command as the session log shows it: "PASS *****" for a password
// command written in upper case, every other command as it is.
std::string CommandForLog(const std::string& command);

// True for a command after which the server's transfer type is no longer
// the one the worker remembers: TYPE, USER and REIN, in any case.
bool ResetsTransferType(std::string_view command);

// "PORT a,b,c,d,p1,p2" for a dotted local address and a port.
std::string PortCommand(std::string_view localAddr, std::uint16_t port);

}  // namespace drelm::engine

/*
 * Builds the TLS log texts and decides from a refusal reply whether the server wants TLS, scanning
 * the text after the code word by word.
 */
#include "engine/tls_texts.h"

#include "engine/text_tools.h"

namespace drelm::engine {

bool ReplyDemandsTls(const std::string& reply) {
  if (reply.size() < 3 || (reply[0] != '4' && reply[0] != '5')) return false;
  if (reply.compare(0, 3, "534") == 0) return true;
  // Whole words only: "ssl" inside a user's name says nothing.
  const std::string lower = AsciiLowerCopy(reply.substr(3));
  std::string word;
  // The loop runs one past the end with a blank as sentinel, so a word at the very end is still
  // checked; "530 Use TLS." matches on "tls".
  for (std::size_t at = 0; at <= lower.size(); ++at) {
    const char c = at < lower.size() ? lower[at] : ' ';
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      word += c;
      continue;
    }
    if (word == "tls" || word == "ssl" || word == "ftps" || word == "encryption" || word == "encrypted")
      return true;
    word.clear();
  }
  return false;
}

std::string TlsConnectionText(const std::string& version, const std::string& cipher) {
  return "TLS connection: " + version + ", cipher " + cipher;
}

std::string TlsDataConnectionText(bool resumed) {
  return resumed ? "TLS data connections resume the control connection's session"
                 : "TLS data connections do not resume the control connection's session";
}

}  // namespace drelm::engine

#pragma once
// Whether and how a session is encrypted (FTP over TLS).
#include <cstdint>
#include <optional>
#include <string_view>

namespace drelm::engine {

enum TTlsMode : std::uint8_t {
  tmPlain = 0,              // plain FTP: nothing encrypted (insecure)
  tmExplicitIfOffered = 1,  // AUTH TLS after the greeting; plain when the server refuses it
  tmExplicitRequired = 2,   // AUTH TLS after the greeting; the log-on fails when it is refused
  tmImplicit = 3,           // TLS from the first byte (ftps://, port 990 by default)
};

// The port an implicit TLS server listens on unless told otherwise.
inline constexpr std::uint16_t kDefaultImplicitTlsPort = 990;

// The mode's name in files and on command lines: "plain", "explicit",
// "explicit-required", "implicit".
std::string_view TlsModeName(TTlsMode mode);
// The mode of a name; nothing for an unknown one.
std::optional<TTlsMode> TlsModeOfName(std::string_view name);

}  // namespace drelm::engine

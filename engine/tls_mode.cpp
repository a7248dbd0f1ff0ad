/*
 * Maps TLS modes to their names and back through one table whose order follows the enum values.
 */
#include "engine/tls_mode.h"

namespace drelm::engine {

namespace {
constexpr std::string_view kNames[] = {"plain", "explicit", "explicit-required", "implicit"};
}

std::string_view TlsModeName(TTlsMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  // A value outside the table gives "plain".
  return index < std::size(kNames) ? kNames[index] : kNames[0];
}

std::optional<TTlsMode> TlsModeOfName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return static_cast<TTlsMode>(i);
  return std::nullopt;
}

}  // namespace drelm::engine

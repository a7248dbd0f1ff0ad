#pragma once
// The exception of the socket layer. It carries only a message text; the
// texts come from socket_texts.h. Safe to throw and catch on any thread.
#include <stdexcept>
#include <string>

namespace drelm::transport {

class ESocketException : public std::runtime_error {
 public:
  explicit ESocketException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace drelm::transport

#pragma once
// The failures of the settings passes, with the texts the user sees.
#include <stdexcept>
#include <string>

namespace drelm::settings {

class ERegistryError : public std::runtime_error {
 public:
  explicit ERegistryError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kRegistryAccessError = "Error accessing the registry!";
inline constexpr const char* kRegistryWriteError = "Error writing to values to registry!";

// "<name>: RegKey must not be empty" and "<name>: RegSource must not be NIL".
std::string EmptyRegKeyText(const std::string& componentName);
std::string MissingRegSourceText(const std::string& componentName);

}  // namespace drelm::settings

/*
 * Builds the two texts for a failed variable check, e.g. "RegEdit1: RegKey must not be empty".
 */
#include "settings/reg_errors.h"

namespace drelm::settings {

std::string EmptyRegKeyText(const std::string& componentName) {
  return componentName + ": RegKey must not be empty";
}

std::string MissingRegSourceText(const std::string& componentName) {
  return componentName + ": RegSource must not be NIL";
}

}  // namespace drelm::settings

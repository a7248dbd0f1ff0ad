#include "engine/handler_failure.h"

#include <cstdio>
#include <exception>

namespace drelm::engine {

void ReportHandlerFailure(const THandlerFailureSink& sink) noexcept {
  std::string text = "an event handler failed: ";
  try {
    // This rethrows the exception now being handled so its kind can be tested. Outside a catch
    // block there is none to rethrow, and the program ends through std::terminate.
    throw;
  } catch (const std::exception& error) {
    text += error.what();
  } catch (...) {
    text += "an exception of no known kind";
  }
  try {
    if (sink) {
      sink(text);
      return;
    }
  } catch (...) {
    // The receiver failed too: stderr is left.
  }
  std::fprintf(stderr, "drelmftp: %s\n", text.c_str());
}

}  // namespace drelm::engine

#pragma once
// The one place where an exception that escaped an event handler is told:
// the engine drops such an exception so that the worker goes on as if the
// handler had returned, but the fault must not vanish. Owner's thread.
#include <functional>
#include <string>

namespace drelm::engine {

using THandlerFailureSink = std::function<void(const std::string& text)>;

// Call from a catch block: hands "an event handler failed: <what>" to the
// sink, or writes it to stderr when there is none (or the sink fails too).
void ReportHandlerFailure(const THandlerFailureSink& sink) noexcept;

}  // namespace drelm::engine

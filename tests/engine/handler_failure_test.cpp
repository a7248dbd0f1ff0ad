// Where an exception that escaped an event handler is told.
#include "engine/handler_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using drelm::engine::ReportHandlerFailure;

TEST(HandlerFailure, TheReceiverGetsTheTextAndStderrStaysQuiet) {
  std::vector<std::string> told;
  ::testing::internal::CaptureStderr();
  // ReportHandlerFailure reads the exception being handled, so it is called from inside the catch
  // block.
  try {
    throw std::runtime_error("broken");
  } catch (...) {
    ReportHandlerFailure([&](const std::string& text) { told.push_back(text); });
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The text is a fixed prefix followed by what() of the exception.
  EXPECT_EQ(told, std::vector<std::string>{"an event handler failed: broken"});
}

TEST(HandlerFailure, WithoutAWorkingReceiverTheFailureGoesToStderr) {
  const struct {
    const char* name;
    drelm::engine::THandlerFailureSink sink;
  } cases[] = {
      {"no receiver", {}},
      {"a receiver that fails too", [](const std::string&) { throw std::logic_error("receiver"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    try {
      // An int has no what(), so it is reported as an exception of no known kind.
      throw 7;
    } catch (...) {
      ReportHandlerFailure(c.sink);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "drelmftp: an event handler failed: an exception of no known kind\n");
  }
}

/*
 * Builds the closing summary from run counts, with CountText and CountNoun choosing singular or
 * plural words and FormatText writing the byte figure. The skipped note appears only when Skipped
 * is above zero.
 */
#include "cli/run_summary.h"

#include "cli/count_text.h"
#include "platform/text_format.h"

namespace drelm::cli {

std::string SummaryLine(const TRunCounts& counts, const std::string& elapsed) {
  std::string line = CountText(counts.Files, "file", "files");
  if (counts.Skipped > 0) line += " (" + std::to_string(counts.Skipped) + " already complete)";
  line += ", " + platform::FormatText("%.0n", {static_cast<double>(counts.Bytes)}) + " " +
          CountNoun(counts.Bytes, "byte", "bytes");
  line += ", " + CountText(counts.Failures, "failure", "failures") + ", " + elapsed;
  return line;
}

}  // namespace drelm::cli

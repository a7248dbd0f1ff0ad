/*
 * Chooses `one` only for a count of exactly 1, so 0 and negative counts take `many`.
 */
#include "cli/count_text.h"

namespace drelm::cli {

const char* CountNoun(std::int64_t count, const char* one, const char* many) {
  return count == 1 ? one : many;
}

std::string CountText(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + CountNoun(count, one, many);
}

}  // namespace drelm::cli

// Listing parser throughput: a generated listing of 1,000,000 lines read line
// by line as the worker reads them from the data connection.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"
#include "engine/listing_parser.h"

namespace {

using drelm::engine::TDirListEntry;
using drelm::engine::TLineResult;
using drelm::engine::TListingParser;

// Each generated listing has this many entry lines; UnixListing puts a "total" line in front of
// them, so its vector holds one more.
constexpr int kLines = 1000000;
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kOwners[] = {"ftp", "root", "www-data", "1000", "alice", "backup", "nobody"};
const char* const kExtensions[] = {".txt", ".tar.gz", ".iso", "", ".jpg", ".html", ".c"};

// Builds 3 to 28 characters from kLetters and adds one of kExtensions, which may add nothing. A
// blank only goes between the first and last characters, so no name starts or ends with one.
std::string Name(std::mt19937& rng) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  const int length = std::uniform_int_distribution<int>(3, 28)(rng);
  std::string name;
  for (int i = 0; i < length; ++i) {
    // About one name in ten has a blank in it.
    if (i > 0 && i + 1 < length && rng() % 40 == 0) {
      name += ' ';
    } else {
      // sizeof kLetters also counts the closing null, so subtracting one keeps the index off it.
      name += kLetters[rng() % (sizeof kLetters - 1)];
    }
  }
  return name + kExtensions[rng() % std::size(kExtensions)];
}

std::uint64_t Size(std::mt19937& rng) {
  // Sizes from a few bytes to a few gigabytes, spread over the magnitudes.
  const int digits = std::uniform_int_distribution<int>(1, 10)(rng);
  // The first digit is 1 to 9, so there is never a leading zero. For example, digits 3 with draws
  // 3, 0 and 7 gives 4, then 40, then 407.
  std::uint64_t size = 1 + rng() % 9;
  for (int i = 1; i < digits; ++i) size = size * 10 + rng() % 10;
  return size;
}

std::vector<std::string> UnixListing() {
  // A fixed seed gives the same listing on every run, so timings can be compared between runs.
  std::mt19937 rng(1);
  std::vector<std::string> lines;
  lines.reserve(kLines + 1);
  lines.push_back("total 123456");
  char line[256];
  for (int i = 0; i < kLines; ++i) {
    // 0 gives a directory, 1 gives a link and 2 to 9 give a file, so about a tenth of the lines
    // are directories and a tenth are links.
    const unsigned kind = rng() % 10;  // mostly files, some directories and links
    const char* attributes = kind == 0 ? "drwxr-xr-x" : kind == 1 ? "lrwxrwxrwx" : "-rw-r--r--";
    const char* owner = kOwners[rng() % std::size(kOwners)];
    const char* group = kOwners[rng() % std::size(kOwners)];
    const char* month = kMonths[rng() % 12];
    const unsigned day = 1 + rng() % 28;
    // This holds either "HH:MM" or " YYYY" with a leading blank. Both are five characters, which
    // matches the %5s field below.
    char timeOrYear[8];
    if (rng() % 2) {
      std::snprintf(timeOrYear, sizeof timeOrYear, "%02u:%02u", static_cast<unsigned>(rng() % 24),
                    static_cast<unsigned>(rng() % 60));
    } else {
      std::snprintf(timeOrYear, sizeof timeOrYear, " %04u", static_cast<unsigned>(1995 + rng() % 30));
    }
    const std::string name = Name(rng);
    // Only links (kind 1) get " -> target/file" after the name; the other kinds get two empty
    // strings there.
    std::snprintf(line, sizeof line, "%s %4u %-8s %-8s %12llu %s %2u %5s %s%s%s", attributes,
                  static_cast<unsigned>(1 + rng() % 40), owner, group,
                  static_cast<unsigned long long>(Size(rng)), month, day, timeOrYear, name.c_str(),
                  kind == 1 ? " -> " : "", kind == 1 ? "target/file" : "");
    lines.emplace_back(line);
  }
  return lines;
}

std::vector<std::string> DosListing() {
  std::mt19937 rng(2);
  std::vector<std::string> lines;
  lines.reserve(kLines);
  char line[256];
  for (int i = 0; i < kLines; ++i) {
    const std::string name = Name(rng);
    const unsigned hour = 1 + rng() % 12;
    const char* half = rng() % 2 ? "AM" : "PM";
    char date[32];
    // The date has the form MM-DD-YY, then two blanks, then a 12-hour time with AM or PM attached,
    // such as 03-14-97  07:05PM.
    std::snprintf(date, sizeof date, "%02u-%02u-%02u  %02u:%02u%s", static_cast<unsigned>(1 + rng() % 12),
                  static_cast<unsigned>(1 + rng() % 28), static_cast<unsigned>(rng() % 100), hour,
                  static_cast<unsigned>(rng() % 60), half);
    // About one line in ten is a directory, which shows <DIR> in place of a size.
    if (rng() % 10 == 0) {
      std::snprintf(line, sizeof line, "%s       <DIR>          %s", date, name.c_str());
    } else {
      std::snprintf(line, sizeof line, "%s %20llu %s", date, static_cast<unsigned long long>(Size(rng)),
                    name.c_str());
    }
    lines.emplace_back(line);
  }
  return lines;
}

void ParseAll(benchmark::State& state, const std::vector<std::string>& lines) {
  // A fixed "now" of noon on 2024-06-15 gives every run the same clock for the parser.
  const drelm::engine::TDateTime now = drelm::engine::EncodeDate(2024, 6, 15) + 0.5;
  TListingParser parser([now] { return now; });
  std::vector<TDirListEntry> entries;
  std::int64_t errors = 0;
  for (auto _ : state) {
    parser.Begin(entries);
    for (const std::string& line : lines) {
      // Errors add up over all iterations and are checked only after the loop, so one unreadable
      // line fails the whole benchmark.
      if (parser.ParseLine(line, entries) == TLineResult::Error) ++errors;
    }
    // This keeps the compiler from dropping the parse as if its result were unused.
    benchmark::DoNotOptimize(entries.data());
  }
  if (errors != 0) state.SkipWithError("the generated listing has unreadable lines");
  // kIsRate divides the total by the elapsed time, so this reports lines per second. For the Unix
  // listing, lines.size() is 1,000,001 because it includes the "total" line.
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines.size()) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["entries"] = static_cast<double>(entries.size());
}

void BM_UnixListing(benchmark::State& state) {
  // The static is built once, on the first call and outside the timed loop, and is shared by every
  // run of this benchmark.
  static const std::vector<std::string> lines = UnixListing();
  ParseAll(state, lines);
}
BENCHMARK(BM_UnixListing)->Unit(benchmark::kMillisecond);

void BM_DosListing(benchmark::State& state) {
  static const std::vector<std::string> lines = DosListing();
  ParseAll(state, lines);
}
BENCHMARK(BM_DosListing)->Unit(benchmark::kMillisecond);

// The whole listing as one text, split at line ends by ParseListing.
void BM_UnixListingAsText(benchmark::State& state) {
  // The lines are joined with "\r\n" once, so ParseListing has to find every line end itself.
  static const std::string text = [] {
    std::string joined;
    for (const std::string& line : UnixListing()) joined += line + "\r\n";
    return joined;
  }();
  const drelm::engine::TDateTime now = drelm::engine::EncodeDate(2024, 6, 15) + 0.5;
  std::size_t entries = 0;
  for (auto _ : state) {
    const auto listing = drelm::engine::ParseListing(text, [now] { return now; });
    entries = listing.Entries.size();
    if (!listing.ErrorLines.empty()) state.SkipWithError("the generated listing has unreadable lines");
  }
  // This counts kLines per iteration and leaves out the "total" line that the text also contains.
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(kLines) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_UnixListingAsText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

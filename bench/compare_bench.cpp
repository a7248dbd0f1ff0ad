// "Compare Directories" over two panes of 100,000 entries each (half the
// names shared, a tenth of those with another size, names in other letter
// case): the texts the panes show, the comparison and the selection.
// Also the text viewer opening a 50 MiB text file: reading it and indexing
// its lines (the window then draws only the lines in sight).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/dir_compare.h"
#include "client/pane_model.h"
#include "client/text_viewer.h"

using namespace drelm::client;

namespace {

std::vector<drelm::engine::TDirListEntry> Entries(int count, bool other) {
  std::vector<drelm::engine::TDirListEntry> entries;
  entries.reserve(static_cast<std::size_t>(count) + 1);
  drelm::engine::TDirListEntry parent;
  parent.Kind = drelm::engine::dkDirectory;
  parent.Name = "..";
  entries.push_back(parent);
  for (int i = 0; i < count; ++i) {
    drelm::engine::TDirListEntry entry;
    const bool shared = i % 2 == 0;
    std::string name = "file-" + std::to_string(i) + (shared ? "" : other ? "-remote" : "-local") + ".dat";
    if (other && shared) name[0] = 'F';
    entry.Name = name;
    entry.Size = 1000 + i + (other && i % 20 == 0 ? 1 : 0);
    entry.Date = 45000.5;
    entries.push_back(std::move(entry));
  }
  return entries;
}

void ComparePanesOf100000(benchmark::State& state) {
  const auto localEntries = Entries(100000, false);
  const auto remoteEntries = Entries(100000, true);
  TPaneModel local(false);
  TPaneModel remote(true);
  local.Show(localEntries, 1, true);
  remote.Show(remoteEntries, 1, true);
  std::size_t picked = 0;
  for (auto _ : state) {
    const std::vector<int> rows = ComparePanes(local, remote);
    local.SetSelection(rows);
    picked = rows.size();
  }
  state.counters["picked"] = static_cast<double>(picked);
}
BENCHMARK(ComparePanesOf100000)->Unit(benchmark::kMillisecond);

void OpenA50MiBTextFile(benchmark::State& state) {
  const std::string path = std::filesystem::temp_directory_path() / "drelm-viewer-bench.txt";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string line = std::string(70, 'x') + "\r\n";
    for (std::size_t written = 0; written < std::size_t{50} * 1024 * 1024; written += line.size())
      out << line;
  }
  std::size_t lines = 0;
  for (auto _ : state) {
    TTextViewer viewer;
    auto text = ReadFileText(path);
    viewer.Load(std::move(text->Bytes), text->Truncated);
    lines = viewer.LineCount();
    benchmark::DoNotOptimize(viewer.DisplayLine(lines / 2));
  }
  state.counters["lines"] = static_cast<double>(lines);
  std::remove(path.c_str());
}
BENCHMARK(OpenA50MiBTextFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The final selection of an assessment's monitor series: the house's pattern searched in
// a register of monitor-set notes by text comparisons and by std::regex, and the cells of
// a monitor table made through the memo and always anew.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "ZKOutputRegister/ZKNotePattern.h"
#include "ZKOutputRegister/ZKOutputRequest.h"

namespace {

constexpr const char* kHousePattern = "(?!MONITOR_SET_2_CONVERGENCEMONITORINSTEP)MONITOR_SET_2.*";

// Notes as the split monitor requests of a two-storey house name them.
std::vector<std::string> house_notes() {
  std::vector<std::string> notes = {"MONITOR_SET_2_CONVERGENCEMONITORINSTEP", "MONITOR_SET_2_LD_DIAGRAM_VALUE_X",
                                    "MONITOR_SET_2_LD_DIAGRAM_VALUE_Y", "MONITOR_SET_2_PUSHOVER_ANALYSIS",
                                    "PUSHOVER_ANALYSIS_RESULTS", "STEP_CONVERGENCE"};
  for (const char* series : {"DISPLACEMENTS_NODE_", "REACTIONS_NODE_", "BEAM_FORCES_ELEMENT_",
                             "ULTIMATE_BEAM_FORCES_ELEMENT_", "BEAM_MIDPOINT_MOMENTS_ELEMENT_"})
    for (int i = 1; i <= 160; ++i) notes.push_back(std::string("MONITOR_SET_2_") + series + std::to_string(i));
  return notes;
}

void BM_SelectionByComparisons(benchmark::State& state) {
  const std::vector<std::string> notes = house_notes();
  const ZKNotePattern pattern(kHousePattern);
  for (auto _ : state)
    for (const std::string& note : notes) benchmark::DoNotOptimize(pattern.found_in(note.c_str()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(notes.size()));
}
BENCHMARK(BM_SelectionByComparisons);

void BM_SelectionByRegularExpression(benchmark::State& state) {
  const std::vector<std::string> notes = house_notes();
  const std::regex re(kHousePattern, std::regex::ECMAScript);
  for (auto _ : state)
    for (const std::string& note : notes) benchmark::DoNotOptimize(std::regex_search(note.c_str(), re));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(notes.size()));
}
BENCHMARK(BM_SelectionByRegularExpression);

// A final table of 100 series of 40 rows: time and step repeat in every series, the six
// values of a row are the series' own.
void cells(benchmark::State& state, bool kept) {
  std::vector<double> table;
  for (int s = 1; s <= 100; ++s)
    for (int r = 1; r <= 40; ++r) {
      table.push_back(0.025 * r);
      table.push_back(1.0 + r);
      for (int c = 1; c <= 6; ++c) table.push_back(1e-3 * r * c + 1e-7 * s);
    }
  for (auto _ : state)
    for (const double v : table)
      benchmark::DoNotOptimize(kept ? ZKOutputRequest::real_cell(v, 10) : ZKOutputRequest::formatted_real_cell(v, 10));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}
void BM_RealCellsKept(benchmark::State& state) { cells(state, true); }
void BM_RealCellsFormatted(benchmark::State& state) { cells(state, false); }
BENCHMARK(BM_RealCellsKept);
BENCHMARK(BM_RealCellsFormatted);

}  // namespace

BENCHMARK_MAIN();

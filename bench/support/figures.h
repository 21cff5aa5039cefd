#pragma once
// Runs the registered benchmarks and prints headline figures as "FIGURE <name> <value>"
// lines, taken from the benchmarks' own results.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ts::bench {

// Keeps every run's result (real time per iteration, in the benchmark's own unit, and its
// counters) while printing the usual console table.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  // Plain output (no colour codes), so that FIGURE lines start their lines.
  FigureReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
  struct Result {
    double realTime = 0;  // per iteration, in the run's time unit
    benchmark::TimeUnit unit = benchmark::kNanosecond;
    std::map<std::string, double> counters;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      Result res;
      res.realTime = r.GetAdjustedRealTime();
      res.unit = r.time_unit;
      for (const auto& [k, c] : r.counters) res.counters[k] = c.value;
      results[r.benchmark_name()] = res;
    }
  }
  // Real time per iteration of a benchmark, in microseconds.
  double micros(const std::string& name) const {
    auto it = results.find(name);
    if (it == results.end()) return -1;
    double mult = 1;
    switch (it->second.unit) {
      case benchmark::kNanosecond: mult = 1e-3; break;
      case benchmark::kMicrosecond: mult = 1; break;
      case benchmark::kMillisecond: mult = 1e3; break;
      case benchmark::kSecond: mult = 1e6; break;
    }
    return it->second.realTime * mult;
  }
  double counter(const std::string& name, const std::string& key) const {
    auto it = results.find(name);
    if (it == results.end()) return -1;
    auto c = it->second.counters.find(key);
    return c == it->second.counters.end() ? -1 : c->second;
  }
  std::map<std::string, Result> results;
};

inline void figure(const char* name, double value) { std::printf("FIGURE %s %.4g\n", name, value); }

// main() for a benchmark executable: run everything, then print the figures.
inline int runWithFigures(int argc, char** argv, const std::function<void(const FigureReporter&)>& figures) {
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  figures(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace ts::bench

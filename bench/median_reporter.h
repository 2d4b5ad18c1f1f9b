// Prints the usual console report and keeps one figure per benchmark for the closing
// table: a counter ("bytes_per_second", "items_per_second") or, with none, the real or the
// CPU time in the benchmark's unit. With --benchmark_repetitions the median stands for the
// benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qemo::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  enum class Time { Real, Cpu };

  explicit MedianReporter(std::string counter = {}) : counter_(std::move(counter)) {}
  explicit MedianReporter(Time time) : time_(time) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      if (counter_.empty()) {
        figures_[run.run_name.function_name] =
            time_ == Time::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        continue;
      }
      auto it = run.counters.find(counter_);
      if (it != run.counters.end()) figures_[run.run_name.function_name] = it->second.value;
    }
  }

  // The figure of a benchmark, 0 when it did not run.
  double Figure(const std::string& name) const {
    auto it = figures_.find(name);
    return it == figures_.end() ? 0 : it->second;
  }
  bool Has(const std::string& name) const { return figures_.count(name) != 0; }
  // The figure times scale, none when the benchmark did not run (for PrintGoal).
  std::optional<double> Find(const std::string& name, double scale = 1) const {
    auto it = figures_.find(name);
    if (it == figures_.end()) return std::nullopt;
    return it->second * scale;
  }

 private:
  std::string counter_;
  Time time_ = Time::Real;
  std::map<std::string, double> figures_;
};

}  // namespace qemo::bench

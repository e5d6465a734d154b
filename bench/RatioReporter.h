#pragma once
// A console reporter that also keeps each run's CPU time per iteration, so a
// bench can print the ratios of its runs at the end (a run that failed is not
// kept, so a figure resting on it is missing rather than wrong). With repetitions it keeps
// each benchmark's fastest run: on a shared machine the others only add the
// neighbours' noise.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred || r.run_type == Run::RT_Aggregate)
                continue;
            const double t = r.GetAdjustedCPUTime();
            auto [it, added] = cpu.emplace(r.benchmark_name(), t);
            if (!added && t < it->second)
                it->second = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

// Today's goal of a ratio and whether it was met: `check` ends the line it is
// given with "(goal: at most 1.5) -> met" or "not met", and the bench exits 1
// when any goal was missed.
class Goals {
public:
    enum Kind { AT_MOST, AT_LEAST };
    bool check(double ratio, Kind kind, double goal) {
        const bool met = kind == AT_MOST ? ratio <= goal : ratio >= goal;
        std::printf(" (goal: %s %.2f) -> %s\n", kind == AT_MOST ? "at most" : "at least", goal,
                    met ? "met" : "not met");
        m_missed = m_missed || !met;
        return met;
    }
    int exitCode() const { return m_missed ? 1 : 0; }

private:
    bool m_missed = false;
};

} // namespace benchsupport

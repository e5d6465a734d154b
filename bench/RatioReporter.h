#pragma once
// A console reporter that also keeps each run's CPU time per iteration, so a
// bench can print the ratios of its runs at the end (a run that failed is not
// kept, so a figure resting on it is missing rather than wrong). With repetitions it keeps
// each benchmark's fastest run: on a shared machine the others only add the
// neighbours' noise. The times are for information: goals are judged by
// instructions (Verdict.h).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
            const double t = r.GetAdjustedCPUTime();
            auto [it, added] = cpu.emplace(r.benchmark_name(), t);
            if (!added && t < it->second) it->second = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

} // namespace benchsupport

#pragma once
// Runs the registered benchmarks and then prints, from the same run, how each measured piece of
// the program compares with the bare platform doing the same work: "A / B = r (goal <= g)".
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tarvo::benchutil {

struct Ratio {
    std::string measured;  // benchmark run names (aggregate "_median" when repeated)
    std::string bare;
    double goal;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as benchmark's own reporter.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[stripMedian(name)] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints each ratio whose two runs were measured; returns false when one is over its goal.
    bool printRatios(const std::vector<Ratio>& ratios) const {
        bool allWithin = true;
        std::printf("\nAgainst the bare platform, same run:\n");
        for (const Ratio& r : ratios) {
            const auto a = times_.find(r.measured);
            const auto b = times_.find(r.bare);
            if (a == times_.end() || b == times_.end() || b->second <= 0) continue;
            const double ratio = a->second / b->second;
            const bool within = ratio <= r.goal;
            allWithin = allWithin && within;
            std::printf("  %-48s / %-40s = %5.2f  (goal <= %.1f)%s\n", r.measured.c_str(), r.bare.c_str(), ratio,
                        r.goal, within ? "" : "  OVER GOAL");
        }
        return allWithin;
    }

private:
    static std::string stripMedian(const std::string& name) {
        const std::string suffix = "_median";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
        return name;
    }

    std::map<std::string, double> times_;
};

// benchmark's main with the ratios printed at the end.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}

}  // namespace tarvo::benchutil

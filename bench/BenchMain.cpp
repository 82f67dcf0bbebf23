// Shared main of every benchmark program. Benchmarks come in pairs named Bare_<case> (the library call or
// loop that our code stands on) and Ours_<case>; after the run each pair's time ratio is printed, since
// absolute times change from machine to machine. With --benchmark_repetitions the ratio is of the medians,
// which a loaded machine moves far less than any one repetition (scripts/bench asks for five). A case with a
// goal (BenchGoal.h) has it printed beside its ratio, and whether the ratio meets it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "BenchGoal.h"

namespace {

std::map<std::string, double>& goals() {
    static std::map<std::string, double> table;
    return table;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so a run kept in a file reads as text.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration && !_medians.count(run.run_name.str()))
                _times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                _times[run.run_name.str()] = run.GetAdjustedRealTime(), _medians.insert(run.run_name.str());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        for (const auto& [name, ours] : _times) {
            auto at = name.find("Ours_");
            if (at == std::string::npos) continue;
            std::string bareName = name;
            bareName.replace(at, 5, "Bare_");
            auto bare = _times.find(bareName);
            if (bare == _times.end() || bare->second <= 0) continue;
            const std::string caseName = name.substr(at + 5);
            const double ratio = ours / bare->second;
            // A goal belongs to the case, whatever arguments or time mode follow its name.
            auto goal = goals().find(caseName.substr(0, caseName.find_first_of("/_")));
            if (goal == goals().end()) {
                std::printf("ratio %-50s %.2f x bare   (no goal)\n", caseName.c_str(), ratio);
                continue;
            }
            const bool met = ratio <= goal->second;
            (met ? _met : _missed) += 1;
            std::printf("ratio %-50s %.2f x bare   goal %.2f x: %s\n", caseName.c_str(), ratio, goal->second,
                        met ? "met" : "NOT MET");
        }
        if (_met + _missed > 0) std::printf("goals: %d met, %d not met\n", _met, _missed);
    }

private:
    std::map<std::string, double> _times;
    std::set<std::string> _medians;
    mutable int _met = 0;
    mutable int _missed = 0;
};

}  // namespace

namespace NimbravaBench {

bool goal(const char* caseName, double highestRatio) {
    goals()[caseName] = highestRatio;
    return true;
}

}  // namespace NimbravaBench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

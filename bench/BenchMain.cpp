// Shared main of every benchmark program. Benchmarks come in pairs named Bare_<case> (the library call or
// loop that our code stands on) and Ours_<case>; after the run each pair's time ratio is printed, since
// absolute times change from machine to machine. With --benchmark_repetitions the ratio is of the medians,
// which a loaded machine moves far less than any one repetition.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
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
            std::printf("ratio %-50s %.2f x bare\n", name.c_str() + at + 5, ours / bare->second);
        }
    }

private:
    std::map<std::string, double> _times;
    std::set<std::string> _medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

// Shared main of every benchmark program. Benchmarks come in pairs named Bare_<case> (the library call or
// loop that our code stands on) and Ours_<case>; after the run each pair's time ratio is printed, since
// absolute times change from machine to machine. With --benchmark_repetitions the ratio is of the medians,
// which a loaded machine moves far less than any one repetition (scripts/bench asks for five). A case with a
// goal (BenchGoal.h) has it printed beside its ratio, and whether the ratio meets it.
//
// No case holds a run for good: a watchdog ends the program when no case has reported for
// NIMBRAVA_BENCH_CASE_SECONDS (300 unless set), after printing which case it stopped in and the ratios of the
// cases before it, so a run of every program goes on with the next one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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
        std::lock_guard lock(_mutex);
        _reported = std::chrono::steady_clock::now();
        if (!runs.empty()) _lastCase = runs.back().run_name.str();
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
        std::lock_guard lock(_mutex);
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

    // Seconds since the last case reported (or since the start), and the name of that case.
    double quietSeconds(std::string* lastCase) const {
        std::lock_guard lock(_mutex);
        *lastCase = _lastCase;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _reported).count();
    }

private:
    mutable std::mutex _mutex;
    std::chrono::steady_clock::time_point _reported = std::chrono::steady_clock::now();
    std::string _lastCase;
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

namespace {

// Ends the program once no case has reported for the limit; stopped by the destructor.
class Watchdog {
public:
    Watchdog(const RatioReporter& reporter, double limit) : _thread([this, &reporter, limit] {
        std::unique_lock lock(_mutex);
        while (!_done) {
            _wake.wait_for(lock, std::chrono::seconds(1));
            std::string lastCase;
            const double quiet = reporter.quietSeconds(&lastCase);
            if (_done || quiet < limit) continue;
            std::fflush(stdout);
            std::printf("\nSTOPPED: no case reported for %.0f s (the one after %s hangs); the ratios before it:\n",
                        quiet, lastCase.empty() ? "the start" : lastCase.c_str());
            reporter.printRatios();
            std::fflush(stdout);
            std::_Exit(3);
        }
    }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(_mutex);
            _done = true;
        }
        _wake.notify_all();
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _done = false;
    std::thread _thread;
};

double caseLimitSeconds() {
    const char* text = std::getenv("NIMBRAVA_BENCH_CASE_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 300;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    {
        Watchdog watchdog(reporter, caseLimitSeconds());
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

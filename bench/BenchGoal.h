// A case's goal: the highest ratio of ours to bare that the design asks of it. The shared main prints it
// beside the measured ratio, so a figure quoted anywhere can be checked against the same line.
#pragma once

#include <ctime>

namespace NimbravaBench {

bool goal(const char* caseName, double highestRatio);

// The CPU time of the whole process so far, every thread's (the replies are read on workers), in seconds.
inline double processCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace NimbravaBench

#define NIMBRAVA_BENCH_GOAL_JOIN(a, b) a##b
#define NIMBRAVA_BENCH_GOAL(caseName, highestRatio)                                           \
    [[maybe_unused]] static const bool NIMBRAVA_BENCH_GOAL_JOIN(kBenchGoal_, caseName) = \
        ::NimbravaBench::goal(#caseName, highestRatio)

// A case's goal: the highest ratio of ours to bare that the design asks of it. The shared main prints it
// beside the measured ratio, so a figure quoted anywhere can be checked against the same line.
#pragma once

namespace NimbravaBench {

bool goal(const char* caseName, double highestRatio);

}  // namespace NimbravaBench

#define NIMBRAVA_BENCH_GOAL_JOIN(a, b) a##b
#define NIMBRAVA_BENCH_GOAL(caseName, highestRatio)                                           \
    [[maybe_unused]] static const bool NIMBRAVA_BENCH_GOAL_JOIN(kBenchGoal_, caseName) = \
        ::NimbravaBench::goal(#caseName, highestRatio)

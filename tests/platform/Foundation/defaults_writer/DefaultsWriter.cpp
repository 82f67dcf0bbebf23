// A process that writes the user defaults of $NIMBRAVA_HOME and is then cut off, for the tests of what
// reaches the disk when a program ends without warning.
//
//   defaults_writer synchronize PREFIX COUNT   sets PREFIX-0 ... PREFIX-<COUNT-1>, synchronises, prints
//                                              "synchronized 1" (or 0) and kills itself at once
//   defaults_writer stream                     sets "k<i>" = i for i = 0, 1, ... a millisecond apart,
//                                              printing "<i> <monotonic nanoseconds>" after each, until killed
// The first line on standard input releases it; without one it exits 1. It ends by itself after 60 s.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include "Foundation/NSUserDefaults.h"

namespace {

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    ::alarm(60);  // never outlives a test that lost track of it
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return 1;
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (mode == "synchronize" && argc == 4) {
        const std::string prefix = argv[2];
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) defaults->setInteger(i, prefix + "-" + std::to_string(i));
        const bool saved = defaults->synchronize();
        std::printf("synchronized %d\n", saved ? 1 : 0);
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
        return 2;
    }
    if (mode == "stream") {
        for (long long i = 0;; ++i) {
            defaults->setInteger(i, "k" + std::to_string(i));
            std::printf("%lld %lld\n", i, monotonicNanoseconds());
            std::fflush(stdout);
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    std::fprintf(stderr, "usage: %s synchronize PREFIX COUNT | stream\n", argv[0]);
    return 2;
}

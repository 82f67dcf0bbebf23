// A process that writes the user defaults of $NIMBRAVA_HOME and is then cut off, for the tests of what
// reaches the disk when a program ends without warning.
//
//   defaults_writer synchronize PREFIX COUNT   sets PREFIX-0 ... PREFIX-<COUNT-1>, synchronises, prints
//                                              "synchronized 1" (or 0) and kills itself at once
//   defaults_writer held-back PREFIX COUNT     the same under a HeldBackSynchronize, then waits until the
//                                              file holds the keys (the held-back save, on the real clock),
//                                              prints "saved" and kills itself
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
    if (mode == "held-back" && argc == 4) {
        const std::string prefix = argv[2];
        const int count = std::atoi(argv[3]);
        bool saved;
        {
            NSUserDefaults::HeldBackSynchronize heldBack;
            for (int i = 0; i < count; ++i) defaults->setInteger(i, prefix + "-" + std::to_string(i));
            saved = defaults->synchronize();
        }
        std::printf("synchronized %d\n", saved ? 1 : 0);
        std::fflush(stdout);
        // Nothing here saves: the held-back save does, by itself, on time. Another object reads the file.
        const std::string last = prefix + "-" + std::to_string(count - 1);
        for (;;) {
            if (NSNew<NSUserDefaults>()->integerForKey(last) == count - 1) break;
            const timespec pause{0, 10'000'000};
            nanosleep(&pause, nullptr);
        }
        std::printf("saved\n");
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
    std::fprintf(stderr, "usage: %s synchronize|held-back PREFIX COUNT | stream\n", argv[0]);
    return 2;
}

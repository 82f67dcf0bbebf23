#include <gtest/gtest.h>

#include "Foundation/NSClock.h"
#include "support/TestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests never touch the developer's own home or the real clock.
    NimbravaTest::ScopedTemporaryHome home;
    NSClock::useManualClock();
    return RUN_ALL_TESTS();
}

#pragma once
// A suite's one LocalCloud instance for the tests that do not need a fresh one: started before the suite's first
// test, stopped after its last, and reset before each test, which makes the accounts whose state it changes.

#include <gtest/gtest.h>

#include "support/LocalCloud.h"

namespace NimbravaTest {

class SharedCloudTest : public testing::Test {
protected:
    static void SetUpTestSuite() { shared() = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete shared();
        shared() = nullptr;
    }
    void SetUp() override { cloud().reset(); }

    static LocalCloud& cloud() { return *shared(); }

private:
    // Suites run one after another, never interleaved, so one place serves them all.
    static LocalCloud*& shared() {
        static LocalCloud* instance = nullptr;
        return instance;
    }
};

}  // namespace NimbravaTest

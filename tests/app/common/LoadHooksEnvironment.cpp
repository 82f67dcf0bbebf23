#include <gtest/gtest.h>

#include "shell/NimbravaLoadHooks.h"

namespace {

// The application always runs with its load-time hooks in force, so its tests do too, from the first.
class LoadHooksEnvironment : public testing::Environment {
public:
    void SetUp() override { NimbravaRunLoadHooks(); }
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new LoadHooksEnvironment);

}  // namespace

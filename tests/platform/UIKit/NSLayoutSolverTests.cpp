#include <gtest/gtest.h>

#include "UIKit/NSLayoutSolver.h"

namespace {

using S = NSLayoutSolver;

TEST(NSLayoutSolver, MeetsRequiredAndWeighsOptional) {
    S solver;
    auto x = solver.newVariable(), y = solver.newVariable();
    // x + y = 100, x >= 30; x wants 10 weakly, y wants 20 strongly.
    EXPECT_TRUE(solver.add({{x, 1}, {y, 1}}, -100, S::Relation::Equal, S::Required));
    EXPECT_TRUE(solver.add({{x, 1}}, -30, S::Relation::GreaterOrEqual, S::Required));
    EXPECT_TRUE(solver.add({{x, 1}}, -10, S::Relation::Equal, 1));
    EXPECT_TRUE(solver.add({{y, 1}}, -20, S::Relation::Equal, 1000));
    EXPECT_NEAR(solver.value(x), 80, 1e-9);
    EXPECT_NEAR(solver.value(y), 20, 1e-9);
    EXPECT_TRUE(solver.isFixed(x) == false);
}

TEST(NSLayoutSolver, RefusesAContradictionAndStaysAsItWas) {
    S solver;
    auto x = solver.newVariable(), y = solver.newVariable();
    EXPECT_TRUE(solver.add({{x, 1}}, -10, S::Relation::Equal, S::Required));
    EXPECT_TRUE(solver.add({{y, 1}, {x, -1}}, -5, S::Relation::GreaterOrEqual, S::Required));  // y >= x + 5
    EXPECT_TRUE(solver.isFixed(x));
    EXPECT_FALSE(solver.add({{x, 1}}, -20, S::Relation::Equal, S::Required));
    EXPECT_FALSE(solver.add({{y, 1}}, -12, S::Relation::LessOrEqual, S::Required));  // y <= 12 < 15
    EXPECT_TRUE(solver.add({{y, 1}}, -3, S::Relation::Equal, 1));                     // as near 3 as allowed
    EXPECT_NEAR(solver.value(x), 10, 1e-9);
    EXPECT_NEAR(solver.value(y), 15, 1e-9);
    // A redundant required constraint is accepted.
    EXPECT_TRUE(solver.add({{x, 2}}, -20, S::Relation::Equal, S::Required));
    EXPECT_NEAR(solver.value(x), 10, 1e-9);
}

}  // namespace

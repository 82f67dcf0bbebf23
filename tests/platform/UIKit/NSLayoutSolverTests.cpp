#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

// A system as a list, so that the solver changed step by step can be set beside one built from it.
struct Listed {
    std::vector<S::Term> terms;
    double constant;
    S::Relation relation;
    double weight;
    bool present = true;
};

// Four variables: a chain x0 <= x1 <= x2 <= x3 with gaps, pulled by optional wishes.
std::vector<Listed> chain() {
    return {
        {{{0, 1}}, 0, S::Relation::Equal, S::Required},                              // 0: x0 = 0
        {{{1, 1}, {0, -1}}, -10, S::Relation::GreaterOrEqual, S::Required},          // 1: x1 >= x0 + 10
        {{{2, 1}, {1, -1}}, -20, S::Relation::Equal, S::Required},                   // 2: x2 = x1 + 20
        {{{3, 1}, {2, -1}}, -5, S::Relation::GreaterOrEqual, S::Required},           // 3: x3 >= x2 + 5
        {{{3, 1}}, -100, S::Relation::LessOrEqual, S::Required},                     // 4: x3 <= 100
        {{{1, 1}}, -40, S::Relation::Equal, 10},                                     // 5: x1 wants 40
        {{{3, 1}}, -60, S::Relation::Equal, 100},                                    // 6: x3 wants 60
        {{{2, 1}}, -90, S::Relation::Equal, 1},                                      // 7: x2 wants 90, weakly
        {{{1, 1}, {3, 1}}, -150, S::Relation::LessOrEqual, 1000},                    // 8: x1 + x3 <= 150
        {{{3, 1}}, 0, S::Relation::Equal, 0.01},  // 9: x3 as small as it may be, so that every step has one answer
    };
}

struct Step {
    const char* name;
    std::function<void(S&, std::vector<S::Constraint>&, std::vector<Listed>&)> apply;
};

TEST(NSLayoutSolver, ChangedInPlaceItEqualsASolverBuiltFromTheFinalSystem) {
    auto setConstant = [](size_t index, double constant) {
        return [=](S& solver, std::vector<S::Constraint>& handles, std::vector<Listed>& list) {
            list[index].constant = constant;
            EXPECT_TRUE(solver.setConstant(handles[index], constant));
        };
    };
    auto remove = [](size_t index) {
        return [=](S& solver, std::vector<S::Constraint>& handles, std::vector<Listed>& list) {
            list[index].present = false;
            solver.remove(handles[index]);
        };
    };
    auto addBack = [](size_t index, double weight) {
        return [=](S& solver, std::vector<S::Constraint>& handles, std::vector<Listed>& list) {
            Listed& l = list[index];
            l.present = true;
            l.weight = weight;
            handles[index] = solver.add(l.terms, l.constant, l.relation, l.weight);
            EXPECT_TRUE(handles[index]);
        };
    };
    const Step steps[] = {
        {"a required equality's constant", setConstant(2, -35)},
        {"a required bound tightened past an optional wish", setConstant(4, -50)},
        {"an optional wish moved", setConstant(6, -80)},
        {"an inequality's constant that turns it slack", setConstant(1, 5)},
        {"a required bound removed", remove(4)},
        {"an optional wish removed", remove(6)},
        {"the wish added back at another weight", addBack(6, 0.5)},
        {"a required one removed and added back as optional", [&](S& s, auto& h, auto& l) {
             remove(2)(s, h, l);
             addBack(2, 5)(s, h, l);
         }},
        {"the weak wish's constant after the changes", setConstant(7, -20)},
        {"the required bound back", addBack(4, S::Required)},
    };
    S kept;
    std::vector<S::Variable> vars;
    for (int i = 0; i < 4; ++i) vars.push_back(kept.newVariable());
    std::vector<Listed> list = chain();
    std::vector<S::Constraint> handles;
    for (auto& l : list) handles.push_back(kept.add(l.terms, l.constant, l.relation, l.weight));
    for (auto& h : handles) ASSERT_TRUE(h);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(kept, handles, list);
        S fresh;
        for (int i = 0; i < 4; ++i) fresh.newVariable();
        for (auto& l : list) {
            if (!l.present) continue;
            ASSERT_TRUE(fresh.add(l.terms, l.constant, l.relation, l.weight));
        }
        for (auto v : vars) EXPECT_NEAR(kept.value(v), fresh.value(v), 1e-9) << "x" << v;
    }
}

// Faint stays on a chain that an edit moves one way and then back, each stay then set to where its
// variable went (as layout passes keep them): the stays' errors trade places at every edit, and what is
// done to a stay after that (its constant, its removal) must reach the same constraint.
TEST(NSLayoutSolver, StaysMovedByEditsBackAndForthEqualASolverBuiltAfresh) {
    constexpr size_t kCount = 6;
    constexpr double kStay = 1e-3;
    std::vector<Listed> list{{{{0, 1}}, 0, S::Relation::Equal, S::Required}};
    for (size_t i = 0; i + 1 < kCount; ++i) {
        // x[i+1] = x[i] + h[i]; h[i] wants 10, but for the last, which only its stay keeps.
        S::Variable h = kCount + i;
        list.push_back({{{i + 1, 1}, {i, -1}, {h, -1}}, 0, S::Relation::Equal, S::Required});
        if (i + 2 < kCount) list.push_back({{{h, 1}}, -10, S::Relation::Equal, 100});
    }
    // Stays on every x and every h, those on h stronger: the last x goes where its h's stay says.
    const size_t firstStay = list.size();
    for (size_t v = 0; v < 2 * kCount - 1; ++v)
        list.push_back({{{v, 1}}, v < kCount ? -10.0 * double(v) : -10.0, S::Relation::Equal,
                        v < kCount ? kStay : 2 * kStay});
    S kept;
    std::vector<S::Variable> vars;
    for (size_t v = 0; v < 2 * kCount - 1; ++v) vars.push_back(kept.newVariable());
    std::vector<S::Constraint> handles;
    for (auto& l : list) handles.push_back(kept.add(l.terms, l.constant, l.relation, l.weight));
    for (auto& h : handles) ASSERT_TRUE(h);
    auto expectAsFresh = [&](const char* when) {
        SCOPED_TRACE(when);
        S fresh;
        for (size_t v = 0; v < vars.size(); ++v) fresh.newVariable();
        for (auto& l : list)
            if (l.present) ASSERT_TRUE(fresh.add(l.terms, l.constant, l.relation, l.weight));
        for (auto v : vars) EXPECT_NEAR(kept.value(v), fresh.value(v), 1e-9) << "variable " << v;
    };
    auto keepStays = [&] {
        for (size_t v = 0; v < vars.size(); ++v) {
            Listed& stay = list[firstStay + v];
            if (!stay.present) continue;
            stay.constant = -kept.value(vars[v]);
            ASSERT_TRUE(kept.setConstant(handles[firstStay + v], stay.constant));
        }
    };
    for (double start : {10.0, 0.0, 25.0, -5.0}) {
        list[0].constant = -start;
        ASSERT_TRUE(kept.setConstant(handles[0], -start));
        expectAsFresh("after the edit");
        EXPECT_NEAR(kept.value(vars[kCount - 1]), start + 10.0 * double(kCount - 1), 1e-9);
        keepStays();
        expectAsFresh("after the stays followed");
    }
    // The last h's stay out: the last x's own stay, whose errors traded places at every edit, holds it
    // where it is through another edit, and goes where a new constant says.
    const S::Variable last = vars[kCount - 1];
    const double held = kept.value(last);
    list[firstStay + 2 * kCount - 2].present = false;
    kept.remove(handles[firstStay + 2 * kCount - 2]);
    list[0].constant = -40;
    ASSERT_TRUE(kept.setConstant(handles[0], -40));
    expectAsFresh("the last h free, then an edit");
    EXPECT_NEAR(kept.value(last), held, 1e-9);
    list[firstStay + kCount - 1].constant = -130;
    ASSERT_TRUE(kept.setConstant(handles[firstStay + kCount - 1], -130));
    expectAsFresh("the last x's stay moved");
    EXPECT_NEAR(kept.value(last), 130, 1e-9);
    // A traded stay removed leaves nothing of itself behind.
    list[firstStay + kCount - 1].present = false;
    kept.remove(handles[firstStay + kCount - 1]);
    list[firstStay + 2 * kCount - 2].present = true;
    list[firstStay + 2 * kCount - 2].constant = -5;
    handles[firstStay + 2 * kCount - 2] =
        kept.add(list[firstStay + 2 * kCount - 2].terms, -5, S::Relation::Equal, 2 * kStay);
    expectAsFresh("the last x's stay removed");
    EXPECT_NEAR(kept.value(last), 85, 1e-9);
}

// x = 50 weighing 1 above and 100 below says what x <= 50 @1 and x >= 50 @100 say, against pulls of
// weights between them.
TEST(NSLayoutSolver, AnEqualityWithTwoWeightsIsTheTwoInequalities) {
    struct Pull {
        double to, weight;
    };
    const Pull pulls[] = {{80, 10}, {80, 0.5}, {20, 10}, {20, 200}, {50, 1000}};
    for (const Pull& pull : pulls) {
        SCOPED_TRACE(pull.to);
        S pair, single;
        auto x = pair.newVariable();
        single.newVariable();
        ASSERT_TRUE(pair.add({{x, 1}}, -50, S::Relation::LessOrEqual, 1));
        ASSERT_TRUE(pair.add({{x, 1}}, -50, S::Relation::GreaterOrEqual, 100));
        ASSERT_TRUE(single.add(std::vector<S::Term>{{x, 1}}, -50, 1, 100));
        for (S* s : {&pair, &single}) ASSERT_TRUE(s->add({{x, 1}}, -pull.to, S::Relation::Equal, pull.weight));
        EXPECT_NEAR(single.value(x), pair.value(x), 1e-9);
    }
}

TEST(NSLayoutSolver, AConstantThatContradictsTheRequiredOnesIsRefused) {
    S solver;
    auto x = solver.newVariable();
    auto low = solver.add({{x, 1}}, -10, S::Relation::GreaterOrEqual, S::Required);  // x >= 10
    auto high = solver.add({{x, 1}}, -20, S::Relation::LessOrEqual, S::Required);    // x <= 20
    ASSERT_TRUE(low && high);
    EXPECT_TRUE(solver.setConstant(high, -15));
    EXPECT_NEAR(solver.value(x), 10, 1e-9);
    EXPECT_FALSE(solver.setConstant(high, -5));  // x <= 5 against x >= 10
    // A redundant one never entered the tableau: the caller builds again.
    S other;
    auto y = other.newVariable();
    other.add({{y, 1}}, -3, S::Relation::Equal, S::Required);
    auto same = other.add({{y, 2}}, -6, S::Relation::Equal, S::Required);
    ASSERT_TRUE(same);
    EXPECT_FALSE(other.setConstant(same, -8));
}

}  // namespace

// Solvers come and go by the page: one built after a larger one has gone answers as a new one would,
// whatever the one before left (more symbols, rows in the basis, edits).
TEST(NSLayoutSolver, ASolverAfterALargerOneAnswersAsANewOne) {
    {
        S large;
        std::vector<S::Variable> chain;
        for (int i = 0; i < 50; ++i) chain.push_back(large.newVariable());
        ASSERT_TRUE(large.add({{chain[0], 1}}, -5, S::Relation::Equal, S::Required));
        for (int i = 1; i < 50; ++i) {
            ASSERT_TRUE(large.add({{chain[i], 1}, {chain[i - 1], -1}}, -2, S::Relation::GreaterOrEqual, S::Required));
            ASSERT_TRUE(large.add({{chain[i], 1}}, -3.0 * i, S::Relation::Equal, 1));
        }
        EXPECT_NEAR(large.value(chain[49]), 3.0 * 49, 1e-6);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        S solver;
        auto x = solver.newVariable(), y = solver.newVariable();
        // x = 10 (required), y >= x + 5 (required), y wants 3.
        S::Constraint fixX = solver.add({{x, 1}}, -10, S::Relation::Equal, S::Required);
        S::Constraint above = solver.add({{y, 1}, {x, -1}}, -5, S::Relation::GreaterOrEqual, S::Required);
        ASSERT_TRUE(fixX);
        ASSERT_TRUE(above);
        EXPECT_FALSE(solver.add({{y, 1}}, -12, S::Relation::LessOrEqual, S::Required));  // y <= 12 < 15
        ASSERT_TRUE(solver.add({{y, 1}}, -3, S::Relation::Equal, 1));
        EXPECT_NEAR(solver.value(x), 10, 1e-9);
        EXPECT_NEAR(solver.value(y), 15, 1e-9);
        // The required equality's constant edited in place, then the bound removed.
        EXPECT_TRUE(solver.setConstant(fixX, -20));
        EXPECT_NEAR(solver.value(x), 20, 1e-9);
        EXPECT_NEAR(solver.value(y), 25, 1e-9);
        solver.remove(above);
        EXPECT_NEAR(solver.value(y), 3, 1e-9);
        solver.remove(fixX);
        EXPECT_FALSE(solver.isFixed(x));
    }
}

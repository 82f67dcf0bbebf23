#pragma once
// The constraint solver behind auto layout (internal): a Cassowary-style simplex over linear
// equalities and inequalities, each either required or optional with a weight. Optional constraints
// are met as far as their weights allow (the weighted sum of their errors is minimal); required ones
// are met exactly. A required constraint that contradicts those added before it is not added as
// required: add() answers false and the caller decides (auto layout re-adds it as optional).
//
// Constraints are added one by one (the tableau is kept solved after each); there is no removal:
// the layout engine builds a solver for each pass.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

class NSLayoutSolver {
public:
    using Variable = size_t;
    struct Term {
        Variable variable;
        double coefficient;
    };
    enum class Relation { LessOrEqual, Equal, GreaterOrEqual };
    // The weight that stands for required.
    static constexpr double Required = -1;

    NSLayoutSolver();
    ~NSLayoutSolver();
    NSLayoutSolver(const NSLayoutSolver&) = delete;
    NSLayoutSolver& operator=(const NSLayoutSolver&) = delete;

    Variable newVariable();
    // terms + constant (relation) 0. weight: Required, or a positive weight for an optional constraint.
    // False when a required constraint cannot be met together with the required ones before it (the
    // solver is then as it was before the call).
    bool add(const std::vector<Term>& terms, double constant, Relation relation, double weight);
    bool add(std::initializer_list<Term> terms, double constant, Relation relation, double weight);
    double value(Variable variable) const;
    // Whether the required constraints so far fix the variable (no optional one can move it).
    bool isFixed(Variable variable) const;

private:
    bool add(const Term* terms, size_t count, double constant, Relation relation, double weight);
    struct Tableau;
    std::unique_ptr<Tableau> _tableau;  // value() optimizes lazily
};

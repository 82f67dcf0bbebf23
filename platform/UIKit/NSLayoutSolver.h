#pragma once
// The constraint solver behind auto layout (internal): a Cassowary-style simplex over linear
// equalities and inequalities, each either required or optional with a weight. Optional constraints
// are met as far as their weights allow (the weighted sum of their errors is minimal); required ones
// are met exactly. A required constraint that contradicts those added before it is not added as
// required: add() answers an empty handle and the caller decides (auto layout re-adds it as optional).
//
// The tableau is kept between changes: constraints are added and removed one by one, and a constraint's
// constant is changed in place (as an edit variable's suggested value is: the values move by a dual
// simplex from the last optimum, no search from scratch). The optimum is sought when a value is read.
// Each symbol keeps the rows that hold it, so a pivot touches only those; a natural length of two optional
// priorities is one equality whose error weighs hugging above and compression resistance below. A solver gone
// leaves its tableau, with the room its rows and columns took, to the next one (up to 64 kept a thread).

#include <cstddef>
#include <initializer_list>
#include <limits>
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
    // An added constraint; empty when it could not be added.
    struct Constraint {
        size_t index = std::numeric_limits<size_t>::max();
        explicit operator bool() const { return index != std::numeric_limits<size_t>::max(); }
    };

    NSLayoutSolver();
    ~NSLayoutSolver();
    NSLayoutSolver(const NSLayoutSolver&) = delete;
    NSLayoutSolver& operator=(const NSLayoutSolver&) = delete;

    Variable newVariable();
    // terms + constant (relation) 0. weight: Required, or a positive weight for an optional constraint.
    // Empty when a required constraint cannot be met together with the required ones before it (the
    // solver then holds what it held before the call).
    Constraint add(const std::vector<Term>& terms, double constant, Relation relation, double weight);
    Constraint add(std::initializer_list<Term> terms, double constant, Relation relation, double weight);
    Constraint add(const Term* terms, size_t count, double constant, Relation relation, double weight);
    // An optional equality whose error weighs differently on each side: weightAbove where terms +
    // constant > 0, weightBelow where < 0 (both positive). Two opposite inequalities on one length say
    // the same, but their slacks cost nothing, and every pull on the length pivots through them.
    Constraint add(const std::vector<Term>& terms, double constant, double weightAbove, double weightBelow);
    Constraint add(std::initializer_list<Term> terms, double constant, double weightAbove, double weightBelow);
    void remove(Constraint constraint);
    // The constant of an added constraint, changed in place. False when the new value makes required
    // constraints contradict (or the constraint was redundant): the solver is then unusable and the
    // caller builds its system again.
    bool setConstant(Constraint constraint, double constant);
    // Whether a required constraint was implied by those before it (it never entered the tableau, so
    // removing one of those does not bring it into play: the caller builds its system again then).
    bool isRedundant(Constraint constraint) const;
    double value(Variable variable) const;
    // Whether the required constraints so far fix the variable (no optional one can move it).
    bool isFixed(Variable variable) const;

private:
    Constraint add(const Term* terms, size_t count, double constant, Relation relation, double weight,
                   double weightBelow);
    struct Tableau;
    std::unique_ptr<Tableau> _tableau;  // value() optimizes lazily
};

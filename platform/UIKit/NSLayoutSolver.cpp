#include "UIKit/NSLayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

// The tableau keeps every basic symbol as a row: basic = constant + sum(coefficient × parametric symbol).
// External symbols (the variables) are unrestricted; slack, error and dummy symbols are >= 0 (dummies
// stand at 0 and never enter the basis). The objective is the weighted sum of the error symbols.
namespace {
constexpr double kEpsilon = 1e-8;
bool nearZero(double value) { return std::fabs(value) < kEpsilon; }

enum class Kind { External, Slack, Error, Dummy };
using Symbol = size_t;
constexpr Symbol kInvalid = std::numeric_limits<Symbol>::max();

// A row's cells: sorted by symbol, kept small and contiguous (rows are short and merged often).
struct Row {
    using Cell = std::pair<Symbol, double>;
    double constant = 0;
    std::vector<Cell> cells;

    static bool before(const Cell& cell, Symbol symbol) { return cell.first < symbol; }
    std::vector<Cell>::iterator find(Symbol symbol) {
        auto it = std::lower_bound(cells.begin(), cells.end(), symbol, before);
        return it != cells.end() && it->first == symbol ? it : cells.end();
    }
    std::vector<Cell>::const_iterator find(Symbol symbol) const {
        auto it = std::lower_bound(cells.begin(), cells.end(), symbol, before);
        return it != cells.end() && it->first == symbol ? it : cells.end();
    }
    void remove(Symbol symbol) {
        auto it = find(symbol);
        if (it != cells.end()) cells.erase(it);
    }

    void add(Symbol symbol, double coefficient) {
        auto it = std::lower_bound(cells.begin(), cells.end(), symbol, before);
        if (it != cells.end() && it->first == symbol) {
            it->second += coefficient;
            if (nearZero(it->second)) cells.erase(it);
        } else if (!nearZero(coefficient)) {
            cells.insert(it, {symbol, coefficient});
        }
    }
    // this += row × coefficient, by merging the sorted cells (into the scratch list, which then trades
    // places with this row's: merging allocates only while the lists still grow).
    void add(const Row& row, double coefficient, std::vector<Cell>& merged) {
        constant += row.constant * coefficient;
        merged.clear();
        merged.reserve(cells.size() + row.cells.size());
        auto a = cells.begin();
        auto b = row.cells.begin();
        while (a != cells.end() || b != row.cells.end()) {
            if (b == row.cells.end() || (a != cells.end() && a->first < b->first)) {
                merged.push_back(*a++);
            } else if (a == cells.end() || b->first < a->first) {
                double c = b->second * coefficient;
                if (!nearZero(c)) merged.push_back({b->first, c});
                ++b;
            } else {
                double c = a->second + b->second * coefficient;
                if (!nearZero(c)) merged.push_back({a->first, c});
                ++a, ++b;
            }
        }
        cells.swap(merged);
    }
    void reverseSign() {
        constant = -constant;
        for (auto& cell : cells) cell.second = -cell.second;
    }
    // Solves "0 = this" for symbol, which becomes the row's subject (and leaves the cells).
    void solveFor(Symbol symbol) {
        auto it = find(symbol);
        double coefficient = -1.0 / it->second;
        cells.erase(it);
        constant *= coefficient;
        for (auto& cell : cells) cell.second *= coefficient;
    }
    // This row is "lhs = this"; makes it "rhs = …".
    void solveFor(Symbol lhs, Symbol rhs) {
        add(lhs, -1.0);
        solveFor(rhs);
    }
    double coefficientFor(Symbol symbol) const {
        auto it = find(symbol);
        return it == cells.end() ? 0.0 : it->second;
    }
    void substitute(Symbol symbol, const Row& row, std::vector<Cell>& scratch) {
        auto it = find(symbol);
        if (it == cells.end()) return;
        double coefficient = it->second;
        cells.erase(it);
        add(row, coefficient, scratch);
    }
};

// The rows by basic symbol: one sorted list (the tableau holds a few dozen rows, visited in symbol
// order, and a map's nodes cost more to walk and to make than moving a few rows along).
class RowMap {
public:
    using Item = std::pair<Symbol, Row>;
    using iterator = std::vector<Item>::iterator;
    using const_iterator = std::vector<Item>::const_iterator;

    iterator begin() { return _items.begin(); }
    iterator end() { return _items.end(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }
    iterator find(Symbol symbol) {
        auto it = lowerBound(symbol);
        return it != _items.end() && it->first == symbol ? it : _items.end();
    }
    const_iterator find(Symbol symbol) const { return const_cast<RowMap*>(this)->find(symbol); }
    Row& at(Symbol symbol) { return find(symbol)->second; }
    // As a map's: no change when the symbol has a row already.
    void emplace(Symbol symbol, Row row) {
        auto it = lowerBound(symbol);
        if (it != _items.end() && it->first == symbol) return;
        _items.insert(it, Item(symbol, std::move(row)));
    }
    void erase(iterator it) { _items.erase(it); }
    void erase(Symbol symbol) {
        auto it = find(symbol);
        if (it != _items.end()) _items.erase(it);
    }

private:
    iterator lowerBound(Symbol symbol) {
        return std::lower_bound(_items.begin(), _items.end(), symbol,
                                [](const Item& item, Symbol s) { return item.first < s; });
    }
    std::vector<Item> _items;
};
}  // namespace

struct NSLayoutSolver::Tableau {
    std::vector<Kind> kinds;              // by symbol
    std::vector<Symbol> externals;        // by variable
    RowMap rows;                          // by basic symbol
    Row objective;
    bool needsOptimizing = false;
    std::vector<Row::Cell> scratch;  // for merging rows

    Symbol newSymbol(Kind kind) {
        kinds.push_back(kind);
        return kinds.size() - 1;
    }

    void substitute(Symbol symbol, const Row& row, Row* artificial) {
        for (auto& [basic, r] : rows) r.substitute(symbol, row, scratch);
        objective.substitute(symbol, row, scratch);
        if (artificial) artificial->substitute(symbol, row, scratch);
    }

    void pivot(Symbol leaving, Symbol entering, Row* artificial) {
        Row row = std::move(rows.at(leaving));
        rows.erase(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row, artificial);
        rows.emplace(entering, std::move(row));
    }

    // Primal simplex on the objective; false when it is unbounded (cannot happen with weighted errors).
    bool optimize(Row& goal, Row* artificial) {
        for (int guard = 0; guard < 100000; ++guard) {
            // The most negative coefficient (fewer pivots than the first one); ties keep the first.
            Symbol entering = kInvalid;
            double most = -kEpsilon;
            for (auto& [symbol, c] : goal.cells)
                if (kinds[symbol] != Kind::Dummy && c < most) {
                    entering = symbol;
                    most = c;
                }
            if (entering == kInvalid) return true;
            Symbol leaving = kInvalid;
            double best = std::numeric_limits<double>::max();
            for (auto& [basic, row] : rows) {
                if (kinds[basic] == Kind::External) continue;
                double c = row.coefficientFor(entering);
                if (c < -kEpsilon) {
                    double ratio = -row.constant / c;
                    if (ratio < best) {
                        best = ratio;
                        leaving = basic;
                    }
                }
            }
            if (leaving == kInvalid) return false;
            pivot(leaving, entering, artificial);
        }
        return false;
    }

    Symbol chooseSubject(const Row& row, Symbol marker, Symbol other) const {
        for (auto& [symbol, c] : row.cells)
            if (kinds[symbol] == Kind::External) return symbol;
        if ((kinds[marker] == Kind::Slack || kinds[marker] == Kind::Error) && row.coefficientFor(marker) < 0)
            return marker;
        if (other != kInvalid && kinds[other] == Kind::Error && row.coefficientFor(other) < 0) return other;
        return kInvalid;
    }

    bool addWithArtificialVariable(const Row& row) {
        Symbol art = newSymbol(Kind::Slack);
        rows.emplace(art, row);
        Row artificial = row;
        optimize(artificial, &artificial);
        bool success = nearZero(artificial.constant);
        auto it = rows.find(art);
        if (it != rows.end()) {
            Row basicRow = std::move(it->second);
            rows.erase(it);
            if (basicRow.cells.empty()) return success;
            Symbol entering = kInvalid;
            for (auto& [symbol, c] : basicRow.cells)
                if (kinds[symbol] == Kind::Slack || kinds[symbol] == Kind::Error) {
                    entering = symbol;
                    break;
                }
            if (entering == kInvalid) return false;
            basicRow.solveFor(art, entering);
            substitute(entering, basicRow, nullptr);
            rows.emplace(entering, std::move(basicRow));
        }
        for (auto& [basic, r] : rows) r.remove(art);
        objective.remove(art);
        return success;
    }
};

NSLayoutSolver::NSLayoutSolver() : _tableau(std::make_unique<Tableau>()) {}
NSLayoutSolver::~NSLayoutSolver() = default;

NSLayoutSolver::Variable NSLayoutSolver::newVariable() {
    _tableau->externals.push_back(_tableau->newSymbol(Kind::External));
    return _tableau->externals.size() - 1;
}

bool NSLayoutSolver::add(const std::vector<Term>& terms, double constant, Relation relation, double weight) {
    return add(terms.data(), terms.size(), constant, relation, weight);
}

bool NSLayoutSolver::add(std::initializer_list<Term> terms, double constant, Relation relation, double weight) {
    return add(terms.begin(), terms.size(), constant, relation, weight);
}

bool NSLayoutSolver::add(const Term* terms, size_t count, double constant, Relation relation, double weight) {
    Tableau& t = *_tableau;
    bool required = weight <= 0;
    Row row;
    row.constant = constant;
    for (const Term& term : std::span(terms, count)) {
        if (term.variable >= t.externals.size() || nearZero(term.coefficient)) continue;
        Symbol symbol = t.externals[term.variable];
        auto basic = t.rows.find(symbol);
        if (basic != t.rows.end()) row.add(basic->second, term.coefficient, t.scratch);
        else row.add(symbol, term.coefficient);
    }
    Symbol marker = kInvalid, other = kInvalid;
    if (relation != Relation::Equal) {
        // expression <= 0 becomes expression + slack = 0; >= 0, expression - slack = 0.
        double c = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        marker = t.newSymbol(Kind::Slack);
        row.add(marker, c);
        if (!required) {
            other = t.newSymbol(Kind::Error);
            row.add(other, -c);
            t.objective.add(other, weight);
        }
    } else if (!required) {
        marker = t.newSymbol(Kind::Error);
        other = t.newSymbol(Kind::Error);
        row.add(marker, -1.0);
        row.add(other, 1.0);
        t.objective.add(marker, weight);
        t.objective.add(other, weight);
    } else {
        marker = t.newSymbol(Kind::Dummy);
        row.add(marker, 1.0);
    }
    if (row.constant < 0) row.reverseSign();

    Symbol subject = t.chooseSubject(row, marker, other);
    if (subject == kInvalid) {
        bool allDummies = true;
        for (auto& [symbol, c] : row.cells) allDummies = allDummies && t.kinds[symbol] == Kind::Dummy;
        if (allDummies) return nearZero(row.constant);  // redundant, or contradicting required ones
        // A copy to fall back on: a failed artificial pass leaves the tableau unusable.
        Tableau saved = t;
        if (!t.addWithArtificialVariable(row)) {
            t = std::move(saved);
            return false;
        }
    } else {
        row.solveFor(subject);
        t.substitute(subject, row, nullptr);
        t.rows.emplace(subject, std::move(row));
    }
    // Each add keeps the tableau feasible; the optimum of the optional constraints is sought once, when
    // a value is read.
    t.needsOptimizing = true;
    return true;
}

double NSLayoutSolver::value(Variable variable) const {
    if (variable >= _tableau->externals.size()) return 0;
    if (_tableau->needsOptimizing) {
        _tableau->needsOptimizing = false;
        _tableau->optimize(_tableau->objective, nullptr);
    }
    auto it = _tableau->rows.find(_tableau->externals[variable]);
    return it == _tableau->rows.end() ? 0.0 : it->second.constant;
}

bool NSLayoutSolver::isFixed(Variable variable) const {
    if (variable >= _tableau->externals.size()) return false;
    auto it = _tableau->rows.find(_tableau->externals[variable]);
    if (it == _tableau->rows.end()) return false;
    for (auto& [symbol, c] : it->second.cells)
        if (_tableau->kinds[symbol] != Kind::Dummy) return false;
    return true;
}

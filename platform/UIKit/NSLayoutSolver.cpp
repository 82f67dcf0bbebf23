#include "UIKit/NSLayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    // this += row × coefficient, by merging the sorted cells into the scratch list.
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
        keep(merged);
    }
    // Takes the merged cells, keeping the larger buffer here (rows of every length merge through one
    // scratch list; trading buffers would hand a long row's capacity to a short one and reallocate).
    void keep(std::vector<Cell>& merged) {
        if (cells.capacity() >= merged.size()) cells.assign(merged.begin(), merged.end());
        else cells.swap(merged);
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

}  // namespace

struct NSLayoutSolver::Tableau {
    // What add() made of a constraint: its marker (the symbol that stands for it in the tableau) and
    // how the constant entered the row, so that a new constant can shift the marker.
    struct Tag {
        Symbol marker = kInvalid, other = kInvalid;
        double markerCoefficient = 1;  // of the marker in the row as added
        double sign = 1;               // -1 when the row was negated on the way in
        double weight = 0;             // of the error symbols; 0 when required
        double otherWeight = 0;        // of an equality's other error (below)
        double constant = 0;
        bool live = true;
        bool redundant = false;  // implied by the required ones: never entered the tableau
    };

    std::vector<Kind> kinds;              // by symbol: how many symbols there are
    std::vector<Symbol> externals;        // by variable
    // By symbol; meaningful for basic ones. A tableau used again keeps the rows (and columns) of the last
    // one past kinds.size(), to take their cells' room.
    std::vector<Row> rows;
    std::vector<char> basic;              // by symbol
    // By symbol: the basic symbols whose rows hold it (not kept for dummies, which are in many rows and
    // never enter: the few operations on them look at every row).
    std::vector<std::vector<Symbol>> columns;
    // By symbol, what few operations read, in one list (one push a symbol rather than four).
    struct Aside {
        Symbol partner = kInvalid;  // the other error of an optional equality
        size_t owner = kInvalid;    // the constraint of an optional equality's errors
        size_t compacted = 0;       // a column's length when last compacted
        uint32_t stamp = 0;         // for holdersOf
    };
    std::vector<Aside> asides;
    uint32_t generation = 0;
    // The objective's coefficients by symbol: it reaches most symbols, and a dense list substitutes a row
    // in the row's length rather than the objective's.
    std::vector<double> objective;
    bool needsOptimizing = false;
    std::vector<Row::Cell> scratch;  // for merging rows
    Row spareRow;                    // room for the next add's row
    std::vector<Symbol> infeasible;  // basic restricted symbols gone negative, for the dual simplex
    std::vector<Tag> constraints;

    // Room for the symbols of a small system (a cell's, a row's) up front: most systems are built anew
    // for a few views, and growing the by-symbol lists one doubling at a time was a good part of adding.
    static constexpr size_t kTypicalSymbols = 128;
    static constexpr size_t kTypicalColumn = 4, kTypicalRow = 8;
    Tableau() {
        basic.reserve(kTypicalSymbols);
        kinds.reserve(kTypicalSymbols);
        rows.reserve(kTypicalSymbols);
        columns.reserve(kTypicalSymbols);
        asides.reserve(kTypicalSymbols);
        objective.reserve(kTypicalSymbols);
        constraints.reserve(kTypicalSymbols / 2);
    }

    Symbol newSymbol(Kind kind) {
        Symbol symbol = kinds.size();
        kinds.push_back(kind);
        if (symbol < rows.size()) {
            rows[symbol].constant = 0;
            rows[symbol].cells.clear();
        } else {
            rows.emplace_back();
        }
        if (symbol < columns.size()) columns[symbol].clear();
        else columns.emplace_back();
        basic.push_back(0);
        asides.emplace_back();
        objective.push_back(0);
        return symbol;
    }

    // Empty again, as a new tableau, keeping the room its lists and cells took (see spare()).
    void reset() {
        kinds.clear();
        externals.clear();
        basic.clear();
        asides.clear();
        generation = 0;
        objective.clear();
        needsOptimizing = false;
        infeasible.clear();
        constraints.clear();
    }
    // Tableaus of systems gone, for the next ones: pages build and drop many small systems, and most of
    // a small system's allocations were its rows' and columns' cells. Large ones are not kept.
    static constexpr size_t kSpares = 64, kLargestSpare = 512;
    // Null once the thread's list is gone (solvers of static views die after it at exit).
    static std::vector<std::unique_ptr<Tableau>>* spare();

    void link(Symbol symbol, Symbol row) {
        if (kinds[symbol] == Kind::Dummy) return;
        auto& column = columns[symbol];
        if (column.capacity() == 0) column.reserve(kTypicalColumn);  // not grown from one
        column.push_back(row);
        // A column no one reads is kept within four times what it holds: what left the basis and what is
        // listed twice goes, without reading the rows (a row's search per entry is most of a pivot's cost
        // in long chains); a row that lost the symbol stays listed until holdersOf reads the column.
        if (column.size() > 4 * asides[symbol].compacted + 64) asides[symbol].compacted = dropLeftBasis(column);
    }
    size_t dropLeftBasis(std::vector<Symbol>& column) {
        nextGeneration();
        size_t kept = 0;
        for (Symbol holder : column)
            if (basic[holder] && asides[holder].stamp != generation) {
                asides[holder].stamp = generation;
                column[kept++] = holder;
            }
        column.resize(kept);
        return kept;
    }
    void nextGeneration() {
        if (++generation == 0) {
            for (Aside& aside : asides) aside.stamp = 0;
            generation = 1;
        }
    }
    // The rows holding symbol. Columns are not told when a row loses a symbol or leaves the basis (a
    // search of a long column per cell would cost more than the pivot): what that leaves behind, and
    // what is listed twice, goes here.
    std::vector<Symbol>& holdersOf(Symbol symbol) {
        auto& column = columns[symbol];
        nextGeneration();
        size_t kept = 0;
        for (Symbol holder : column)
            if (basic[holder] && asides[holder].stamp != generation && rows[holder].find(symbol) != rows[holder].cells.end()) {
                asides[holder].stamp = generation;
                column[kept++] = holder;
            }
        column.resize(kept);
        asides[symbol].compacted = kept;
        return column;
    }
    // The row becomes symbol's; row is left with what symbol's place held (room for cells to come).
    void install(Symbol symbol, Row& row) {
        std::swap(rows[symbol], row);
        basic[symbol] = 1;
        for (auto& [s, c] : rows[symbol].cells) link(s, symbol);
    }
    Row uninstall(Symbol symbol) {
        basic[symbol] = 0;
        return std::move(rows[symbol]);
    }
    bool restricted(Symbol symbol) const { return kinds[symbol] != Kind::External; }

    // rows[target] += row × coefficient, keeping the columns.
    void addRow(Symbol target, const Row& row, double coefficient) {
        Row& into = rows[target];
        into.constant += row.constant * coefficient;
        scratch.clear();
        scratch.reserve(into.cells.size() + row.cells.size());
        auto a = into.cells.begin();
        auto b = row.cells.begin();
        while (a != into.cells.end() || b != row.cells.end()) {
            if (b == row.cells.end() || (a != into.cells.end() && a->first < b->first)) {
                scratch.push_back(*a++);
            } else if (a == into.cells.end() || b->first < a->first) {
                double c = b->second * coefficient;
                if (!nearZero(c)) {
                    scratch.push_back({b->first, c});
                    link(b->first, target);
                }
                ++b;
            } else {
                double c = a->second + b->second * coefficient;
                if (!nearZero(c)) scratch.push_back({a->first, c});
                ++a, ++b;
            }
        }
        into.keep(scratch);
    }

    void substitute(Symbol symbol, const Row& row, Row* artificial) {
        std::vector<Symbol> holders;
        if (kinds[symbol] == Kind::Dummy) {
            for (Symbol s = 0; s < kinds.size(); ++s)
                if (basic[s] && rows[s].find(symbol) != rows[s].cells.end()) holders.push_back(s);
        } else {
            holders.swap(columns[symbol]);
        }
        for (Symbol holder : holders) {
            if (!basic[holder]) continue;
            Row& r = rows[holder];
            auto it = r.find(symbol);
            if (it == r.cells.end()) continue;
            double coefficient = it->second;
            r.cells.erase(it);
            addRow(holder, row, coefficient);
            if (restricted(holder) && r.constant < -kEpsilon) infeasible.push_back(holder);
        }
        // No row holds symbol now: its column keeps the room for when symbol is in rows again.
        if (kinds[symbol] != Kind::Dummy && columns[symbol].empty()) {
            holders.clear();
            columns[symbol].swap(holders);
        }
        if (double c = objective[symbol]; c != 0) {
            objective[symbol] = 0;
            addToObjective(row, c);
        }
        if (artificial) artificial->substitute(symbol, row, scratch);
    }

    void pivot(Symbol leaving, Symbol entering, Row* artificial) {
        Row row = uninstall(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row, artificial);
        install(entering, row);
        rows[leaving] = std::move(row);  // the room entering's place had, kept where no row stands now
    }

    void addToObjective(Symbol symbol, double coefficient) {
        double& c = objective[symbol];
        c += coefficient;
        if (nearZero(c)) c = 0;
    }
    void addToObjective(const Row& row, double coefficient) {
        for (auto& [symbol, c] : row.cells) addToObjective(symbol, c * coefficient);
    }

    // Primal simplex on the objective, or on the artificial row when there is one; false when it is
    // unbounded (cannot happen with weighted errors).
    bool optimize(Row* artificial) {
        for (int guard = 0; guard < 100000; ++guard) {
            // The most negative coefficient (fewer pivots than the first one); ties keep the first.
            Symbol entering = kInvalid;
            double most = -kEpsilon;
            if (artificial) {
                for (auto& [symbol, c] : artificial->cells)
                    if (kinds[symbol] != Kind::Dummy && c < most) {
                        entering = symbol;
                        most = c;
                    }
            } else {
                for (Symbol symbol = 0; symbol < objective.size(); ++symbol)
                    if (objective[symbol] < most && kinds[symbol] != Kind::Dummy) {
                        entering = symbol;
                        most = objective[symbol];
                    }
            }
            if (entering == kInvalid) {
                infeasible.clear();  // what the ratio test let through is rounding
                return true;
            }
            // The least ratio; ties go to the lowest symbol, so the pivots do not depend on the order
            // the column lists its rows in.
            Symbol leaving = kInvalid;
            double best = std::numeric_limits<double>::max();
            for (Symbol holder : holdersOf(entering)) {
                if (!restricted(holder)) continue;
                double c = rows[holder].coefficientFor(entering);
                if (c < -kEpsilon) {
                    double ratio = -rows[holder].constant / c;
                    if (ratio < best || (ratio == best && holder < leaving)) {
                        best = ratio;
                        leaving = holder;
                    }
                }
            }
            if (leaving == kInvalid) return false;
            pivot(leaving, entering, artificial);
        }
        return false;
    }

    void ensureOptimal() {
        if (!needsOptimizing) return;
        needsOptimizing = false;
        optimize(nullptr);
    }

    // Brings negative basic restricted symbols back to >= 0 keeping the objective optimal; false when
    // no pivot can (the required constraints contradict).
    bool dualOptimize() {
        for (int guard = 0; !infeasible.empty(); ++guard) {
            if (guard == 100000) return false;
            Symbol leaving = infeasible.back();
            infeasible.pop_back();
            if (!basic[leaving] || rows[leaving].constant >= -kEpsilon) continue;
            Symbol entering = kInvalid;
            double best = std::numeric_limits<double>::max();
            // An equality's error gone negative trades places with its partner: the move an edit of a
            // stay wants, in one pivot of a short column (the least ratio may name a slack in every row
            // of a chain). The primal pass that follows puts right what that leaves to optimise.
            if (Symbol partner = asides[leaving].partner; partner != kInvalid && rows[leaving].coefficientFor(partner) > kEpsilon) {
                if (!swapWithPartner(leaving)) pivot(leaving, partner, nullptr);
                needsOptimizing = true;
                continue;
            }
            for (auto& [symbol, c] : rows[leaving].cells) {
                if (c <= kEpsilon || kinds[symbol] == Kind::Dummy) continue;
                double ratio = objective[symbol] / c;
                if (ratio < best) {
                    best = ratio;
                    entering = symbol;
                }
            }
            if (entering == kInvalid) {
                infeasible.clear();
                return false;
            }
            pivot(leaving, entering, nullptr);
        }
        return true;
    }

    // The pivot of an error basic in the one row that holds its partner (the stay of an item every
    // edit moves): the two errors trade symbols instead, so that the row keeps its symbol and no column
    // has to list it again. The row x = k + r + y becomes y = -k - r + x, stored under x's symbol with
    // x under y's: the constraint's tag follows them.
    bool swapWithPartner(Symbol leaving) {
        Symbol partner = asides[leaving].partner;
        size_t owner = asides[leaving].owner;
        Row& row = rows[leaving];
        auto at = row.find(partner);
        if (owner == kInvalid || at == row.cells.end() || at->second != 1.0) return false;
        for (Symbol holder : holdersOf(partner))
            if (holder != leaving) return false;
        // The objective read w_x·x + w_y·y = w_x·(k + r) + (w_x + w_y)·y; it reads w_y·(-k - r) + (w_x + w_y)·x.
        Tag& tag = constraints[owner];
        double weights = tag.weight + tag.otherWeight;
        row.constant = -row.constant;
        for (auto& [symbol, c] : row.cells) {
            if (symbol == partner) continue;
            addToObjective(symbol, -weights * c);
            c = -c;
        }
        std::swap(tag.marker, tag.other);
        return true;
    }

    Symbol chooseSubject(const Row& row, Symbol marker, Symbol other) {
        // Of the variables, the one in fewest rows: solving for it touches only those.
        Symbol external = kInvalid;
        size_t fewest = 0;
        for (auto& [symbol, c] : row.cells) {
            if (kinds[symbol] != Kind::External) continue;
            // The column's length as it stands (it may list rows gone since): a guide, not a count.
            size_t count = columns[symbol].size();
            if (external == kInvalid || count < fewest) external = symbol, fewest = count;
        }
        if (external != kInvalid) return external;
        if ((kinds[marker] == Kind::Slack || kinds[marker] == Kind::Error) && row.coefficientFor(marker) < 0)
            return marker;
        if (other != kInvalid && kinds[other] == Kind::Error && row.coefficientFor(other) < 0) return other;
        return kInvalid;
    }

    // Adds the row through an artificial symbol minimised to 0; false when it cannot reach 0 (the
    // tableau then holds what it held before, in another basis).
    bool addWithArtificialVariable(Row row) {
        Symbol art = newSymbol(Kind::Slack);
        Row artificial = row;
        install(art, row);
        optimize(&artificial);
        needsOptimizing = true;
        bool success = nearZero(artificial.constant);
        if (basic[art]) {
            Row basicRow = uninstall(art);
            if (!success || basicRow.cells.empty()) return success;
            Symbol entering = kInvalid;
            for (auto& [symbol, c] : basicRow.cells)
                if (kinds[symbol] == Kind::Slack || kinds[symbol] == Kind::Error) {
                    entering = symbol;
                    break;
                }
            if (entering == kInvalid) return false;
            basicRow.solveFor(art, entering);
            substitute(entering, basicRow, nullptr);
            install(entering, basicRow);
        }
        // art stands at 0 for good.
        std::vector<Symbol> holders;
        holders.swap(columns[art]);
        for (Symbol holder : holders)
            if (basic[holder]) rows[holder].remove(art);
        objective[art] = 0;
        return success;
    }

    // The row to pivot a constraint's marker into, so that dropping the marker's row drops the
    // constraint: the restricted row that limits it most, else an unrestricted one.
    Symbol markerLeavingRow(Symbol marker) {
        double r1 = std::numeric_limits<double>::max(), r2 = r1;
        Symbol first = kInvalid, second = kInvalid, third = kInvalid;
        auto consider = [&](Symbol holder) {
            double c = rows[holder].coefficientFor(marker);
            if (c == 0) return;
            if (!restricted(holder)) {
                if (third == kInvalid || holder < third) third = holder;
            } else if (c < 0) {
                double r = -rows[holder].constant / c;
                if (r < r1 || (r == r1 && holder < first)) r1 = r, first = holder;
            } else {
                double r = rows[holder].constant / c;
                if (r < r2 || (r == r2 && holder < second)) r2 = r, second = holder;
            }
        };
        if (kinds[marker] == Kind::Dummy) {
            for (Symbol s = 0; s < kinds.size(); ++s)
                if (basic[s]) consider(s);
        } else {
            for (Symbol holder : holdersOf(marker)) consider(holder);
        }
        return first != kInvalid ? first : second != kInvalid ? second : third;
    }
};

namespace {
thread_local bool sparesGone = false;  // trivially destructible: still readable after the list is gone
}

std::vector<std::unique_ptr<NSLayoutSolver::Tableau>>* NSLayoutSolver::Tableau::spare() {
    struct Spares {
        std::vector<std::unique_ptr<Tableau>> tableaus;
        ~Spares() { sparesGone = true; }
    };
    if (sparesGone) return nullptr;
    thread_local Spares spares;
    return &spares.tableaus;
}

NSLayoutSolver::NSLayoutSolver() {
    auto* spare = Tableau::spare();
    if (spare && !spare->empty()) {
        _tableau = std::move(spare->back());
        spare->pop_back();
    } else {
        _tableau = std::make_unique<Tableau>();
    }
}

NSLayoutSolver::~NSLayoutSolver() {
    auto* spare = Tableau::spare();
    if (!spare || spare->size() >= Tableau::kSpares || _tableau->rows.size() > Tableau::kLargestSpare) return;
    _tableau->reset();
    spare->push_back(std::move(_tableau));
}

NSLayoutSolver::Variable NSLayoutSolver::newVariable() {
    _tableau->externals.push_back(_tableau->newSymbol(Kind::External));
    return _tableau->externals.size() - 1;
}

NSLayoutSolver::Constraint NSLayoutSolver::add(const std::vector<Term>& terms, double constant, Relation relation,
                                               double weight) {
    return add(terms.data(), terms.size(), constant, relation, weight, weight);
}

NSLayoutSolver::Constraint NSLayoutSolver::add(const std::vector<Term>& terms, double constant, double weightAbove,
                                               double weightBelow) {
    return add(terms.data(), terms.size(), constant, Relation::Equal, weightAbove, weightBelow);
}

NSLayoutSolver::Constraint NSLayoutSolver::add(std::initializer_list<Term> terms, double constant, Relation relation,
                                               double weight) {
    return add(terms.begin(), terms.size(), constant, relation, weight, weight);
}

NSLayoutSolver::Constraint NSLayoutSolver::add(const Term* terms, size_t count, double constant, Relation relation,
                                               double weight) {
    return add(terms, count, constant, relation, weight, weight);
}

NSLayoutSolver::Constraint NSLayoutSolver::add(std::initializer_list<Term> terms, double constant, double weightAbove,
                                               double weightBelow) {
    return add(terms.begin(), terms.size(), constant, Relation::Equal, weightAbove, weightBelow);
}

NSLayoutSolver::Constraint NSLayoutSolver::add(const Term* terms, size_t count, double constant, Relation relation,
                                               double weight, double weightBelow) {
    Tableau& t = *_tableau;
    bool required = weight <= 0;
    // The room the last add was left with (see install), else enough for its terms, the marker and error
    // and what substituted variables bring, without growing from one.
    Row row = std::move(t.spareRow);
    row.cells.clear();
    row.constant = constant;
    row.cells.reserve(std::max(Tableau::kTypicalRow, count + 2));
    for (const Term& term : std::span(terms, count)) {
        if (term.variable >= t.externals.size() || nearZero(term.coefficient)) continue;
        Symbol symbol = t.externals[term.variable];
        if (t.basic[symbol]) row.add(t.rows[symbol], term.coefficient, t.scratch);
        else row.add(symbol, term.coefficient);
    }
    Tableau::Tag tag;
    tag.constant = constant;
    tag.weight = required ? 0 : weight;
    tag.otherWeight = required ? 0 : weightBelow;
    Symbol& marker = tag.marker;
    Symbol& other = tag.other;
    if (relation != Relation::Equal) {
        // expression <= 0 becomes expression + slack = 0; >= 0, expression - slack = 0.
        double c = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        marker = t.newSymbol(Kind::Slack);
        row.add(marker, c);
        if (!required) {
            other = t.newSymbol(Kind::Error);
            row.add(other, -c);
        }
    } else if (!required) {
        marker = t.newSymbol(Kind::Error);
        other = t.newSymbol(Kind::Error);
        t.asides[marker].partner = other;
        t.asides[other].partner = marker;
        row.add(marker, -1.0);
        row.add(other, 1.0);
    } else {
        marker = t.newSymbol(Kind::Dummy);
        row.add(marker, 1.0);
    }
    if (row.constant < 0) {
        row.reverseSign();
        tag.sign = -1;
    }
    tag.markerCoefficient = row.coefficientFor(marker);

    Symbol subject = t.chooseSubject(row, marker, other);
    if (subject == kInvalid) {
        bool allDummies = true;
        for (auto& [symbol, c] : row.cells) allDummies = allDummies && t.kinds[symbol] == Kind::Dummy;
        if (allDummies) {
            // Redundant, or contradicting required ones.
            if (!nearZero(row.constant)) return {};
            tag.redundant = true;
            t.constraints.push_back(tag);
            return {t.constraints.size() - 1};
        }
        if (!t.addWithArtificialVariable(std::move(row))) return {};
    } else {
        row.solveFor(subject);
        t.substitute(subject, row, nullptr);
        t.install(subject, row);
        t.spareRow = std::move(row);
    }
    for (Symbol error : {marker, other})
        if (error != kInvalid && t.kinds[error] == Kind::Error) {
            double w = error == other && relation == Relation::Equal ? weightBelow : weight;
            if (t.basic[error]) t.addToObjective(t.rows[error], w);
            else t.addToObjective(error, w);
        }
    // Each add keeps the tableau feasible; the optimum of the optional constraints is sought once, when
    // a value is read.
    t.needsOptimizing = true;
    if (other != kInvalid && t.asides[marker].partner == other)
        t.asides[marker].owner = t.asides[other].owner = t.constraints.size();
    t.constraints.push_back(tag);
    return {t.constraints.size() - 1};
}

void NSLayoutSolver::remove(Constraint constraint) {
    Tableau& t = *_tableau;
    if (!constraint || constraint.index >= t.constraints.size()) return;
    Tableau::Tag& tag = t.constraints[constraint.index];
    if (!tag.live) return;
    tag.live = false;
    if (tag.redundant) return;
    for (Symbol error : {tag.marker, tag.other})
        if (error != kInvalid && t.kinds[error] == Kind::Error) {
            double w = error == tag.other && t.kinds[tag.marker] == Kind::Error ? tag.otherWeight : tag.weight;
            if (t.basic[error]) t.addToObjective(t.rows[error], -w);
            else t.addToObjective(error, -w);
        }
    t.needsOptimizing = true;
    if (t.basic[tag.marker]) {
        t.uninstall(tag.marker);
        return;
    }
    Symbol leaving = t.markerLeavingRow(tag.marker);
    // A marker in no row: its constraint no longer bounds anything.
    if (leaving == kInvalid) return;
    Row row = t.uninstall(leaving);
    row.solveFor(leaving, tag.marker);
    t.substitute(tag.marker, row, nullptr);
    t.infeasible.clear();  // the ratio choice keeps every row feasible
}

bool NSLayoutSolver::setConstant(Constraint constraint, double constant) {
    Tableau& t = *_tableau;
    if (!constraint || constraint.index >= t.constraints.size()) return false;
    Tableau::Tag& tag = t.constraints[constraint.index];
    if (!tag.live || tag.redundant) return false;
    double delta = constant - tag.constant;
    if (delta == 0) return true;
    // The dual simplex starts from an optimum.
    t.ensureOptimal();
    tag.constant = constant;
    // The row read c + δ·sign + … + k·marker = 0: the old tableau holds with marker + δ·sign / k in the
    // marker's place.
    double shift = tag.sign * delta / tag.markerCoefficient;
    Symbol marker = tag.marker;
    if (t.basic[marker]) {
        if (t.kinds[marker] == Kind::Dummy) return false;
        t.rows[marker].constant -= shift;
        if (t.rows[marker].constant < -kEpsilon) t.infeasible.push_back(marker);
    } else {
        auto shiftRow = [&](Symbol holder) {
            Row& row = t.rows[holder];
            double c = row.coefficientFor(marker);
            if (c == 0) return;
            row.constant += c * shift;
            if (t.restricted(holder) && row.constant < -kEpsilon) t.infeasible.push_back(holder);
        };
        if (t.kinds[marker] == Kind::Dummy) {
            for (Symbol s = 0; s < t.kinds.size(); ++s)
                if (t.basic[s]) shiftRow(s);
        } else {
            for (Symbol holder : t.holdersOf(marker)) shiftRow(holder);
        }
    }
    return t.dualOptimize();
}

bool NSLayoutSolver::isRedundant(Constraint constraint) const {
    return constraint && constraint.index < _tableau->constraints.size() &&
           _tableau->constraints[constraint.index].redundant;
}

double NSLayoutSolver::value(Variable variable) const {
    if (variable >= _tableau->externals.size()) return 0;
    _tableau->ensureOptimal();
    Symbol symbol = _tableau->externals[variable];
    return _tableau->basic[symbol] ? _tableau->rows[symbol].constant : 0.0;
}

bool NSLayoutSolver::isFixed(Variable variable) const {
    if (variable >= _tableau->externals.size()) return false;
    Symbol symbol = _tableau->externals[variable];
    if (!_tableau->basic[symbol]) return false;
    for (auto& [s, c] : _tableau->rows[symbol].cells)
        if (_tableau->kinds[s] != Kind::Dummy) return false;
    return true;
}

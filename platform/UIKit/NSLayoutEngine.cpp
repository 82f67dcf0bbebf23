#include "UIKit/NSLayoutEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Foundation/NSLog.h"
#include "QuartzCore/CATreeWalk.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/NSLayoutSolver.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"

namespace {
using Solver = NSLayoutSolver;

// Priorities become weights far enough apart that a higher priority outweighs many lower ones.
double weightFor(UILayoutPriority priority) {
    // Pages use a few priorities over and over (hugging, resistance, 999): the last ones are kept.
    struct Kept {
        UILayoutPriority priority = -1;
        double weight = 0;
    };
    thread_local Kept kept[4];
    thread_local unsigned next = 0;
    for (const Kept& k : kept)
        if (k.priority == priority) return k.weight;
    double weight = std::pow(10.0, std::clamp<double>(priority, 1, 999) / 100.0);
    kept[next++ % 4] = {priority, weight};
    return weight;
}
double strength(UILayoutPriority priority) {
    return priority >= UILayoutPriorityRequired ? NSLayoutSolver::Required : weightFor(priority);
}
// Keeps an ambiguous layout where it was, below every priority.
constexpr double kStayWeight = 1e-3;

// What an item is: a view, a guide or neither. A cast from NSObject walks the class's bases on every
// call; its answer depends on the dynamic type alone, so it is worked out once per type and kept in a
// small open-addressed table (any thread): each slot holds a type's address with the two answers in its
// low bits, which type_info's alignment leaves free.
struct ItemKind {
    bool view = false, guide = false;
};
constexpr size_t kKindSlots = 128;
std::atomic<uintptr_t> kindSlots[kKindSlots];
// The table walk, out of line: the first slot is the type's own nearly always (see itemKindOf).
[[gnu::noinline]] ItemKind kindOfSlow(const NSObject& item, uintptr_t type, size_t slot) {
    auto work = [&] {
        return ItemKind{dynamic_cast<const UIView*>(&item) != nullptr,
                        dynamic_cast<const UILayoutGuide*>(&item) != nullptr};
    };
    for (size_t probes = 0; probes < kKindSlots; ++probes, slot = (slot + 1) % kKindSlots) {
        uintptr_t held = kindSlots[slot].load(std::memory_order_acquire);
        if (held == 0) {
            ItemKind kind = work();
            uintptr_t entry = type | uintptr_t(kind.view) | uintptr_t(kind.guide) << 1;
            if (kindSlots[slot].compare_exchange_strong(held, entry, std::memory_order_acq_rel)) return kind;
            // Another thread took the slot first: read what it holds.
        }
        if ((held & ~uintptr_t(3)) == type) return {bool(held & 1), bool(held & 2)};
    }
    return work();  // the table is full
}
// Asked thousands of times a layout: the hit on the first slot stays inline in the caller.
inline ItemKind itemKindOf(const NSObject& item) {
    static_assert(alignof(std::type_info) >= 4);
    const auto type = reinterpret_cast<uintptr_t>(&typeid(item));
    const size_t slot = (type >> 4) % kKindSlots;
    const uintptr_t held = kindSlots[slot].load(std::memory_order_acquire);
    if ((held & ~uintptr_t(3)) == type) return {bool(held & 1), bool(held & 2)};
    return kindOfSlow(item, type, slot);
}
UIView* asView(NSObject* item) { return item && itemKindOf(*item).view ? static_cast<UIView*>(item) : nullptr; }
const UIView* asView(const NSObject* item) {
    return item && itemKindOf(*item).view ? static_cast<const UIView*>(item) : nullptr;
}
UILayoutGuide* asGuide(NSObject* item) {
    return item && itemKindOf(*item).guide ? static_cast<UILayoutGuide*>(item) : nullptr;
}
const UILayoutGuide* asGuide(const NSObject* item) {
    return item && itemKindOf(*item).guide ? static_cast<const UILayoutGuide*>(item) : nullptr;
}

// The memory of one system's maps and lists. Pages build and drop many small systems (one per row of a
// table), each of some twenty small nodes: a small system's fit in the buffer it carries, and what is
// given back (a removed constraint's record, a map's old buckets) is reused by size, so a kept system
// that keeps changing holds no more than it once needed at most. Larger blocks go to the heap.
class NodeArena final : public std::pmr::memory_resource {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() override {
        for (void* chunk : _chunks) ::operator delete(chunk);
    }

private:
    static constexpr size_t kGrain = alignof(std::max_align_t), kClasses = 32;  // reused sizes up to 512 bytes
    static constexpr size_t kChunk = 4096;
    static bool pooled(size_t bytes, size_t alignment) { return alignment <= kGrain && bytes <= kGrain * kClasses; }

    void* do_allocate(size_t bytes, size_t alignment) override {
        if (!pooled(bytes, alignment)) return ::operator new(bytes, std::align_val_t(alignment));
        const size_t cls = std::max<size_t>(1, (bytes + kGrain - 1) / kGrain) - 1;
        if (void* block = _free[cls]) {
            _free[cls] = *static_cast<void**>(block);
            return block;
        }
        const size_t size = (cls + 1) * kGrain;
        if (size > size_t(_end - _next)) {
            auto* chunk = static_cast<std::byte*>(::operator new(kChunk));
            _chunks.push_back(chunk);
            _next = chunk, _end = chunk + kChunk;
        }
        void* block = _next;
        _next += size;
        return block;
    }
    void do_deallocate(void* block, size_t bytes, size_t alignment) override {
        if (!pooled(bytes, alignment)) return ::operator delete(block, bytes, std::align_val_t(alignment));
        const size_t cls = std::max<size_t>(1, (bytes + kGrain - 1) / kGrain) - 1;
        *static_cast<void**>(block) = _free[cls];
        _free[cls] = block;
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    alignas(std::max_align_t) std::byte _buffer[6144];
    std::byte* _next = _buffer;
    std::byte* _end = _buffer + sizeof _buffer;
    void* _free[kClasses] = {};
    std::vector<void*> _chunks;
};

enum class Role { Root, Placed, Fixed, SafeArea, Guide };

struct Vars {
    Solver::Variable left, top, width, height;
    CGPoint currentOrigin;  // in the root's coordinates, before solving
    Role role = Role::Placed;
    std::weak_ptr<NSObject> item;
    UIView* view = nullptr;  // the item, while item holds
    UILayoutGuide* guide = nullptr;
    const NSObject* parent = nullptr;  // a placed view's superview, a guide's owner
    const Vars* parentVars = nullptr;
    bool sizeKept = false;  // its size's stays went in with its natural size
    CGRect rounded{};       // a placed view's rectangle on the pixel grid, in the root's coordinates (apply)
    // Required edits: the root's size, a fixed item's rectangle, a safe area's insets.
    Solver::Constraint edges[4];
    double edgeConstants[4] = {};
    // Stays (left, top, width, height) and the constants they hold.
    Solver::Constraint stays[4];
    double stayConstants[4] = {};
    // The natural size by axis: hugging (<=) and compression resistance (>=).
    Solver::Constraint natural[2][2];
    CGSize naturalSize{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    UILayoutPriority naturalPriorities[2][2] = {};
};

// A constraint's terms: two sides of an attribute each, and an attribute is at most two terms.
struct Expr {
    static constexpr size_t kMostTerms = 4;
    Solver::Term terms[kMostTerms];
    size_t count = 0;
    double constant = 0;
    void add(Solver::Variable v, double c) { terms[count++] = {v, c}; }
    void clear() { count = 0, constant = 0; }
};

// Whether a system of the root could hold a constraint: one installed in its subtree down to the next
// roots, or any installed above it (collectAbove sorts those out).
bool constraintsBelow(const UIView& view) {
    if (!view.constraints().empty()) return true;
    for (auto& sub : view.subviews())
        if (!NSLayoutEngine::isRoot(*sub) && constraintsBelow(*sub)) return true;
    return false;
}

bool mayHaveConstraints(const UIView& root) {
    if (constraintsBelow(root)) return true;
    for (auto view = root.superview(); view; view = view->superview())
        if (!view->constraints().empty()) return true;
    return false;
}

void updateConstraintsInTree(UIView& view) {
    {
        CAChildSnapshot<UIView> subviews(view.subviews());
        for (size_t i = 0; i < subviews.size(); ++i)
            if (!NSLayoutEngine::isRoot(*subviews[i])) updateConstraintsInTree(*subviews[i]);
    }
    view.updateConstraintsIfNeeded();
}
}  // namespace

// The system of one root. Measuring systems are built for one answer; a root's own system is kept
// between passes (persistent) and brought up to date by update().
class NSLayoutEngine::System {
public:
    struct Record {
        std::shared_ptr<NSLayoutConstraint> constraint;
        Solver::Constraint handle;  // empty while it plays no part
        double constant = 0;        // as the solver holds it
        UILayoutPriority priority = 0;
        const NSObject* first = nullptr;
        const NSObject* second = nullptr;
        bool seen = false;
        bool readsItems = false;  // margins or baselines in its constant: computed again each pass
        bool reachesContentWidth = false, reachesContentHeight = false;
    };
    // fitting: the root's size is free, drawn to target at the given priorities.
    System(UIView& root, bool fitting, CGSize target = {}, UILayoutPriority hp = 0, UILayoutPriority vp = 0)
        : _root(root), _measuring(fitting) {
        // Room for a small system's items and constraints, not grown from one.
        _vars.reserve(8);
        _records.reserve(16);
        _order.reserve(8);
        _items.reserve(8);
        Vars v = newVars({0, 0});
        v.role = Role::Root;
        v.item = root.weak_from_this();
        v.view = &root;
        auto fix = [&](Solver::Variable var, double value, double weight) {
            return _solver.add({{var, 1}}, -value, Solver::Relation::Equal, weight);
        };
        fix(v.left, 0, Solver::Required);
        fix(v.top, 0, Solver::Required);
        CGSize size = root.bounds().size;
        if (fitting) {
            _solver.add({{v.width, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            _solver.add({{v.height, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            // Optional ones go after the required ones (see addConstraints).
            _deferred = [this, target, hp, vp] {
                Vars& v = _vars.at(&_root);
                equalConstant(v.width, target.width, strength(hp));
                equalConstant(v.height, target.height, strength(vp));
                addIntrinsic(_root, v);
            };
        } else if (root.constraintsSizeContent()) {
            // The root's edges are its content's, as long as the constraints make it; its width and
            // height attributes stay its own.
            _frameWidth = _solver.newVariable();
            _frameHeight = _solver.newVariable();
            v.edges[2] = fix(*_frameWidth, size.width, Solver::Required);
            v.edges[3] = fix(*_frameHeight, size.height, Solver::Required);
            _solver.add({{v.width, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            _solver.add({{v.height, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            _deferred = [this, v] {
                equalConstant(v.width, 0, kStayWeight);
                equalConstant(v.height, 0, kStayWeight);
            };
        } else {
            v.edges[2] = fix(v.width, size.width, Solver::Required);
            v.edges[3] = fix(v.height, size.height, Solver::Required);
        }
        v.edgeConstants[2] = -size.width;
        v.edgeConstants[3] = -size.height;
        _items.push_back(&_vars.emplace(&root, v).first->second);
    }

    // The constraints addConstraints puts in, held by the caller until then.
    void setConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
        _constraints = &constraints;
    }

    // The constraints installed in the root's subtree, down to the next roots, and those above it that
    // tie a view it places to others.
    static void collect(UIView& view, std::vector<std::shared_ptr<NSLayoutConstraint>>& found) {
        for (auto& c : view.constraints()) found.push_back(c);
        for (auto& sub : view.subviews())
            if (!NSLayoutEngine::isRoot(*sub)) collect(*sub, found);
    }
    void collectAbove(std::vector<std::shared_ptr<NSLayoutConstraint>>& found) const {
        for (auto view = _root.superview(); view; view = view->superview())
            for (auto& c : view->constraints())
                if (placesItem(c->firstItem().get()) || placesItem(c->secondItem().get())) found.push_back(c);
    }

    // Natural sizes go in as their views are met (include); then the required constraints: while their
    // variables are still free each one is solved for a variable at once, with no search; then the
    // optional ones and the stays.
    void addConstraints() {
        static const std::vector<std::shared_ptr<NSLayoutConstraint>> none;
        const auto& constraints = _constraints ? *_constraints : none;
        for (auto& c : constraints)
            if (c->priority() >= UILayoutPriorityRequired) addConstraint(*c);
        // What the required constraints fix needs no stay (fewer rows to optimize). A kept system puts
        // those stays in (restoreStays) before anything that could free a variable comes out.
        for (auto& [item, v] : _vars)
            for (Solver::Variable var : {v.left, v.top, v.width, v.height})
                if (_solver.isFixed(var)) fixVariable(var);
        if (_deferred) _deferred();
        for (auto& c : constraints)
            if (c->priority() < UILayoutPriorityRequired) addConstraint(*c);
        for (UIView* view : _order) stay(_vars.at(view), view->frame().size);
        for (UILayoutGuide* guide : _guides) stay(_vars.at(guide), guide->layoutFrame().size);
        _constraints = nullptr;
        _built = true;
    }

    // Brings the kept system up to date with the constraints found now and the views as they are:
    // constraints added and removed, constants, priorities, natural sizes, the root's size, items placed
    // elsewhere and the stays become edits of the tableau. False when its shape changed (an item gone,
    // moved to another parent or root, a conflict among required constraints): build it again then.
    // changed: whether anything is to be solved.
    bool update(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints, bool& changed) {
        changed = false;
        if (_broken) return false;
        auto edit = [&](Solver::Constraint& handle, double& held, double constant) {
            if (held == constant) return true;
            held = constant;
            changed = true;
            if (handle && !_solver.setConstant(handle, constant)) _broken = true;
            return !_broken;
        };
        // Every item first: nothing below reads one that is gone.
        for (Vars* v : _items) {
            if (v->item.expired()) return false;
            UIView* view = v->view;
            UILayoutGuide* guide = v->guide;
            // A placed item's parent is the root or a placed view, checked before it (parents first).
            auto placedParent = [&] {
                return v->parentVars && (v->parentVars->role == Role::Root || v->parentVars->role == Role::Placed);
            };
            switch (v->role) {
            case Role::Root: {
                if (_root.constraintsSizeContent() != bool(_frameWidth)) return false;
                CGSize size = _root.bounds().size;
                if (!edit(v->edges[2], v->edgeConstants[2], -size.width) ||
                    !edit(v->edges[3], v->edgeConstants[3], -size.height))
                    return false;
                break;
            }
            case Role::Placed:
                if (NSLayoutEngine::isRoot(*view) || view->superview().get() != v->parent || !placedParent()) return false;
                break;
            case Role::Fixed: {
                CGRect rect;
                if (view) {
                    if (places(view)) return false;
                    auto shared = view->self<UIView>();
                    if (!NSLayoutEngine::commonAncestor(shared, _root.self<UIView>())) return false;
                    rect = _root.convertRectFromView(view->bounds(), shared);
                } else {
                    auto owner = guide->owningView();
                    if (placesItem(guide) || !owner || !NSLayoutEngine::commonAncestor(owner, _root.self<UIView>()))
                        return false;
                    rect = _root.convertRectFromView(guide->layoutFrame(), owner);
                }
                v->currentOrigin = rect.origin;
                const double constants[4] = {-rect.origin.x, -rect.origin.y, -rect.size.width, -rect.size.height};
                for (int i = 0; i < 4; ++i)
                    if (!edit(v->edges[i], v->edgeConstants[i], constants[i])) return false;
                break;
            }
            case Role::SafeArea: {
                auto owner = guide->owningView();
                if (owner.get() != v->parent) return false;
                UIEdgeInsets insets = owner->safeAreaInsets();
                const double constants[4] = {-insets.left, -insets.top, insets.left + insets.right,
                                             insets.top + insets.bottom};
                for (int i = 0; i < 4; ++i)
                    if (!edit(v->edges[i], v->edgeConstants[i], constants[i])) return false;
                break;
            }
            case Role::Guide:
                if (guide->owningView().get() != v->parent || !placedParent()) return false;
                break;
            }
        }
        // The constraints: what is new goes in, what is gone comes out, constants are edited.
        for (auto& [c, record] : _records) record.seen = false;
        for (auto& c : constraints)
            if (auto it = _records.find(c.get()); it != _records.end()) it->second.seen = true;
        // What is gone comes out first: a constraint replaced in this pass never meets its replacement.
        bool removed = false;
        for (auto it = _records.begin(); it != _records.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            if (_demoted || removesImplied(it->second)) return false;
            changed = true;
            removed = true;
            if (it->second.priority >= UILayoutPriorityRequired) restoreStays();
            _solver.remove(it->second.handle);
            it = _records.erase(it);
        }
        for (auto& c : constraints) {
            auto it = _records.find(c.get());
            if (it != _records.end() && it->second.handle && it->second.priority == c->priority()) {
                Record& record = it->second;
                double constant = -c->constant();
                if (record.readsItems) {
                    Expr& expr = _expr;
                    expr.clear();
                    if (!expression(*c, expr)) return false;
                    constant = expr.constant;
                }
                if (!edit(record.handle, record.constant, constant)) return false;
                if (changed && _demoted) return false;
                continue;
            }
            if (it != _records.end()) {
                // Not in play before (its items were not), or its priority moved: in again.
                if (!it->second.handle && !placesItem(c->firstItem().get()) && !placesItem(c->secondItem().get()))
                    continue;
                if (removesImplied(it->second)) return false;
                if (it->second.priority >= UILayoutPriorityRequired) restoreStays();
                _solver.remove(it->second.handle);
                _records.erase(it);
                removed = true;
            }
            changed = true;
            if (_demoted || !addConstraint(*c)) return false;
        }
        // Items no constraint reaches any more would keep their natural sizes where a new system would
        // leave them alone.
        if (removed && !allReached()) return false;
        _contentWidthSet = _contentHeightSet = false;
        for (auto& [c, record] : _records) {
            _contentWidthSet = _contentWidthSet || record.reachesContentWidth;
            _contentHeightSet = _contentHeightSet || record.reachesContentHeight;
        }
        // Natural sizes.
        for (auto& [view, v] : _natural)
            if (!updateIntrinsic(*view, *v, changed)) return false;
        if (changed && _demoted) return false;
        return keepStays(changed);
    }

    // Whether removing the record could free a constraint it implied, which never entered the tableau.
    bool removesImplied(const Record& record) {
        if (_solver.isRedundant(record.handle)) --_implied;
        return _implied > 0 && record.priority >= UILayoutPriorityRequired;
    }

    bool allReached() const {
        std::unordered_set<const NSObject*> reached;
        for (auto& [c, record] : _records)
            for (const NSObject* item : {record.first, record.second})
                for (auto at = _vars.find(item); at != _vars.end() && reached.insert(at->first).second;)
                    at = at->second.parent ? _vars.find(at->second.parent) : _vars.end();
        for (Vars* v : _items)
            if (v->role != Role::Root && !reached.count(v->item.lock().get())) return false;
        return true;
    }

    // The stays to where the items are now (after apply, or frames set from outside).
    bool keepStays(bool& changed) {
        for (Vars* v : _items) {
            CGRect frame;
            switch (v->role) {
            case Role::Root:
            case Role::Fixed:
            case Role::SafeArea: continue;
            case Role::Placed: frame = v->view->frame(); break;
            case Role::Guide: frame = v->guide->layoutFrame(); break;
            }
            v->currentOrigin = {v->parentVars->currentOrigin.x + frame.origin.x,
                                v->parentVars->currentOrigin.y + frame.origin.y};
            const double constants[4] = {-v->currentOrigin.x, -v->currentOrigin.y, -frame.size.width,
                                         -frame.size.height};
            for (int i = 0; i < 4; ++i) {
                if (v->stayConstants[i] == constants[i]) continue;
                v->stayConstants[i] = constants[i];
                changed = true;
                if (v->stays[i] && !_solver.setConstant(v->stays[i], constants[i])) {
                    _broken = true;
                    return false;
                }
            }
        }
        return true;
    }

    // Whether a natural size depends on the frames just set (a wrapping label's height on its width).
    bool intrinsicSizesChanged() const {
        for (auto& [view, v] : _natural)
            if (!(view->intrinsicContentSize() == v->naturalSize)) return true;
        return false;
    }

    // Measuring: natural sizes for the widths of a previous round.
    void useWidthsOf(const System& previous) {
        for (UIView* view : previous._order) _widths[view] = previous._solver.value(previous._vars.at(view).width);
        _widths[&_root] = previous.rootSize().width;
    }
    bool widthsChangedSizes() const {
        for (auto& [view, v] : _natural)
            if (!(view->intrinsicContentSizeForWidth(_solver.value(v->width)) == v->naturalSize)) return true;
        return false;
    }

    CGSize rootSize() const {
        const Vars& v = _vars.at(&_root);
        return {_solver.value(v.width), _solver.value(v.height)};
    }

    void apply() {
        CGFloat scale = UIScreen::mainScreen()->scale();
        auto snap = [scale](double value) { return std::round(value * scale) / scale; };
        // Parents come before their subviews in _order; the root stands at zero.
        for (UIView* view : _order) {
            Vars& v = _vars.at(view);
            double l = _solver.value(v.left), t = _solver.value(v.top);
            double r = l + _solver.value(v.width), b = t + _solver.value(v.height);
            CGRect rect{snap(l), snap(t), std::max(0.0, snap(r) - snap(l)), std::max(0.0, snap(b) - snap(t))};
            v.rounded = rect;
            CGRect parent = v.parentVars->role == Role::Placed ? v.parentVars->rounded : CGRectZero;
            CGRect frame{rect.origin.x - parent.origin.x, rect.origin.y - parent.origin.y, rect.size.width,
                         rect.size.height};
            if (!(view->frame() == frame)) view->setFrame(frame);
        }
        if (_frameWidth && (_contentWidthSet || _contentHeightSet)) {
            CGSize content = rootSize();
            _root.contentSizeFromConstraints({_contentWidthSet ? snap(content.width) : -1,
                                              _contentHeightSet ? snap(content.height) : -1});
        }
        for (UILayoutGuide* guide : _guides) {
            const Vars& v = _vars.at(guide);
            auto owner = guide->owningView();
            const Vars& o = _vars.at(owner.get());
            NSLayoutEngine::setGuideFrame(*guide, {_solver.value(v.left) - _solver.value(o.left), _solver.value(v.top) - _solver.value(o.top),
                             _solver.value(v.width), _solver.value(v.height)});
        }
    }

private:
    void fixVariable(Solver::Variable var) {
        if (var >= _fixed.size()) _fixed.resize(var + 1);
        _fixed[var] = true;
    }
    // The stays left out for fixed variables, put in where the items are kept to (see keepStays): once
    // a change may free a variable, every one keeps a stay, as before.
    void restoreStays() {
        if (_fixed.empty()) return;
        _fixed.clear();
        for (Vars* v : _items) {
            if (v->role != Role::Placed && v->role != Role::Guide) continue;
            const Solver::Variable vars[4] = {v->left, v->top, v->width, v->height};
            for (int i = 0; i < 4; ++i)
                if (!v->stays[i]) v->stays[i] = equalConstant(vars[i], -v->stayConstants[i], kStayWeight);
        }
    }
    bool isFixedVariable(Solver::Variable var) const { return var < _fixed.size() && _fixed[var]; }

    Vars newVars(CGPoint origin) {
        Vars v;
        v.left = _solver.newVariable();
        v.top = _solver.newVariable();
        v.width = _solver.newVariable();
        v.height = _solver.newVariable();
        v.currentOrigin = origin;
        return v;
    }

    Solver::Constraint equal(Solver::Variable a, Solver::Variable b, double offset, double weight) {
        // a = b + offset
        return _solver.add({{a, 1}, {b, -1}}, -offset, Solver::Relation::Equal, weight);
    }
    Solver::Constraint equalConstant(Solver::Variable a, double value, double weight) {
        return _solver.add({{a, 1}}, -value, Solver::Relation::Equal, weight);
    }

    // Whether the view has a natural length.
    bool addIntrinsic(UIView& view, Vars& v) {
        auto width = _widths.find(&view);
        v.naturalSize = width == _widths.end() ? view.intrinsicContentSize() : view.intrinsicContentSizeForWidth(width->second);
        _natural.emplace_back(&view, &v);
        for (int axis = 0; axis < 2; ++axis) addNatural(view, v, axis);
        return v.naturalSize.width >= 0 || v.naturalSize.height >= 0;
    }
    void addNatural(UIView& view, Vars& v, int axis) {
        const Solver::Variable length = axis ? v.height : v.width;
        const CGFloat natural = axis ? v.naturalSize.height : v.naturalSize.width;
        auto& priorities = v.naturalPriorities[axis];
        priorities[0] = view.contentHuggingPriorityForAxis(UILayoutConstraintAxis(axis));
        priorities[1] = view.contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis(axis));
        if (natural < 0) return;
        if (priorities[0] < UILayoutPriorityRequired && priorities[1] < UILayoutPriorityRequired) {
            // One equality, hugging above the natural length and resisting below it.
            v.natural[axis][0] = _solver.add({{length, 1}}, -natural, weightFor(priorities[0]), weightFor(priorities[1]));
            return;
        }
        v.natural[axis][0] = _solver.add({{length, 1}}, -natural, Solver::Relation::LessOrEqual, strength(priorities[0]));
        v.natural[axis][1] = _solver.add({{length, 1}}, -natural, Solver::Relation::GreaterOrEqual, strength(priorities[1]));
    }
    static bool bothOptional(const UILayoutPriority (&priorities)[2]) {
        return priorities[0] < UILayoutPriorityRequired && priorities[1] < UILayoutPriorityRequired;
    }
    // A new natural length is an edit of its two constraints; a new priority, or a length that comes or
    // goes, puts them in again.
    bool updateIntrinsic(UIView& view, Vars& v, bool& changed) {
        CGSize size = view.intrinsicContentSize();
        for (int axis = 0; axis < 2; ++axis) {
            CGFloat now = axis ? size.height : size.width;
            CGFloat& held = axis ? v.naturalSize.height : v.naturalSize.width;
            auto& priorities = v.naturalPriorities[axis];
            bool samePriorities =
                priorities[0] == view.contentHuggingPriorityForAxis(UILayoutConstraintAxis(axis)) &&
                priorities[1] == view.contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis(axis));
            if (now == held && samePriorities) continue;
            changed = true;
            if (samePriorities && now >= 0 && held >= 0) {
                held = now;
                for (auto& handle : v.natural[axis])
                    if (handle && !_solver.setConstant(handle, -now)) {
                        _broken = true;
                        return false;
                    }
                continue;
            }
            restoreStays();  // a required natural length may have fixed what its removal frees
            for (auto& handle : v.natural[axis]) {
                _solver.remove(handle);
                handle = {};
            }
            held = now;
            addNatural(view, v, axis);
            // A required natural length that cannot be met is for a new system to report.
            if (now >= 0 && !(v.natural[axis][0] && (bothOptional(priorities) || v.natural[axis][1]))) return false;
        }
        return true;
    }

    void keep(Vars& v, int index, double value) {
        const Solver::Variable vars[4] = {v.left, v.top, v.width, v.height};
        v.stayConstants[index] = -value;
        if (!isFixedVariable(vars[index])) v.stays[index] = equalConstant(vars[index], value, kStayWeight);
    }
    void keepSize(Vars& v, CGSize size) {
        keep(v, 2, size.width);
        keep(v, 3, size.height);
        v.sizeKept = true;
    }
    void stay(Vars& v, CGSize size) {
        keep(v, 0, v.currentOrigin.x);
        keep(v, 1, v.currentOrigin.y);
        if (v.sizeKept) return;
        keepSize(v, size);
    }

    // Whether the root places the view: the view is under the root with only constraint-placed views
    // between (views of other roots, and the roots themselves, stand where they are).
    bool places(const UIView* view) const {
        if (!view || view == &_root || NSLayoutEngine::isRoot(*view)) return false;
        const UIView* parent = view->superviewIfAlive();
        while (parent && parent != &_root && !NSLayoutEngine::isRoot(*parent)) parent = parent->superviewIfAlive();
        return parent == &_root;
    }
    bool placesItem(const NSObject* item) const {
        if (auto* view = asView(item)) return places(view) || (_measuring && view == &_root);
        if (auto* guide = asGuide(item)) {
            auto owner = guide->owningView();
            return !guide->isSafeAreaGuide() && owner && (owner.get() == &_root || places(owner.get()));
        }
        return false;
    }

    // An item the root does not place: where it is now, in the root's coordinates.
    const Vars* includeFixed(NSObject* item, CGRect rect) {
        Vars v = newVars(rect.origin);
        v.role = Role::Fixed;
        v.item = item->weak_from_this();
        v.view = asView(item);
        v.guide = asGuide(item);
        const double values[4] = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
        const Solver::Variable vars[4] = {v.left, v.top, v.width, v.height};
        for (int i = 0; i < 4; ++i) {
            v.edges[i] = equalConstant(vars[i], values[i], Solver::Required);
            v.edgeConstants[i] = -values[i];
        }
        Vars* stored = &_vars.emplace(item, v).first->second;
        _items.push_back(stored);
        return stored;
    }

    const Vars* include(NSObject* item) {
        if (!item) return nullptr;
        if (auto it = _vars.find(item); it != _vars.end()) return &it->second;
        if (auto* view = asView(item); view && !places(view)) {
            auto shared = view->self<UIView>();
            if (!NSLayoutEngine::commonAncestor(shared, _root.self<UIView>())) return nullptr;
            return includeFixed(item, _root.convertRectFromView(view->bounds(), shared));
        }
        if (auto* guide = asGuide(item); guide && !placesItem(guide) && !guide->isSafeAreaGuide()) {
            auto owner = guide->owningView();
            if (!owner || !NSLayoutEngine::commonAncestor(owner, _root.self<UIView>())) return nullptr;
            return includeFixed(item, _root.convertRectFromView(guide->layoutFrame(), owner));
        }
        if (auto* view = asView(item)) {
            UIView* parent = view->superviewIfAlive();  // held by its own parent or owner meanwhile
            const Vars* p = include(parent);
            if (!p) return nullptr;
            CGRect frame = view->frame();
            Vars& v = _vars.emplace(item, newVars({p->currentOrigin.x + frame.origin.x, p->currentOrigin.y + frame.origin.y}))
                          .first->second;
            v.item = item->weak_from_this();
            v.view = view;
            v.parent = parent;
            v.parentVars = p;
            _order.push_back(view);
            _items.push_back(&v);
            // The natural size goes in while its lengths are in no other row: they become basic at once,
            // and the rows of the constraints that follow read them in a few cells.
            if (addIntrinsic(*view, v)) {
                // Its stays too, and the optimum now: while the slacks of the natural size are in
                // those rows alone, putting them in the basis costs nothing.
                keepSize(v, frame.size);
                _solver.value(v.width);
            }
            if (_built) stay(v, frame.size);
            return &v;
        }
        if (auto* guide = asGuide(item)) {
            auto owner = guide->owningView();
            const Vars* o = include(owner.get());
            if (!o) return nullptr;
            Solver::Variable ol = o->left, ot = o->top, ow = o->width, oh = o->height;
            Vars& v = _vars.emplace(item, newVars({o->currentOrigin.x + guide->layoutFrame().origin.x,
                                                   o->currentOrigin.y + guide->layoutFrame().origin.y}))
                          .first->second;
            v.item = item->weak_from_this();
            v.guide = guide;
            v.parent = owner.get();
            v.parentVars = o;
            _items.push_back(&v);
            if (guide->isSafeAreaGuide()) {
                v.role = Role::SafeArea;
                UIEdgeInsets insets = owner->safeAreaInsets();
                v.edges[0] = equal(v.left, ol, insets.left, Solver::Required);
                v.edges[1] = equal(v.top, ot, insets.top, Solver::Required);
                // width = owner width - left - right
                v.edges[2] = _solver.add({{v.width, 1}, {ow, -1}}, insets.left + insets.right, Solver::Relation::Equal, Solver::Required);
                v.edges[3] = _solver.add({{v.height, 1}, {oh, -1}}, insets.top + insets.bottom, Solver::Relation::Equal, Solver::Required);
                const double constants[4] = {-insets.left, -insets.top, insets.left + insets.right, insets.top + insets.bottom};
                std::copy(constants, constants + 4, v.edgeConstants);
            } else {
                v.role = Role::Guide;
                _guides.push_back(guide);
                if (_built) stay(v, guide->layoutFrame().size);
            }
            return &v;
        }
        return nullptr;
    }

    // Adds item.attribute × scale to expr; false for an attribute it cannot stand for.
    bool addAttribute(Expr& expr, NSObject* item, const Vars& v, NSLayoutAttribute attribute, double scale) {
        auto* view = asView(item);
        // A view's margins walk its superviews: read only for the attributes that use them.
        UIEdgeInsets margins = view && readsMargins(attribute) ? view->layoutMargins() : UIEdgeInsetsZero;
        if (view == &_root && _frameWidth) {
            // Which of the content's lengths the constraints reach.
            switch (attribute) {
            case NSLayoutAttributeRight:
            case NSLayoutAttributeTrailing:
            case NSLayoutAttributeCenterX:
            case NSLayoutAttributeRightMargin:
            case NSLayoutAttributeTrailingMargin:
            case NSLayoutAttributeCenterXWithinMargins: _contentWidthSet = true; break;
            case NSLayoutAttributeBottom:
            case NSLayoutAttributeCenterY:
            case NSLayoutAttributeLastBaseline:
            case NSLayoutAttributeFirstBaseline:
            case NSLayoutAttributeBottomMargin:
            case NSLayoutAttributeCenterYWithinMargins: _contentHeightSet = true; break;
            default: break;
            }
        }
        if (view == &_root && _frameWidth && attribute == NSLayoutAttributeWidth) {
            expr.add(*_frameWidth, scale);
            return true;
        }
        if (view == &_root && _frameHeight && attribute == NSLayoutAttributeHeight) {
            expr.add(*_frameHeight, scale);
            return true;
        }
        switch (attribute) {
        case NSLayoutAttributeLeft:
        case NSLayoutAttributeLeading: expr.add(v.left, scale); return true;
        case NSLayoutAttributeRight:
        case NSLayoutAttributeTrailing: expr.add(v.left, scale), expr.add(v.width, scale); return true;
        case NSLayoutAttributeTop: expr.add(v.top, scale); return true;
        case NSLayoutAttributeBottom: expr.add(v.top, scale), expr.add(v.height, scale); return true;
        case NSLayoutAttributeWidth: expr.add(v.width, scale); return true;
        case NSLayoutAttributeHeight: expr.add(v.height, scale); return true;
        case NSLayoutAttributeCenterX: expr.add(v.left, scale), expr.add(v.width, scale / 2); return true;
        case NSLayoutAttributeCenterY: expr.add(v.top, scale), expr.add(v.height, scale / 2); return true;
        case NSLayoutAttributeFirstBaseline:
            if (view && view->firstBaselineOffsetFromTop() >= 0) {
                expr.add(v.top, scale);
                expr.constant += scale * view->firstBaselineOffsetFromTop();
                return true;
            }
            [[fallthrough]];
        case NSLayoutAttributeLastBaseline:
            expr.add(v.top, scale), expr.add(v.height, scale);
            expr.constant -= scale * (view ? view->lastBaselineOffsetFromBottom() : 0);
            return true;
        case NSLayoutAttributeLeftMargin:
        case NSLayoutAttributeLeadingMargin: expr.add(v.left, scale), expr.constant += scale * margins.left; return true;
        case NSLayoutAttributeRightMargin:
        case NSLayoutAttributeTrailingMargin:
            expr.add(v.left, scale), expr.add(v.width, scale), expr.constant -= scale * margins.right;
            return true;
        case NSLayoutAttributeTopMargin: expr.add(v.top, scale), expr.constant += scale * margins.top; return true;
        case NSLayoutAttributeBottomMargin:
            expr.add(v.top, scale), expr.add(v.height, scale), expr.constant -= scale * margins.bottom;
            return true;
        case NSLayoutAttributeCenterXWithinMargins:
            expr.add(v.left, scale), expr.add(v.width, scale / 2);
            expr.constant += scale * (margins.left - margins.right) / 2;
            return true;
        case NSLayoutAttributeCenterYWithinMargins:
            expr.add(v.top, scale), expr.add(v.height, scale / 2);
            expr.constant += scale * (margins.top - margins.bottom) / 2;
            return true;
        case NSLayoutAttributeNotAnAttribute: return false;
        }
        return false;
    }

    static bool readsMargins(NSLayoutAttribute attribute) {
        switch (attribute) {
        case NSLayoutAttributeLeftMargin:
        case NSLayoutAttributeRightMargin:
        case NSLayoutAttributeTopMargin:
        case NSLayoutAttributeBottomMargin:
        case NSLayoutAttributeLeadingMargin:
        case NSLayoutAttributeTrailingMargin:
        case NSLayoutAttributeCenterXWithinMargins:
        case NSLayoutAttributeCenterYWithinMargins: return true;
        default: return false;
        }
    }
    static bool readsItems(NSLayoutAttribute attribute) {
        if (readsMargins(attribute)) return true;
        switch (attribute) {
        case NSLayoutAttributeFirstBaseline:
        case NSLayoutAttributeLastBaseline: return true;
        default: return false;
        }
    }

    // The constraint as terms of the solver, its items included; false when it plays no part here.
    bool expression(NSLayoutConstraint& c, Expr& expr) { return expression(c, expr, c.firstItem(), c.secondItem()); }
    // The same with the items the caller holds (each lock of a weak item is an atomic round trip).
    bool expression(NSLayoutConstraint& c, Expr& expr, const std::shared_ptr<NSObject>& first,
                    const std::shared_ptr<NSObject>& second) {
        // Between items placed elsewhere (or fixed): for another root's system.
        if (!placesItem(first.get()) && !placesItem(second.get())) return false;
        const Vars* v1 = include(first.get());
        if (!v1 || !addAttribute(expr, first.get(), *v1, c.firstAttribute(), 1)) return false;
        if (c.secondAttribute() != NSLayoutAttributeNotAnAttribute) {
            const Vars* v2 = include(second.get());
            if (!v2 || !addAttribute(expr, second.get(), *v2, c.secondAttribute(), -c.multiplier())) return false;
        }
        expr.constant -= c.constant();
        return true;
    }

    // False when a kept system meets a required constraint it cannot meet (a new system reports it, as
    // the order of all constraints decides which one gives way).
    bool addConstraint(NSLayoutConstraint& c) {
        Record& record = _records[&c];
        record.constraint = c.self<NSLayoutConstraint>();
        record.priority = c.priority();
        const auto first = c.firstItem(), second = c.secondItem();
        record.first = first.get();
        record.second = second.get();
        record.seen = true;
        record.readsItems = readsItems(c.firstAttribute()) || readsItems(c.secondAttribute());
        bool widthSet = _contentWidthSet, heightSet = _contentHeightSet;
        _contentWidthSet = _contentHeightSet = false;
        Expr& expr = _expr;
        expr.clear();
        bool inPlay = expression(c, expr, first, second);
        record.reachesContentWidth = _contentWidthSet;
        record.reachesContentHeight = _contentHeightSet;
        _contentWidthSet = _contentWidthSet || widthSet;
        _contentHeightSet = _contentHeightSet || heightSet;
        if (!inPlay) return true;
        record.constant = expr.constant;
        auto relation = c.relation() == NSLayoutRelationEqual           ? Solver::Relation::Equal
                        : c.relation() == NSLayoutRelationLessThanOrEqual ? Solver::Relation::LessOrEqual
                                                                          : Solver::Relation::GreaterOrEqual;
        record.handle = _solver.add(expr.terms, expr.count, expr.constant, relation, strength(c.priority()));
        if (_solver.isRedundant(record.handle)) ++_implied;
        if (record.handle) return true;
        if (_built) return false;
        if (NSLayoutEngine::firstConflictOf(c)) {
            // The required ones before it on the same items, as the likely other side.
            std::string others;
            int listed = 0;
            static const std::vector<std::shared_ptr<NSLayoutConstraint>> none;
            for (auto& other : _constraints ? *_constraints : none) {
                if (other.get() == &c) break;
                if (other->priority() < UILayoutPriorityRequired || listed == 4) continue;
                auto shares = [&](const std::shared_ptr<NSObject>& item) {
                    auto view = NSLayoutEngine::viewOfItem(item);
                    return view && !NSLayoutEngine::isRoot(*view) &&
                           (item == other->firstItem() || item == other->secondItem());
                };
                if (!shares(c.firstItem()) && !shares(c.secondItem())) continue;
                others += (listed++ ? ", " : "") + other->description();
            }
            NSLogMessage("Unable to simultaneously satisfy constraints; breaking " + c.description() +
                         " (met at priority 999)" + (others.empty() ? "" : "; it conflicts with some of: " + others));
        }
        record.handle = _solver.add(expr.terms, expr.count, expr.constant, relation, weightFor(999));
        _demoted = true;
        return true;
    }


    UIView& _root;
    bool _measuring;   // the root's size is what is sought
    bool _built = false;
    bool _broken = false;   // an edit failed: the tableau is not to be trusted
    bool _demoted = false;  // a required constraint is met at 999: any change is for a new system
    int _implied = 0;       // required constraints implied by others (see removesImplied)
    Solver _solver;
    NodeArena _arena;                                               // before what it holds
    std::pmr::unordered_map<const NSObject*, Vars> _vars{&_arena};  // elements stay put: include() hands out pointers
    std::pmr::vector<UIView*> _order{&_arena};                      // placed views, parents first
    std::pmr::vector<UILayoutGuide*> _guides{&_arena};
    const std::vector<std::shared_ptr<NSLayoutConstraint>>* _constraints = nullptr;  // while addConstraints runs
    std::function<void()> _deferred;
    std::pmr::vector<bool> _fixed{std::pmr::polymorphic_allocator<bool>(&_arena)};  // by variable
    std::pmr::vector<Vars*> _items{&_arena};  // every item, parents first
    std::pmr::vector<std::pair<UIView*, Vars*>> _natural{&_arena};
    std::pmr::unordered_map<const NSLayoutConstraint*, Record> _records{&_arena};
    Expr _expr;  // update()'s and addConstraint()'s, reused
    std::map<const UIView*, CGFloat> _widths;
    std::optional<Solver::Variable> _frameWidth, _frameHeight;  // a root whose constraints size its content
    bool _contentWidthSet = false, _contentHeightSet = false;
};

void NSLayoutEngine::setGuideFrame(UILayoutGuide& guide, CGRect frame) { guide._frame = frame; }

bool NSLayoutEngine::firstConflictOf(NSLayoutConstraint& constraint) {
    if (constraint._reportedConflict) return false;
    constraint._reportedConflict = true;
    return true;
}

bool NSLayoutEngine::isRoot(const UIView& view) {
    return view.translatesAutoresizingMaskIntoConstraints() || view._superview.expired();
}

UIView* NSLayoutEngine::rootOf(UIView* view) {
    while (view && !isRoot(*view)) view = view->superviewIfAlive();
    return view;
}

std::shared_ptr<UIView> NSLayoutEngine::rootFor(const std::shared_ptr<UIView>& view) {
    UIView* current = rootOf(view.get());
    if (current == view.get()) return view;
    return current ? current->self<UIView>() : nullptr;
}

std::shared_ptr<UIView> NSLayoutEngine::viewOfItem(const std::shared_ptr<NSObject>& item) {
    if (asView(item.get())) return std::static_pointer_cast<UIView>(item);
    if (auto* guide = asGuide(item.get())) return guide->owningView();
    return nullptr;
}

UIView* NSLayoutEngine::viewOfItem(const NSObject* item) {
    if (auto* view = asView(item)) [[likely]]
        return const_cast<UIView*>(view);
    // Guides are few: their owner's lookup stays out of line, so the view's answer inlines in callers.
    return [](const NSObject* item) [[gnu::noinline]] -> UIView* {
        if (auto* guide = asGuide(item)) return guide->owningView().get();  // a live owner is held by others
        return nullptr;
    }(item);
}

UIView* NSLayoutEngine::commonAncestor(UIView* a, UIView* b) {
    if (!a) return b;
    if (!b) return a;
    auto holds = [](const UIView* view, const UIView* ancestor) {
        for (; view; view = view->superviewIfAlive())
            if (view == ancestor) return true;
        return false;
    };
    for (UIView* v = a; v; v = v->superviewIfAlive())
        if (holds(b, v)) return v;
    return nullptr;
}

std::shared_ptr<UIView> NSLayoutEngine::commonAncestor(const std::shared_ptr<UIView>& a,
                                                       const std::shared_ptr<UIView>& b) {
    UIView* common = commonAncestor(a.get(), b.get());
    if (!common) return nullptr;
    if (common == a.get()) return a;
    if (common == b.get()) return b;
    return common->self<UIView>();
}

namespace {
size_t builtSystems = 0;
}

size_t NSLayoutEngine::systemsBuilt() { return builtSystems; }

NSLayoutEngine::NSLayoutEngine() = default;
NSLayoutEngine::~NSLayoutEngine() = default;

void NSLayoutEngine::layoutSubtree(UIView& root) {
    updateConstraintsInTree(root);
    // Most views place their subviews by frames: no system to build then.
    if (!mayHaveConstraints(root)) {
        root._layoutEngine.reset();
        return;
    }
    if (!root._layoutEngine) root._layoutEngine = std::make_shared<NSLayoutEngine>();
    auto engine = root._layoutEngine;  // held through the pass, whatever the pass does to the root
    // A pass inside this root's own pass (from a frame it sets) solves a system of its own, as every
    // pass did before systems were kept.
    std::unique_ptr<System> fresh;
    if (!engine->_system || engine->_inPass) fresh = std::make_unique<System>(root, false);
    bool nested = engine->_inPass;
    std::vector<std::shared_ptr<NSLayoutConstraint>> found;
    found.reserve(16);  // a small system's, not grown from one
    System::collect(root, found);
    (fresh ? *fresh : *engine->_system).collectAbove(found);
    if (found.empty()) {
        if (!nested) engine->_system.reset();
        return;
    }
    if (nested) {
        for (int round = 0; round < 3; ++round) {
            System system(root, false);
            system.setConstraints(found);
            system.addConstraints();
            system.apply();
            if (!system.intrinsicSizesChanged()) return;
        }
        return;
    }
    engine->_inPass = true;
    struct EndOfPass {
        NSLayoutEngine& engine;
        ~EndOfPass() { engine._inPass = false; }
    } endOfPass{*engine};
    // A second round when natural sizes followed the new frames; a third settles what the second moved.
    for (int round = 0; round < 3; ++round) {
        bool changed = true;
        if (fresh || !engine->_system->update(found, changed)) {
            if (!fresh) fresh = std::make_unique<System>(root, false);
            fresh->setConstraints(found);
            fresh->addConstraints();
            ++builtSystems;
            engine->_system = std::move(fresh);
            changed = true;
        }
        // Nothing new: the frames are the solution already.
        if (!changed) return;
        System& system = *engine->_system;
        system.apply();
        system.keepStays(changed);
        if (!system.intrinsicSizesChanged()) return;
    }
}

CGSize NSLayoutEngine::fittingSize(const UIView& view, CGSize target, UILayoutPriority horizontal,
                                   UILayoutPriority vertical) {
    auto& root = const_cast<UIView&>(view);
    updateConstraintsInTree(root);
    std::vector<std::shared_ptr<NSLayoutConstraint>> found;
    System::collect(root, found);
    // Wrapping text: again with the natural sizes for the widths found, until they hold.
    auto system = std::make_unique<System>(root, true, target, horizontal, vertical);
    system->setConstraints(found);
    system->addConstraints();
    for (int round = 0; round < 2 && system->widthsChangedSizes(); ++round) {
        auto next = std::make_unique<System>(root, true, target, horizontal, vertical);
        next->useWidthsOf(*system);
        next->setConstraints(found);
        next->addConstraints();
        system = std::move(next);
    }
    CGSize size = system->rootSize();
    CGFloat scale = UIScreen::mainScreen()->scale();
    return {std::ceil(size.width * scale - 1e-6) / scale, std::ceil(size.height * scale - 1e-6) / scale};
}

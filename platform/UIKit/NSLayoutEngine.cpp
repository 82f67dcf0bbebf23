#include "UIKit/NSLayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Foundation/NSLog.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/NSLayoutSolver.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"

namespace {
using Solver = NSLayoutSolver;

// Priorities become weights far enough apart that a higher priority outweighs many lower ones.
double weightFor(UILayoutPriority priority) {
    return std::pow(10.0, std::clamp<double>(priority, 1, 999) / 100.0);
}
// Keeps an ambiguous layout where it was, below every priority.
constexpr double kStayWeight = 1e-3;

struct Vars {
    Solver::Variable left, top, width, height;
    CGPoint currentOrigin;  // in the root's coordinates, before solving
    bool sizeKept = false;  // its size's stays went in with its natural size
};

struct Expr {
    std::vector<Solver::Term> terms;
    double constant = 0;
    void add(Solver::Variable v, double c) { terms.push_back({v, c}); }
};

class System {
public:
    // fitting: the root's size is free, drawn to target at the given priorities.
    System(UIView& root, bool fitting, CGSize target = {}, UILayoutPriority hp = 0, UILayoutPriority vp = 0)
        : _root(root), _measuring(fitting) {
        Vars v = newVars({0, 0});
        auto fix = [&](Solver::Variable var, double value, double weight) {
            _solver.add({{var, 1}}, -value, Solver::Relation::Equal, weight);
        };
        fix(v.left, 0, Solver::Required);
        fix(v.top, 0, Solver::Required);
        CGSize size = root.bounds().size;
        if (fitting) {
            _solver.add({{v.width, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            _solver.add({{v.height, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            // Optional ones go after the required ones (see addConstraints).
            _deferred = [this, v, target, hp, vp] {
                auto weight = [](UILayoutPriority p) { return p >= UILayoutPriorityRequired ? Solver::Required : weightFor(p); };
                equalConstant(v.width, target.width, weight(hp));
                equalConstant(v.height, target.height, weight(vp));
                addIntrinsic(_root, v);
            };
        } else if (root.constraintsSizeContent()) {
            // The root's edges are its content's, as long as the constraints make it; its width and
            // height attributes stay its own.
            _frameWidth = _solver.newVariable();
            _frameHeight = _solver.newVariable();
            fix(*_frameWidth, size.width, Solver::Required);
            fix(*_frameHeight, size.height, Solver::Required);
            _solver.add({{v.width, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            _solver.add({{v.height, 1}}, 0, Solver::Relation::GreaterOrEqual, Solver::Required);
            _deferred = [this, v] {
                equalConstant(v.width, 0, kStayWeight);
                equalConstant(v.height, 0, kStayWeight);
            };
        } else {
            fix(v.width, size.width, Solver::Required);
            fix(v.height, size.height, Solver::Required);
        }
        _vars.emplace(&root, v);
    }

    // The constraints installed in the root's subtree, down to the next roots, and those above it that
    // tie a view it places to others.
    void collect(UIView& view) {
        for (auto& c : view.constraints()) _constraints.push_back(c);
        for (auto& sub : view.subviews())
            if (!NSLayoutEngine::isRoot(*sub)) collect(*sub);
    }
    void collectAbove() {
        for (auto view = _root.superview(); view; view = view->superview())
            for (auto& c : view->constraints())
                if (placesItem(c->firstItem().get()) || placesItem(c->secondItem().get())) _constraints.push_back(c);
    }
    bool empty() const { return _constraints.empty(); }

    // Natural sizes go in as their views are met (include); then the required constraints: while their
    // variables are still free each one is solved for a variable at once, with no search; then the
    // optional ones and the stays.
    void addConstraints() {
        for (auto& c : _constraints)
            if (c->priority() >= UILayoutPriorityRequired) addConstraint(*c);
        // What the required constraints fix needs no stay (fewer rows to optimize).
        for (auto& [item, v] : _vars)
            for (Solver::Variable var : {v.left, v.top, v.width, v.height})
                if (_solver.isFixed(var)) fixVariable(var);
        if (_deferred) _deferred();
        for (auto& c : _constraints)
            if (c->priority() < UILayoutPriorityRequired) addConstraint(*c);
        for (UIView* view : _order) stay(_vars.at(view), view->frame().size);
        for (UILayoutGuide* guide : _guides) stay(_vars.at(guide), guide->layoutFrame().size);
    }

    // Whether a natural size depends on the frames just set (a wrapping label's height on its width).
    bool intrinsicSizesChanged() const {
        for (auto& [view, size] : _intrinsicUsed)
            if (!(view->intrinsicContentSize() == size)) return true;
        return false;
    }

    // Measuring: natural sizes for the widths of a previous round.
    void useWidthsOf(const System& previous) {
        for (UIView* view : previous._order) _widths[view] = previous._solver.value(previous._vars.at(view).width);
        _widths[&_root] = previous.rootSize().width;
    }
    bool widthsChangedSizes() const {
        for (auto& [view, size] : _intrinsicUsed)
            if (!(view->intrinsicContentSizeForWidth(_solver.value(_vars.at(view).width)) == size)) return true;
        return false;
    }

    CGSize rootSize() const {
        const Vars& v = _vars.at(&_root);
        return {_solver.value(v.width), _solver.value(v.height)};
    }

    void apply() {
        CGFloat scale = UIScreen::mainScreen()->scale();
        auto snap = [scale](double value) { return std::round(value * scale) / scale; };
        std::map<const UIView*, CGRect> rounded;
        rounded[&_root] = CGRectZero;
        for (UIView* view : _order) {
            const Vars& v = _vars.at(view);
            double l = _solver.value(v.left), t = _solver.value(v.top);
            double r = l + _solver.value(v.width), b = t + _solver.value(v.height);
            CGRect rect{snap(l), snap(t), std::max(0.0, snap(r) - snap(l)), std::max(0.0, snap(b) - snap(t))};
            rounded[view] = rect;
            CGRect parent = rounded[view->superview().get()];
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
    bool isFixedVariable(Solver::Variable var) const { return var < _fixed.size() && _fixed[var]; }

    Vars newVars(CGPoint origin) {
        return {_solver.newVariable(), _solver.newVariable(), _solver.newVariable(), _solver.newVariable(), origin};
    }

    void equal(Solver::Variable a, Solver::Variable b, double offset, double weight) {
        // a = b + offset
        _solver.add({{a, 1}, {b, -1}}, -offset, Solver::Relation::Equal, weight);
    }
    void equalConstant(Solver::Variable a, double value, double weight) {
        _solver.add({{a, 1}}, -value, Solver::Relation::Equal, weight);
    }

    // Whether the view has a natural length.
    bool addIntrinsic(UIView& view, const Vars& v) {
        auto width = _widths.find(&view);
        CGSize size = width == _widths.end() ? view.intrinsicContentSize() : view.intrinsicContentSizeForWidth(width->second);
        _intrinsicUsed.emplace_back(&view, size);
        const Solver::Variable lengths[2] = {v.width, v.height};
        const CGFloat intrinsic[2] = {size.width, size.height};
        for (int axis = 0; axis < 2; ++axis) {
            if (intrinsic[axis] < 0) continue;
            auto priority = [](UILayoutPriority p) { return p >= UILayoutPriorityRequired ? Solver::Required : weightFor(p); };
            _solver.add({{lengths[axis], 1}}, -intrinsic[axis], Solver::Relation::LessOrEqual, priority(view.contentHuggingPriorityForAxis(UILayoutConstraintAxis(axis))));
            _solver.add({{lengths[axis], 1}}, -intrinsic[axis], Solver::Relation::GreaterOrEqual,
                        priority(view.contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis(axis))));
        }
        return size.width >= 0 || size.height >= 0;
    }

    void keep(Solver::Variable var, double value) {
        if (!isFixedVariable(var)) equalConstant(var, value, kStayWeight);
    }
    void keepSize(Vars& v, CGSize size) {
        keep(v.width, size.width);
        keep(v.height, size.height);
        v.sizeKept = true;
    }
    void stay(const Vars& v, CGSize size) {
        keep(v.left, v.currentOrigin.x);
        keep(v.top, v.currentOrigin.y);
        if (v.sizeKept) return;
        keep(v.width, size.width);
        keep(v.height, size.height);
    }

    // Whether the root places the view: the view is under the root with only constraint-placed views
    // between (views of other roots, and the roots themselves, stand where they are).
    bool places(const UIView* view) const {
        if (!view || view == &_root || NSLayoutEngine::isRoot(*view)) return false;
        auto parent = view->superview();
        while (parent && parent.get() != &_root && !NSLayoutEngine::isRoot(*parent)) parent = parent->superview();
        return parent.get() == &_root;
    }
    bool placesItem(const NSObject* item) const {
        if (auto* view = dynamic_cast<const UIView*>(item)) return places(view) || (_measuring && view == &_root);
        if (auto* guide = dynamic_cast<const UILayoutGuide*>(item)) {
            auto owner = guide->owningView();
            return !guide->isSafeAreaGuide() && owner && (owner.get() == &_root || places(owner.get()));
        }
        return false;
    }

    // An item the root does not place: where it is now, in the root's coordinates.
    const Vars* includeFixed(NSObject* item, CGRect rect) {
        Vars v = newVars(rect.origin);
        equalConstant(v.left, rect.origin.x, Solver::Required);
        equalConstant(v.top, rect.origin.y, Solver::Required);
        equalConstant(v.width, rect.size.width, Solver::Required);
        equalConstant(v.height, rect.size.height, Solver::Required);
        return &_vars.emplace(item, v).first->second;
    }

    const Vars* include(NSObject* item) {
        if (!item) return nullptr;
        if (auto it = _vars.find(item); it != _vars.end()) return &it->second;
        if (auto* view = dynamic_cast<UIView*>(item); view && !places(view)) {
            auto shared = view->self<UIView>();
            if (!NSLayoutEngine::commonAncestor(shared, _root.self<UIView>())) return nullptr;
            return includeFixed(item, _root.convertRectFromView(view->bounds(), shared));
        }
        if (auto* guide = dynamic_cast<UILayoutGuide*>(item); guide && !placesItem(guide) && !guide->isSafeAreaGuide()) {
            auto owner = guide->owningView();
            if (!owner || !NSLayoutEngine::commonAncestor(owner, _root.self<UIView>())) return nullptr;
            return includeFixed(item, _root.convertRectFromView(guide->layoutFrame(), owner));
        }
        if (auto* view = dynamic_cast<UIView*>(item)) {
            auto parent = view->superview();
            const Vars* p = include(parent.get());
            if (!p) return nullptr;
            CGRect frame = view->frame();
            Vars v = newVars({p->currentOrigin.x + frame.origin.x, p->currentOrigin.y + frame.origin.y});
            _order.push_back(view);
            // The natural size goes in while its lengths are in no other row: they become basic at once,
            // and the rows of the constraints that follow read them in a few cells.
            if (addIntrinsic(*view, v)) {
                // Its stays too, and the optimum now: while the slacks of the natural size are in
                // those rows alone, putting them in the basis costs nothing.
                keepSize(v, frame.size);
                _solver.value(v.width);
            }
            return &_vars.emplace(item, v).first->second;
        }
        if (auto* guide = dynamic_cast<UILayoutGuide*>(item)) {
            auto owner = guide->owningView();
            const Vars* o = include(owner.get());
            if (!o) return nullptr;
            Solver::Variable ol = o->left, ot = o->top, ow = o->width, oh = o->height;
            Vars v = newVars({o->currentOrigin.x + guide->layoutFrame().origin.x, o->currentOrigin.y + guide->layoutFrame().origin.y});
            if (guide->isSafeAreaGuide()) {
                UIEdgeInsets insets = owner->safeAreaInsets();
                equal(v.left, ol, insets.left, Solver::Required);
                equal(v.top, ot, insets.top, Solver::Required);
                // width = owner width - left - right
                _solver.add({{v.width, 1}, {ow, -1}}, insets.left + insets.right, Solver::Relation::Equal, Solver::Required);
                _solver.add({{v.height, 1}, {oh, -1}}, insets.top + insets.bottom, Solver::Relation::Equal, Solver::Required);
            } else {
                _guides.push_back(guide);
            }
            return &_vars.emplace(item, v).first->second;
        }
        return nullptr;
    }

    // Adds item.attribute × scale to expr; false for an attribute it cannot stand for.
    bool addAttribute(Expr& expr, NSObject* item, const Vars& v, NSLayoutAttribute attribute, double scale) {
        auto* view = dynamic_cast<UIView*>(item);
        UIEdgeInsets margins = view ? view->layoutMargins() : UIEdgeInsetsZero;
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

    void addConstraint(NSLayoutConstraint& c) {
        auto first = c.firstItem();
        // Between items placed elsewhere (or fixed): for another root's system.
        if (!placesItem(first.get()) && !placesItem(c.secondItem().get())) return;
        const Vars* v1 = include(first.get());
        if (!v1) return;
        Vars firstVars = *v1;
        Expr expr;
        if (!addAttribute(expr, first.get(), firstVars, c.firstAttribute(), 1)) return;
        if (c.secondAttribute() != NSLayoutAttributeNotAnAttribute) {
            auto second = c.secondItem();
            const Vars* v2 = include(second.get());
            if (!v2) return;
            Vars secondVars = *v2;
            if (!addAttribute(expr, second.get(), secondVars, c.secondAttribute(), -c.multiplier())) return;
        }
        expr.constant -= c.constant();
        auto relation = c.relation() == NSLayoutRelationEqual           ? Solver::Relation::Equal
                        : c.relation() == NSLayoutRelationLessThanOrEqual ? Solver::Relation::LessOrEqual
                                                                          : Solver::Relation::GreaterOrEqual;
        bool required = c.priority() >= UILayoutPriorityRequired;
        if (_solver.add(expr.terms, expr.constant, relation, required ? Solver::Required : weightFor(c.priority())))
            return;
        if (NSLayoutEngine::firstConflictOf(c)) {
            // The required ones before it on the same items, as the likely other side.
            std::string others;
            int listed = 0;
            for (auto& other : _constraints) {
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
        _solver.add(expr.terms, expr.constant, relation, weightFor(999));
    }

    UIView& _root;
    bool _measuring;  // the root's size is what is sought
    Solver _solver;
    std::unordered_map<const NSObject*, Vars> _vars;  // elements stay put: include() hands out pointers
    std::vector<UIView*> _order;  // placed views, parents first
    std::vector<UILayoutGuide*> _guides;
    std::vector<std::shared_ptr<NSLayoutConstraint>> _constraints;
    std::function<void()> _deferred;
    std::vector<bool> _fixed;  // by variable
    std::vector<std::pair<UIView*, CGSize>> _intrinsicUsed;
    std::map<const UIView*, CGFloat> _widths;
    std::optional<Solver::Variable> _frameWidth, _frameHeight;  // a root whose constraints size its content
    bool _contentWidthSet = false, _contentHeightSet = false;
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
    for (auto& sub : std::vector<std::shared_ptr<UIView>>(view.subviews()))
        if (!NSLayoutEngine::isRoot(*sub)) updateConstraintsInTree(*sub);
    view.updateConstraintsIfNeeded();
}
}  // namespace

void NSLayoutEngine::setGuideFrame(UILayoutGuide& guide, CGRect frame) { guide._frame = frame; }

bool NSLayoutEngine::firstConflictOf(NSLayoutConstraint& constraint) {
    if (constraint._reportedConflict) return false;
    constraint._reportedConflict = true;
    return true;
}

bool NSLayoutEngine::isRoot(const UIView& view) {
    return view.translatesAutoresizingMaskIntoConstraints() || !view.superview();
}

std::shared_ptr<UIView> NSLayoutEngine::rootFor(const std::shared_ptr<UIView>& view) {
    auto current = view;
    while (current && !isRoot(*current)) current = current->superview();
    return current;
}

std::shared_ptr<UIView> NSLayoutEngine::viewOfItem(const std::shared_ptr<NSObject>& item) {
    if (auto view = std::dynamic_pointer_cast<UIView>(item)) return view;
    if (auto guide = std::dynamic_pointer_cast<UILayoutGuide>(item)) return guide->owningView();
    return nullptr;
}

std::shared_ptr<UIView> NSLayoutEngine::commonAncestor(const std::shared_ptr<UIView>& a,
                                                       const std::shared_ptr<UIView>& b) {
    if (!a) return b;
    if (!b) return a;
    for (auto v = a; v; v = v->superview())
        if (b->isDescendantOfView(v)) return v;
    return nullptr;
}

void NSLayoutEngine::layoutSubtree(UIView& root) {
    updateConstraintsInTree(root);
    // Most views place their subviews by frames: no system to build then.
    if (!mayHaveConstraints(root)) return;
    // A second round when natural sizes followed the new frames; a third settles what the second moved.
    for (int round = 0; round < 3; ++round) {
        System system(root, false);
        system.collect(root);
        system.collectAbove();
        if (system.empty()) return;
        system.addConstraints();
        system.apply();
        if (!system.intrinsicSizesChanged()) return;
    }
}

CGSize NSLayoutEngine::fittingSize(const UIView& view, CGSize target, UILayoutPriority horizontal,
                                   UILayoutPriority vertical) {
    auto& root = const_cast<UIView&>(view);
    updateConstraintsInTree(root);
    // Wrapping text: again with the natural sizes for the widths found, until they hold.
    auto system = std::make_unique<System>(root, true, target, horizontal, vertical);
    system->collect(root);
    system->addConstraints();
    for (int round = 0; round < 2 && system->widthsChangedSizes(); ++round) {
        auto next = std::make_unique<System>(root, true, target, horizontal, vertical);
        next->useWidthsOf(*system);
        next->collect(root);
        next->addConstraints();
        system = std::move(next);
    }
    CGSize size = system->rootSize();
    CGFloat scale = UIScreen::mainScreen()->scale();
    return {std::ceil(size.width * scale - 1e-6) / scale, std::ceil(size.height * scale - 1e-6) / scale};
}

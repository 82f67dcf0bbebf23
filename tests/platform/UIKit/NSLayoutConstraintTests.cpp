/*
 * Exercises the constraint solver through the public view interface: solving frames, updating a
 * solved system after changes, reporting conflicts, fitting sizes and sizing scrolled content. The
 * usual path is to build a tree, activate constraints, call layoutIfNeeded on the root, and
 * compare exact frames. Two tests are driven by tables whose entries hold functions that build the
 * tree and, in one of them, functions that change it afterwards. Constraints that must be found
 * again carry an identifier, which is looked up by walking the tree. The engine's count of systems
 * built is shared by all trees, so tests compare it before and after a stretch of work and never
 * as an absolute number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/NSLayoutEngine.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/LogCapture.h"

namespace {

// A view with a natural size, as labels and buttons have.
class SizedView : public UIView {
public:
    // Both axes start without a natural length, so a view made without a size asks for nothing. It
    // is a plain field: changing it after a layout must be followed by
    // invalidateIntrinsicContentSize.
    CGSize size{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    CGSize intrinsicContentSize() const override { return size; }
};

// The view is returned without a superview. The caller must add it to the tree before activating
// constraints that tie it to other views.
std::shared_ptr<SizedView> sized(CGFloat width, CGFloat height) {
    auto view = NSNew<SizedView>();
    view->size = {width, height};
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Adding the view to its parent straight away lets the caller activate constraints at once, as
// these need a common ancestor. The zero frame carries no meaning, because the autoresizing
// translation is off and the constraints supply position and size.
UIView::Ptr placed(const UIView::Ptr& parent) {
    auto view = UIView::viewWithFrame(CGRectZero);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(view);
    return view;
}

using C = NSLayoutConstraint;

// The views returned by build and the rectangles in expected are matched by index, so their order
// and number must agree.
struct LayoutCase {
    const char* name;
    // Builds subviews of a 300 × 200 root; answers the views whose frames are checked.
    std::function<std::vector<UIView::Ptr>(const UIView::Ptr& root)> build;
    std::vector<CGRect> expected;
};

// Every entry gets a fresh root and a single layout pass, and must lay out without a word in the
// log. Entries with competing constraints therefore have to resolve them by priority, not by
// breaking a required one.
TEST(NSLayoutConstraint, LaysOutTheCases) {
    const LayoutCase cases[] = {
        {"edges of the superview with insets",
         [](const UIView::Ptr& root) {
             // Negative constants pull the far edges inwards. The width is 300 - 10 - 20 = 270 and
             // the height 200 - 5 - 15 = 180.
             auto v = placed(root);
             C::activateConstraints({v->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10),
                                     v->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -20),
                                     v->topAnchor().constraintEqualToAnchor(root->topAnchor(), 5),
                                     v->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor(), -15)});
             return std::vector<UIView::Ptr>{v};
         },
         {CGRectMake(10, 5, 270, 180)}},
        {"centred with its intrinsic size",
         [](const UIView::Ptr& root) {
             // Only the centre is constrained; the size comes from the view. The left edge is (300
             // - 50) / 2 = 125 and the top (200 - 21) / 2 = 89.5, a half point that survives on a
             // 2× screen.
             UIView::Ptr v = sized(50, 21);
             root->addSubview(v);
             C::activateConstraints({v->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
                                     v->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor())});
             return std::vector<UIView::Ptr>{v};
         },
         {CGRectMake(125, 89.5, 50, 21)}},
        {"aspect ratio by multiplier, sibling offsets",
         [](const UIView::Ptr& root) {
             // The sizes chain through multipliers: a is 120 wide and half as high, 60; b is a
             // quarter of a's width, 30, and square. Its origin is 120 + 8 = 128 across and 60 + 4
             // = 64 down.
             auto a = placed(root), b = placed(root);
             C::activateConstraints({a->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
                                     a->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                                     a->widthAnchor().constraintEqualToConstant(120),
                                     a->heightAnchor().constraintEqualToAnchor(a->widthAnchor(), 0.5, 0),
                                     b->leftAnchor().constraintEqualToAnchor(a->rightAnchor(), 8),
                                     b->topAnchor().constraintEqualToAnchor(a->bottomAnchor(), 4),
                                     b->widthAnchor().constraintEqualToAnchor(a->widthAnchor(), 0.25, 0),
                                     b->heightAnchor().constraintEqualToAnchor(b->widthAnchor())});
             return std::vector<UIView::Ptr>{a, b};
         },
         {CGRectMake(0, 0, 120, 60), CGRectMake(128, 64, 30, 30)}},
        {"a priority 900 constraint yields to a required one",
         [](const UIView::Ptr& root) {
             auto v = placed(root);
             // Reaching this edge at 290 would need a width of 280, but left 10 and width 100 are
             // both required and put the right edge at 110. The optional constraint is left
             // unsatisfied, which is not a conflict and must not be logged.
             auto right = v->rightAnchor().constraintEqualToAnchor(root->rightAnchor(), -10);
             right->setPriority(900);
             C::activateConstraints({v->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 10), right,
                                     v->widthAnchor().constraintEqualToConstant(100),
                                     v->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                                     v->heightAnchor().constraintEqualToConstant(10)});
             return std::vector<UIView::Ptr>{v};
         },
         {CGRectMake(10, 0, 100, 10)}},
        {"bounds: at least and at most",
         [](const UIView::Ptr& root) {
             // Required inequalities overrule natural sizes. The small view would be 20 wide but
             // is raised to 60. The big one would be 400 but has to fit between 60 + 10 = 70 and
             // the root's edge at 300, which leaves 230.
             UIView::Ptr small = sized(20, 10), big = sized(400, 10);
             root->addSubview(small);
             root->addSubview(big);
             C::activateConstraints({small->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
                                     small->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                                     small->widthAnchor().constraintGreaterThanOrEqualToConstant(60),
                                     big->leftAnchor().constraintGreaterThanOrEqualToAnchor(small->rightAnchor(), 10),
                                     big->topAnchor().constraintEqualToAnchor(root->topAnchor(), 20),
                                     big->rightAnchor().constraintLessThanOrEqualToAnchor(root->rightAnchor())});
             return std::vector<UIView::Ptr>{small, big};
         },
         {CGRectMake(0, 0, 60, 10), CGRectMake(70, 20, 230, 10)}},
        {"hugging against compression in a row",
         [](const UIView::Ptr& root) {
             // The fixed gaps take 15 + 10 + 15 = 40 of the 300, leaving 260 for two views that
             // want 160 together. The value hugs at 251 against the default 250 and stays at 60,
             // so the title stretches to 200.
             auto title = sized(100, 20), value = sized(60, 20);
             // The value keeps its size; the title hugs less, so it takes the slack.
             value->setContentHuggingPriority(251, UILayoutConstraintAxisHorizontal);
             root->addSubview(title);
             root->addSubview(value);
             C::activateConstraints({title->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 15),
                                     value->leadingAnchor().constraintEqualToAnchor(title->trailingAnchor(), 10),
                                     value->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -15),
                                     title->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                                     value->centerYAnchor().constraintEqualToAnchor(title->centerYAnchor())});
             return std::vector<UIView::Ptr>{title, value};
         },
         {CGRectMake(15, 0, 200, 20), CGRectMake(225, 0, 60, 20)}},
        {"compression resistance decides who shrinks",
         [](const UIView::Ptr& root) {
             // Together the views want 350 of the 300 available. The title resists at 749 against
             // the default 750, so it gives up all of the missing 50 and the value gives up
             // nothing.
             auto title = sized(200, 20), value = sized(150, 20);
             title->setContentCompressionResistancePriority(749, UILayoutConstraintAxisHorizontal);
             root->addSubview(title);
             root->addSubview(value);
             C::activateConstraints({title->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
                                     value->leadingAnchor().constraintEqualToAnchor(title->trailingAnchor()),
                                     value->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
                                     title->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                                     value->topAnchor().constraintEqualToAnchor(root->topAnchor())});
             return std::vector<UIView::Ptr>{title, value};
         },
         {CGRectMake(0, 0, 150, 20), CGRectMake(150, 0, 150, 20)}},
        {"a frame-placed sibling is an anchor; nested placed views are in their parent's coordinates",
         [](const UIView::Ptr& root) {
             auto header = UIView::viewWithFrame(CGRectMake(0, 0, 300, 44));  // translates its frame
             root->addSubview(header);
             auto box = placed(root);
             auto inner = placed(box);
             // The inner view's edges are rounded, not its length. Centred in 100 with a width of
             // 33.3, it runs from 33.35 to 66.65; on the half-point grid these become 33.5 and
             // 66.5, so the width comes out as 33.
             C::activateConstraints({box->topAnchor().constraintEqualToAnchor(header->bottomAnchor(), 6),
                                     box->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 20),
                                     box->widthAnchor().constraintEqualToConstant(100),
                                     box->heightAnchor().constraintEqualToConstant(100),
                                     inner->centerXAnchor().constraintEqualToAnchor(box->centerXAnchor()),
                                     inner->centerYAnchor().constraintEqualToAnchor(box->centerYAnchor()),
                                     inner->widthAnchor().constraintEqualToConstant(33.3),
                                     inner->heightAnchor().constraintEqualToAnchor(inner->widthAnchor())});
             return std::vector<UIView::Ptr>{header, box, inner};
         },
         // Edges on the pixel grid of the 2× screen.
         {CGRectMake(0, 0, 300, 44), CGRectMake(20, 50, 100, 100), CGRectMake(33.5, 33.5, 33, 33)}},
        {"a view inside a frame-placed container, tied to a view outside it",
         [](const UIView::Ptr& root) {
             // The top is constrained in the root's terms, the frame is read in the container's:
             // 60 from the root less the container's own 50 gives 10. The left edge is already
             // relative to the container and stays 5.
             auto container = UIView::viewWithFrame(CGRectMake(10, 50, 200, 100));
             root->addSubview(container);
             auto inner = placed(container);
             C::activateConstraints({inner->topAnchor().constraintEqualToAnchor(root->topAnchor(), 60),
                                     inner->leftAnchor().constraintEqualToAnchor(container->leftAnchor(), 5),
                                     inner->widthAnchor().constraintEqualToConstant(40),
                                     inner->heightAnchor().constraintEqualToConstant(10)});
             return std::vector<UIView::Ptr>{container, inner};
         },
         {CGRectMake(10, 50, 200, 100), CGRectMake(5, 10, 40, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps one case's log lines from counting against the next.
        NimbravaTest::ScopedLogCapture log;
        auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
        auto views = c.build(root);
        root->layoutIfNeeded();
        EXPECT_TRUE(log.lines().empty()) << (log.lines().empty() ? "" : log.lines()[0]);
        // Stops the test on a mismatch, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(views.size(), c.expected.size());
        for (size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i]->frame(), c.expected[i]) << "view " << i;
    }
}

// The constraint of that identifier installed under root.
std::shared_ptr<NSLayoutConstraint> named(const UIView::Ptr& root, const std::string& identifier) {
    // The view's own constraints are searched before its subviews, depth first, and the first
    // match wins, so an identifier should be used once per tree. Only installed constraints are
    // found; a deactivated one yields null, and the callers here use the result without checking
    // it.
    for (auto& c : root->constraints())
        if (c->identifier() == identifier) return c;
    for (auto& sub : root->subviews())
        if (auto c = named(sub, identifier)) return c;
    return nullptr;
}

// Returns the same constraint so that it can be named in the middle of a list passed to
// activateConstraints.
std::shared_ptr<NSLayoutConstraint> identified(std::shared_ptr<NSLayoutConstraint> c, const char* identifier) {
    c->setIdentifier(identifier);
    return c;
}

// The same build and steps are run on two roots: one laid out after every step, one laid out only
// at the end. The steps must therefore reach their objects through the root and views they are
// given, not through captured ones.
struct IncrementalCase {
    const char* name;
    // Builds subviews of a 300 × 200 root; answers the views whose frames are compared.
    std::function<std::vector<UIView::Ptr>(const UIView::Ptr& root)> build;
    // Changes, each followed by a layout pass on the kept root.
    std::vector<std::function<void(const UIView::Ptr& root, const std::vector<UIView::Ptr>& views)>> steps;
    size_t builds;  // systems the kept root builds again on the way (shape changes, conflicts)
};

// A root laid out after each change gives the frames a root laid out once, with the final constraints,
// gives (its system built from nothing).
TEST(NSLayoutConstraint, LaidOutAfterChangesItEqualsALayoutFromScratch) {
    using Views = std::vector<UIView::Ptr>;
    // Fixes one view completely with four required constraints, each with an identifier so that a
    // step can change or remove it on its own. The starting frame is 10, 5, 100, 50.
    auto box = [](const UIView::Ptr& root) {
        auto v = placed(root);
        C::activateConstraints({identified(v->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 10), "left"),
                                identified(v->topAnchor().constraintEqualToAnchor(root->topAnchor(), 5), "top"),
                                identified(v->widthAnchor().constraintEqualToConstant(100), "width"),
                                identified(v->heightAnchor().constraintEqualToConstant(50), "height")});
        return Views{v};
    };
    // Two views of natural size between fixed edges. The title begins 200 wide because the value
    // hugs more strongly, as in the hugging case of the table above. Only the trailing constraint
    // has a name, since it is the only one the steps look up.
    auto row = [](const UIView::Ptr& root) {
        auto title = sized(100, 20), value = sized(60, 20);
        root->addSubview(title);
        root->addSubview(value);
        C::activateConstraints({title->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 15),
                                value->leadingAnchor().constraintEqualToAnchor(title->trailingAnchor(), 10),
                                identified(value->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -15),
                                           "trailing"),
                                title->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                                value->centerYAnchor().constraintEqualToAnchor(title->centerYAnchor())});
        value->setContentHuggingPriority(251, UILayoutConstraintAxisHorizontal);
        return Views{title, value};
    };
    // Makes a step that looks its constraint up when it runs. This is what lets one step serve
    // both the kept and the fresh root.
    auto set = [](const char* identifier, CGFloat constant) {
        return [=](const UIView::Ptr& root, const Views&) { named(root, identifier)->setConstant(constant); };
    };
    // Makes a step that switches a constraint off or on. Switching on relies on an earlier step of
    // the same case having switched it off.
    auto activate = [](const char* identifier, bool active) {
        return [=](const UIView::Ptr& root, const Views&) {
            // A constraint that is not installed cannot be found by its identifier, so it is kept
            // here while it is off. The map is shared by all steps made by this function and keyed
            // by root, which keeps the kept and fresh trees apart; each root has one slot, so only
            // the constraint parked last can be restored.
            static std::map<const UIView*, std::shared_ptr<NSLayoutConstraint>> parked;
            if (!active) {
                parked[root.get()] = named(root, identifier);
                parked[root.get()]->setActive(false);
            } else {
                parked[root.get()]->setActive(true);
            }
        };
    };
    const IncrementalCase cases[] = {
        {"a required constant edited", box, {set("left", 40), set("height", 80)}, 0},
        {"a constraint removed and added back", box,
         {activate("width", false), set("left", 40), activate("width", true)},
         0},
        {"a required one lowered below the required ones",
         [&](const UIView::Ptr& root) {
             auto views = box(root);
             // The optional height of 90 has no effect at first, because the required height of 50
             // wins. It takes over once that one comes back at 250.
             auto tall = views[0]->heightAnchor().constraintEqualToConstant(90);
             tall->setPriority(500);
             tall->setActive(true);
             return views;
         },
         {[](const UIView::Ptr& root, const Views&) {
             auto height = named(root, "height");
             // The constraint is taken out before its priority is lowered, since going from
             // required to optional is refused while it is active.
             height->setActive(false);
             height->setPriority(250);
             height->setActive(true);
         }},
         0},
        {"an optional priority lowered, then an optional constant edited",
         [&](const UIView::Ptr& root) {
             auto views = box(root);
             // The required width has to go first, or neither of the two optional widths could
             // have any influence.
             named(root, "width")->setActive(false);
             // The wide one wins at 750 and gives 200. Lowered to 250, it falls behind the narrow
             // one at 500, so the width becomes 120, and the edit that follows must move it to
             // 150.
             auto wide = identified(views[0]->widthAnchor().constraintEqualToConstant(200), "wide");
             wide->setPriority(750);
             auto narrow = identified(views[0]->widthAnchor().constraintEqualToConstant(120), "narrow");
             narrow->setPriority(500);
             C::activateConstraints({wide, narrow});
             return views;
         },
         {[](const UIView::Ptr& root, const Views&) { named(root, "wide")->setPriority(250); }, set("narrow", 150)},
         0},
        {"a natural size changed, then hugging turned round", row,
         {[](const UIView::Ptr&, const Views& v) {
              // The cast is sound because row puts a view made by sized in this place. The new
              // width of 140 changes nothing yet, as the title is still the one that stretches to
              // 200, but its height becomes 30.
              auto title = std::static_pointer_cast<SizedView>(v[0]);
              title->size = {140, 30};
              title->invalidateIntrinsicContentSize();
          },
          [](const UIView::Ptr&, const Views& v) {
              // At 252 the title now hugs more strongly than the value at 251. The title goes back
              // to its natural 140 and the value takes the rest of the 260, which is 120.
              v[0]->setContentHuggingPriority(252, UILayoutConstraintAxisHorizontal);
          }},
         0},
        {"the root resized, as on a rotation", row,
         {[](const UIView::Ptr& root, const Views&) { root->setFrame(CGRectMake(0, 0, 500, 120)); }}, 0},
        {"a frame-placed sibling moved",
         [](const UIView::Ptr& root) {
             // The header keeps its autoresizing translation, so its frame enters the system as
             // constants. Moved to 20, 30, 200, 64, it puts the other view's top at 30 + 64 + 6 =
             // 100, its left at 20 and its width at 100.
             auto header = UIView::viewWithFrame(CGRectMake(0, 0, 300, 44));
             root->addSubview(header);
             auto v = placed(root);
             C::activateConstraints({v->topAnchor().constraintEqualToAnchor(header->bottomAnchor(), 6),
                                     v->leftAnchor().constraintEqualToAnchor(header->leftAnchor()),
                                     v->widthAnchor().constraintEqualToAnchor(header->widthAnchor(), 0.5, 0),
                                     v->heightAnchor().constraintEqualToConstant(20)});
             return Views{header, v};
         },
         {[](const UIView::Ptr& root, const Views& v) {
             v[0]->setFrame(CGRectMake(20, 30, 200, 64));
             root->setNeedsLayout();  // frames move no one else by themselves
         }},
         0},
        {"margins changed",
         [](const UIView::Ptr& root) {
             auto v = placed(root);
             // Margins have no anchor in use here, so the constraint is made from attributes. Its
             // position depends on the root's margins, and changing the left one to 40 must move
             // the view without any constraint being touched.
             C::activateConstraints({C::constraintWithItem(v, NSLayoutAttributeLeading, NSLayoutRelationEqual, root,
                                                           NSLayoutAttributeLeadingMargin, 1, 0),
                                     v->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                                     v->widthAnchor().constraintEqualToConstant(30),
                                     v->heightAnchor().constraintEqualToConstant(30)});
             return Views{v};
         },
         {[](const UIView::Ptr& root, const Views&) { root->setLayoutMargins(UIEdgeInsetsMake(0, 40, 0, 0)); }}, 0},
        {"a view with its constraints added", box,
         {[](const UIView::Ptr& root, const Views&) {
             // A whole new view enters the system after it was solved. The expected count of 0
             // requires it to be added to the existing system.
             auto w = placed(root);
             C::activateConstraints({w->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 200),
                                     w->topAnchor().constraintEqualToAnchor(root->topAnchor(), 70),
                                     w->widthAnchor().constraintEqualToConstant(25),
                                     w->heightAnchor().constraintEqualToConstant(25)});
         }},
         0},
        {"a view removed from its superview", row,
         {[](const UIView::Ptr&, const Views& v) { v[1]->removeFromSuperview(); }}, 1},
        {"an edge replaced in one pass (the old constraint out, the new one in)", row,
         {[](const UIView::Ptr& root, const Views& v) {
             // The old edge is removed before the new one is added, so the two never stand
             // together when the pass runs and nothing has to be rebuilt. The value then ends at
             // 260 and the title shrinks to 175.
             named(root, "trailing")->setActive(false);
             C::activateConstraints({v[1]->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -40)});
         }},
         0},
        {"a constraint implied by another, which is then removed", box,
         {[](const UIView::Ptr& root, const Views& v) {
              // The second constraint says the same as the first, so it adds no information until
              // the first is removed. From then on it alone holds the left edge, which the last
              // step proves by moving it to 25. One rebuild is expected over the three steps.
              C::activateConstraints({identified(v[0]->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 10), "again")});
          },
          [](const UIView::Ptr& root, const Views&) { named(root, "left")->setActive(false); },
          set("again", 25)},
         1},
        {"an edge of a view of natural size contradicted", row,
         {[](const UIView::Ptr& root, const Views& v) {
             // Here the trailing constraint at -15 stays active, so the edge is required to be in
             // two places. Compare the replacement case, where the old one is removed first and no
             // rebuild is needed.
             C::activateConstraints({v[1]->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -40)});
         }},
         1},
        {"a contradicting required constraint added, then removed", box,
         {[](const UIView::Ptr&, const Views& v) {
              // A width of 140 against the required 100 cannot hold. Adding and removing it costs
              // two builds over the two steps, and afterwards the frame must be the one without
              // the clash.
              C::activateConstraints({identified(v[0]->widthAnchor().constraintEqualToConstant(140), "clash")});
          },
          activate("clash", false)},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines are captured but not checked, because some of these cases conflict on purpose.
        NimbravaTest::ScopedLogCapture log;
        auto kept = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
        auto keptViews = c.build(kept);
        kept->layoutIfNeeded();
        // Read after the first layout, so that the kept root's initial system is not counted and
        // only the builds caused by the steps remain.
        size_t built = NSLayoutEngine::systemsBuilt();
        for (auto& step : c.steps) {
            step(kept, keptViews);
            kept->layoutIfNeeded();
        }
        // Compared before the fresh root is laid out, because that layout builds a system too and
        // would raise the shared count.
        EXPECT_EQ(NSLayoutEngine::systemsBuilt() - built, c.builds);

        auto fresh = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
        auto freshViews = c.build(fresh);
        // All steps run before the only layout, so the fresh system never sees the states in
        // between.
        for (auto& step : c.steps) step(fresh, freshViews);
        fresh->layoutIfNeeded();
        // Views taken out keep whatever frame they had.
        for (size_t i = 0; i < keptViews.size(); ++i)
            if (keptViews[i]->superview()) {
                EXPECT_EQ(keptViews[i]->frame(), freshViews[i]->frame()) << "view " << i;
            }
    }
}

// What the required constraints fixed and a change frees stays where it was, in a kept system as in
// one built each pass: the edge of a required constraint removed, the length of a required natural size
// gone.
TEST(NSLayoutConstraint, WhatAChangeFreesStaysWhereItWas) {
    // Each change takes away the only thing that fixed one horizontal quantity of the view,
    // leaving that quantity undetermined.
    struct Case {
        const char* name;
        std::function<void(const UIView::Ptr& root, const std::shared_ptr<SizedView>& view)> change;
    };
    const Case cases[] = {
        {"the left edge's constraint removed",
         [](const UIView::Ptr& root, const std::shared_ptr<SizedView>&) { named(root, "left")->setActive(false); }},
        {"the natural width gone",
         [](const UIView::Ptr&, const std::shared_ptr<SizedView>& view) {
             // Without a natural width both the hugging and the resistance on that axis lose their
             // target, and no other constraint speaks about the width.
             view->size.width = UIViewNoIntrinsicMetric;
             view->invalidateIntrinsicContentSize();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
        auto view = sized(100, 20);
        // With hugging and resistance both required, the natural width of 100 is as binding as a
        // required width constraint.
        view->setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxisHorizontal);
        view->setContentCompressionResistancePriority(UILayoutPriorityRequired, UILayoutConstraintAxisHorizontal);
        root->addSubview(view);
        C::activateConstraints({identified(view->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 40), "left"),
                                view->topAnchor().constraintEqualToAnchor(root->topAnchor(), 30)});
        root->layoutIfNeeded();
        // Establishes the frame that the last check expects again; without it, an unchanged wrong
        // frame could pass.
        ASSERT_EQ(view->frame(), CGRectMake(40, 30, 100, 20));
        c.change(root, view);
        root->layoutIfNeeded();
        // The remaining constraints would allow any left edge, or any width. The expected answer
        // is the previous value, 40 or 100, not zero.
        EXPECT_EQ(view->frame(), CGRectMake(40, 30, 100, 20));
    }
}

// A pass with nothing changed solves nothing and sets no frame; a change sets the frames it moves.
TEST(NSLayoutConstraint, APassWithNothingChangedSetsNoFrame) {
    // Counts the calls to setFrame and passes them on, so a frame set again to the same value is
    // noticed as well. Comparing frames alone would miss that.
    class Counting : public UIView {
    public:
        int frames = 0;
        void setFrame(CGRect frame) override {
            ++frames;
            UIView::setFrame(frame);
        }
    };
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    std::vector<std::shared_ptr<Counting>> views;
    UIView::Ptr above = root;
    for (int i = 0; i < 3; ++i) {
        auto v = NSNew<Counting>();
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(v);
        // The first view hangs from the root's top and each later one from the bottom of the view
        // before it. With gaps of 4 and heights of 10 the tops are 4, 18 and 32.
        C::activateConstraints({identified(v->topAnchor().constraintEqualToAnchor(i ? above->bottomAnchor() : root->topAnchor(), 4),
                                           i == 2 ? "last" : "chain"),
                                v->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
                                v->widthAnchor().constraintEqualToConstant(50),
                                v->heightAnchor().constraintEqualToConstant(10)});
        views.push_back(v);
        above = v;
    }
    root->layoutIfNeeded();
    ASSERT_EQ(views[2]->frame(), CGRectMake(0, 32, 50, 10));
    size_t built = NSLayoutEngine::systemsBuilt();
    int before[3] = {views[0]->frames, views[1]->frames, views[2]->frames};
    // Without this request layoutIfNeeded would have no reason to run a pass, and the test would
    // show nothing about what an unchanged pass does.
    root->setNeedsLayout();
    root->layoutIfNeeded();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(views[i]->frames, before[i]) << "view " << i;
    // Only the last link of the chain changes: the view above ends at 28, so the new top is 28 +
    // 10 = 38. The two views above do not depend on it and their counts must stand still.
    named(root, "last")->setConstant(10);
    root->layoutIfNeeded();
    EXPECT_EQ(views[2]->frame(), CGRectMake(0, 38, 50, 10));
    EXPECT_EQ(views[0]->frames, before[0]);
    EXPECT_EQ(views[1]->frames, before[1]);
    // Exactly one call: the new frame has to be set as a whole, not first the origin and then the
    // size.
    EXPECT_EQ(views[2]->frames, before[2] + 1);
    EXPECT_EQ(NSLayoutEngine::systemsBuilt(), built);
}

// Follows constraints through being made, installed, removed and refused. Making one does not
// install it; activation picks the view that owns it.
TEST(NSLayoutConstraint, InstallsOnTheNearestCommonAncestorAndDeactivates) {
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    auto a = placed(root), b = placed(root), inner = placed(a);
    // One item sits inside a and the other beside a, so the nearest view that contains both is the
    // root, not a.
    auto c = inner->leftAnchor().constraintEqualToAnchor(b->leftAnchor());
    EXPECT_FALSE(c->isActive());
    c->setActive(true);
    EXPECT_TRUE(c->isActive());
    EXPECT_EQ(c->installedView(), root);
    ASSERT_EQ(root->constraints().size(), 1u);
    // A constraint with a single item needs no other view and is installed on the item itself.
    auto width = a->widthAnchor().constraintEqualToConstant(5);
    width->setActive(true);
    EXPECT_EQ(width->installedView(), a);
    C::deactivateConstraints({c, width});
    EXPECT_TRUE(root->constraints().empty());
    EXPECT_TRUE(a->constraints().empty());
    EXPECT_FALSE(width->isActive());

    // Leaving the tree takes along the constraints that tie the view to the rest.
    c->setActive(true);
    width->setActive(true);
    a->removeFromSuperview();
    EXPECT_FALSE(c->isActive());
    // The width constraint lives on a and mentions nothing outside it, so it stays active when a
    // leaves the tree with it.
    EXPECT_TRUE(width->isActive());

    // Items in different trees, and attributes that do not go together.
    NimbravaTest::ScopedLogCapture log;
    auto stranger = UIView::viewWithFrame(CGRectZero);
    // The constraint can be made, because its attributes match. It fails at activation, where no
    // common ancestor is found, and stays inactive.
    auto lost = stranger->leftAnchor().constraintEqualToAnchor(b->leftAnchor());
    lost->setActive(true);
    EXPECT_FALSE(lost->isActive());
    // These are refused when they are made and give null: a horizontal edge against a vertical
    // one, a position with nothing to relate it to, and a length against a position. Each leaves
    // one line in the log, as does the failed activation above.
    EXPECT_FALSE(C::constraintWithItem(a, NSLayoutAttributeLeft, NSLayoutRelationEqual, b, NSLayoutAttributeTop, 1, 0));
    EXPECT_FALSE(C::constraintWithItem(a, NSLayoutAttributeLeft, NSLayoutRelationEqual, nullptr,
                                       NSLayoutAttributeNotAnAttribute, 1, 0));
    EXPECT_FALSE(a->widthAnchor().constraintEqualToAnchor(b->leftAnchor()));
    EXPECT_EQ(log.lines().size(), 4u);
}

// Contradicting required constraints must still give a usable frame, and the report must name the
// constraint that was dropped without being repeated at every pass.
TEST(NSLayoutConstraint, BreaksConflictingRequiredConstraintsAndReportsOnce) {
    NimbravaTest::ScopedLogCapture log;
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    auto v = placed(root);
    // The accessibility identifier becomes part of the view's description in the log, which is
    // checked below as UIView(badge).width.
    v->setAccessibilityIdentifier("badge");
    auto first = v->widthAnchor().constraintEqualToConstant(40);
    auto second = v->widthAnchor().constraintEqualToConstant(80);
    second->setIdentifier("badge.width.wide");
    // The order in the list matters: the width of 80 comes after the width of 40, which makes it
    // the one to give way.
    C::activateConstraints({v->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
                            v->topAnchor().constraintEqualToAnchor(root->topAnchor()),
                            v->heightAnchor().constraintEqualToConstant(10), first, second});
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), CGRectMake(0, 0, 40, 10));  // the one added last is broken
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("badge.width.wide"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("UIView(badge).width"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("conflicts with some of: "), std::string::npos);

    // The conflict still exists in this pass, so the unchanged line count shows that a report
    // already made is not made again.
    root->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(log.lines().size(), 1u);

    // A required inequality against a required equality.
    auto low = v->heightAnchor().constraintLessThanOrEqualToConstant(5);
    low->setActive(true);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.height, 10);
    EXPECT_EQ(log.lines().size(), 2u);
}

// Each change is followed by a layout without an explicit setNeedsLayout, so the changes
// themselves have to mark the tree for layout.
TEST(NSLayoutConstraint, ConstantAndActivityChangesLayOutAgain) {
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    auto v = placed(root);
    auto top = v->topAnchor().constraintEqualToAnchor(root->topAnchor(), 10);
    auto height = v->heightAnchor().constraintEqualToConstant(30);
    C::activateConstraints({top, height, v->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
                            v->widthAnchor().constraintEqualToAnchor(root->widthAnchor(), 0.5, 0)});
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), CGRectMake(0, 10, 150, 30));

    top->setConstant(50);
    v->layoutIfNeeded();  // a constrained view lays out through its root
    EXPECT_EQ(v->frame(), CGRectMake(0, 50, 150, 30));

    // While the required height of 30 is active this one at 750 cannot be met. It is added
    // beforehand so that a height remains when the required one is removed.
    auto tall = v->heightAnchor().constraintEqualToConstant(90);
    tall->setPriority(UILayoutPriorityDefaultHigh);
    tall->setActive(true);
    {
        // The inner scope limits the capture to the refused change. The old priority must remain
        // in place, and the refusal must leave one line.
        NimbravaTest::ScopedLogCapture log;
        height->setPriority(UILayoutPriorityDefaultLow);  // required to optional while active: refused
        EXPECT_EQ(height->priority(), UILayoutPriorityRequired);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // With the required height gone, the optional 90 takes effect while the top of 50 and the
    // width of 150 stay.
    height->setActive(false);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), CGRectMake(0, 50, 150, 90));

    // The width is tied to half the root's, so resizing the root to 100 must bring it to 50.
    root->setFrame(CGRectMake(0, 0, 100, 200));
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 50);
}

TEST(NSLayoutConstraint, IntrinsicSizeChangesAndUpdateConstraints) {
    // Applies its wanted width to a constraint only when the constraint update is run, as an
    // application view would. The width constraint must be assigned before the first pass, since
    // the update uses it without a check.
    class Updating : public UIView {
    public:
        std::shared_ptr<NSLayoutConstraint> width;
        CGFloat wanted = 10;
        int updates = 0;
        void updateConstraints() override {
            ++updates;
            width->setConstant(wanted);
            UIView::updateConstraints();
        }
    };
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    auto label = sized(40, 20);
    root->addSubview(label);
    auto box = NSNew<Updating>();
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(box);
    // Starts at 1, a value that is never expected in a frame. The width of 10 found after the
    // first pass shows that the constraint update ran before the system was solved.
    box->width = box->widthAnchor().constraintEqualToConstant(1);
    C::activateConstraints({label->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
                            label->topAnchor().constraintEqualToAnchor(root->topAnchor()), box->width,
                            box->heightAnchor().constraintEqualToConstant(5),
                            box->topAnchor().constraintEqualToAnchor(label->bottomAnchor()),
                            box->leftAnchor().constraintEqualToAnchor(root->leftAnchor())});
    // Requests the update by hand. The counts of 1 and then 2 require one run for each request,
    // although the update itself changes a constant during the pass.
    box->setNeedsUpdateConstraints();
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame(), CGRectMake(0, 0, 40, 20));
    EXPECT_EQ(box->frame(), CGRectMake(0, 20, 10, 5));
    EXPECT_EQ(box->updates, 1);

    // Both kinds of change are made before one layout. The box hangs below the label, so the
    // label's new height of 30 moves the box's top as its own width goes to 25.
    label->size = {70, 30};
    label->invalidateIntrinsicContentSize();
    box->wanted = 25;
    box->setNeedsUpdateConstraints();
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame(), CGRectMake(0, 0, 70, 30));
    EXPECT_EQ(box->frame(), CGRectMake(0, 30, 25, 5));
    EXPECT_EQ(box->updates, 2);
    EXPECT_FALSE(box->needsUpdateConstraints());
}

// The layout guide must follow the safe area of the screen through the window and down to a page
// that fills it.
TEST(NSLayoutConstraint, PinsToTheSafeAreaOfANotchedScreen) {
    auto screen = UIScreen::mainScreen();
    // The main screen is shared by the tests in this process, so its size and insets are put back
    // to the defaults at the end.
    screen->setPortraitSize({375, 812});
    screen->setPortraitSafeAreaInsets(UIEdgeInsetsMake(44, 0, 34, 0));
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    auto page = UIView::viewWithFrame(window->bounds());
    window->addSubview(page);
    auto content = placed(page);
    auto guide = page->safeAreaLayoutGuide();
    C::activateConstraints({content->topAnchor().constraintEqualToAnchor(guide->topAnchor()),
                            content->bottomAnchor().constraintEqualToAnchor(guide->bottomAnchor()),
                            content->leadingAnchor().constraintEqualToAnchor(guide->leadingAnchor(), 12),
                            content->trailingAnchor().constraintEqualToAnchor(guide->trailingAnchor(), -12)});
    // No layout is asked for directly. Running the loop until it is idle lets the window do its
    // layout as it would in an application.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    // The guide's height is 812 - 44 - 34 = 734. The content has a further 12 on both sides, so
    // its width is 375 - 24 = 351.
    EXPECT_EQ(guide->layoutFrame(), CGRectMake(0, 44, 375, 734));
    EXPECT_EQ(content->frame(), CGRectMake(12, 44, 351, 734));
    screen->resetToDefaults();
    window->setHidden(true);
}

// Fitting solves the constraints for the view's own size instead of taking that size from its
// frame.
TEST(NSLayoutConstraint, FitsTheSmallestAndTheTargetSize) {
    // A row as a self-sizing cell has it: a title over a detail, 10 from the edges, 4 apart.
    auto content = UIView::viewWithFrame(CGRectMake(0, 0, 320, 44));
    auto title = sized(120, 20), detail = sized(80, 16);
    content->addSubview(title);
    content->addSubview(detail);
    C::activateConstraints({title->topAnchor().constraintEqualToAnchor(content->topAnchor(), 10),
                            title->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 10),
                            title->trailingAnchor().constraintLessThanOrEqualToAnchor(content->trailingAnchor(), -10),
                            detail->topAnchor().constraintEqualToAnchor(title->bottomAnchor(), 4),
                            detail->leadingAnchor().constraintEqualToAnchor(title->leadingAnchor()),
                            detail->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor(), -10)});
    // The title decides the width: 10 + 120 + 10 = 140, where the inequality at its end is just
    // met. The height is the full vertical chain, 10 + 20 + 4 + 16 + 10 = 60.
    EXPECT_EQ(content->systemLayoutSizeFittingSize(UILayoutFittingCompressedSize), CGSizeMake(140, 60));
    // The width is required to be 375, while the height of 0 is asked for only at the fitting
    // level. The constraints push the height back up to 60.
    EXPECT_EQ(content->systemLayoutSizeFittingSize({375, 0}, UILayoutPriorityRequired, UILayoutPriorityFittingSizeLevel),
              CGSizeMake(375, 60));
    // Fitting places nothing.
    EXPECT_EQ(content->frame(), CGRectMake(0, 0, 320, 44));
    // The view's own constraints set its size here, 40 wide and half as high, and its frame of 10
    // by 10 must not take part.
    auto badge = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    badge->addConstraints(C::constraintsWithVisualFormat("H:[badge(==40)]", 0, {}, {{"badge", badge}}));
    badge->heightAnchor().constraintEqualToAnchor(badge->widthAnchor(), 0.5, 0)->setActive(true);
    EXPECT_EQ(badge->systemLayoutSizeFittingSize(UILayoutFittingCompressedSize), CGSizeMake(40, 20));
    // With no constraints and no natural size there is nothing to measure, so the result is zero
    // and not the 30 by 30 of the frame.
    auto plain = UIView::viewWithFrame(CGRectMake(0, 0, 30, 30));
    EXPECT_EQ(plain->systemLayoutSizeFittingSize(UILayoutFittingCompressedSize), CGSizeMake(0, 0));
}

}  // namespace

namespace {

// What a scroll view does: its edges are the content's, its width its own.
class ContentSizedView : public UIView {
public:
    // Records the size handed over by the layout. A test can put a value here beforehand to see
    // whether it gets replaced.
    CGSize contentSize{};
    // Opts in to the treatment in which constraints to this view's edges describe its content,
    // while constraints to its width still mean its own width.
    bool constraintsSizeContent() const override { return true; }
    // Called with the content size the constraints arrive at. It only stores the size, so the
    // view's frame is not affected by it.
    void contentSizeFromConstraints(CGSize size) override { contentSize = size; }
};

// Covers the two outcomes: content that is tied to all four edges and therefore gives a size, and
// content that is tied to the near edges only.
TEST(NSLayoutConstraint, ConstraintsToAScrollingViewSizeItsContent) {
    auto scroller = NSNew<ContentSizedView>();
    scroller->setFrame(CGRectMake(0, 0, 320, 480));
    auto column = placed(scroller);
    auto last = placed(column);
    // The four edges alone would leave the column's width open, so it is tied to the view's own
    // 320. Its height comes from inside: the last view starts at 900, is 100 high and keeps 20
    // below it, which makes 1020.
    NSLayoutConstraint::activateConstraints(
        {column->topAnchor().constraintEqualToAnchor(scroller->topAnchor()),
         column->leadingAnchor().constraintEqualToAnchor(scroller->leadingAnchor()),
         column->trailingAnchor().constraintEqualToAnchor(scroller->trailingAnchor()),
         column->bottomAnchor().constraintEqualToAnchor(scroller->bottomAnchor()),
         column->widthAnchor().constraintEqualToAnchor(scroller->widthAnchor()),
         last->topAnchor().constraintEqualToAnchor(column->topAnchor(), 900),
         last->leftAnchor().constraintEqualToAnchor(column->leftAnchor()),
         last->widthAnchor().constraintEqualToConstant(50),
         last->heightAnchor().constraintEqualToConstant(100),
         last->bottomAnchor().constraintEqualToAnchor(column->bottomAnchor(), -20)});
    scroller->layoutIfNeeded();
    EXPECT_EQ(column->frame(), CGRectMake(0, 0, 320, 1020));
    EXPECT_EQ(scroller->contentSize, CGSizeMake(320, 1020));
    // The column's bottom is tied to the content's edge, not the view's, so the view stays 480
    // high although the column is 1020.
    EXPECT_EQ(scroller->bounds().size, CGSizeMake(320, 480));

    // Nothing reaches the far edges: no content size comes.
    auto other = NSNew<ContentSizedView>();
    other->setFrame(CGRectMake(0, 0, 320, 480));
    // A mark that no layout of these constraints would produce. Finding it unchanged shows that no
    // size was delivered.
    other->contentSize = {1, 1};
    auto badge = placed(other);
    NSLayoutConstraint::activateConstraints({badge->topAnchor().constraintEqualToAnchor(other->topAnchor(), 10),
                                             badge->leftAnchor().constraintEqualToAnchor(other->leftAnchor()),
                                             badge->widthAnchor().constraintEqualToAnchor(other->widthAnchor()),
                                             badge->heightAnchor().constraintEqualToConstant(5)});
    other->layoutIfNeeded();
    EXPECT_EQ(badge->frame(), CGRectMake(0, 10, 320, 5));
    EXPECT_EQ(other->contentSize, CGSizeMake(1, 1));
}

}  // namespace

namespace {

// The margins belong to a view that is itself placed by constraints, so a change to them has to
// reach the system although no frame or constraint constant was edited.
TEST(NSLayoutConstraint, MarginsOfAPlacedViewFollowTheirChanges) {
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    auto card = placed(root);
    auto text = placed(card);
    NSLayoutConstraint::activateConstraints(
        {card->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
         card->topAnchor().constraintEqualToAnchor(root->topAnchor()),
         card->widthAnchor().constraintEqualToConstant(200),
         card->heightAnchor().constraintEqualToConstant(100),
         NSLayoutConstraint::constraintWithItem(text, NSLayoutAttributeLeading, NSLayoutRelationEqual, card,
                                                NSLayoutAttributeLeadingMargin, 1, 0),
         NSLayoutConstraint::constraintWithItem(text, NSLayoutAttributeTrailing, NSLayoutRelationEqual, card,
                                                NSLayoutAttributeTrailingMargin, 1, 0),
         NSLayoutConstraint::constraintWithItem(text, NSLayoutAttributeTop, NSLayoutRelationEqual, card,
                                                NSLayoutAttributeTopMargin, 1, 0),
         NSLayoutConstraint::constraintWithItem(text, NSLayoutAttributeBottom, NSLayoutRelationEqual, card,
                                                NSLayoutAttributeBottomMargin, 1, 0)});
    root->layoutIfNeeded();
    // The margins have not been set yet, so the default of 8 on each side applies: 200 - 16 = 184
    // and 100 - 16 = 84.
    EXPECT_EQ(text->frame(), CGRectMake(8, 8, 184, 84));
    // The insets are given as top, left, bottom, right. The text moves to 20, 10 and shrinks to
    // 200 - 20 - 40 = 140 by 100 - 10 - 30 = 60.
    card->setLayoutMargins(UIEdgeInsetsMake(10, 20, 30, 40));
    root->layoutIfNeeded();
    EXPECT_EQ(text->frame(), CGRectMake(20, 10, 140, 60));
}

}  // namespace

namespace {

// The common way of animating a layout: change a constant, lay out inside the block.
TEST(NSLayoutConstraint, LayingOutInsideAnAnimationBlockAnimatesTheFrames) {
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    auto panel = placed(root);
    // The panel's top starts at the root's bottom, so it waits just out of sight at y 200. A
    // constant of -80, its own height, brings it fully in at 120.
    auto top = panel->topAnchor().constraintEqualToAnchor(root->bottomAnchor());
    NSLayoutConstraint::activateConstraints({top, panel->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
                                             panel->widthAnchor().constraintEqualToAnchor(root->widthAnchor()),
                                             panel->heightAnchor().constraintEqualToConstant(80)});
    root->layoutIfNeeded();
    EXPECT_EQ(panel->frame(), CGRectMake(0, 200, 300, 80));
    // The first layout ran outside an animation block and must leave no animation behind, or the
    // check at the end would prove nothing.
    EXPECT_TRUE(panel->layer()->animationKeys().empty());

    top->setConstant(-80);
    // Setting the constant moves nothing by itself; the frame changes when the layout runs. That
    // is why the layout is called inside the block, where the change is picked up as an animation.
    UIView::animateWithDuration(0.25, [&] { root->layoutIfNeeded(); });
    EXPECT_EQ(panel->frame(), CGRectMake(0, 120, 300, 80));  // the model value at once
    // Only the origin changes, as width and height stay the same, so the animation to look for is
    // the one on the layer's position.
    auto keys = panel->layer()->animationKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "position"), keys.end());
}

}  // namespace

namespace {

// The same behaviour as in the test with the stand-alone content view, now through the real scroll
// view, and with only some of its edges tied.
TEST(NSLayoutConstraint, AScrollViewTakesItsContentSizeFromConstraints) {
    auto scroll = NSAlloc<UIScrollView>();
    scroll->initWithFrame(CGRectMake(0, 0, 320, 480));
    // Gives both lengths a known start: the height of 5 has to be replaced, while the width of 320
    // has to survive.
    scroll->setContentSize({320, 5});
    auto content = placed(scroll);
    // Top, height and bottom form a complete vertical chain of 1200, which sets the content's
    // height. No constraint ties the right edge, so the constraints say nothing about the
    // content's width, even though the content view's own width is known.
    NSLayoutConstraint::activateConstraints({content->topAnchor().constraintEqualToAnchor(scroll->topAnchor()),
                                             content->bottomAnchor().constraintEqualToAnchor(scroll->bottomAnchor()),
                                             content->leftAnchor().constraintEqualToAnchor(scroll->leftAnchor()),
                                             content->widthAnchor().constraintEqualToAnchor(scroll->widthAnchor()),
                                             content->heightAnchor().constraintEqualToConstant(1200)});
    scroll->layoutIfNeeded();
    EXPECT_EQ(content->frame(), CGRectMake(0, 0, 320, 1200));
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(320, 1200));  // the width is not reached: kept
}

}  // namespace

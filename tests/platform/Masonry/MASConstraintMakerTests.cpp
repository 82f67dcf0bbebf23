/*
 * Checks that layout statements written in a maker block become constraints that give the expected
 * frames. One test runs a table of statements against a fixed root and header; the others cover
 * updating, remaking and uninstalling, the safe area, and statements that cannot be made. Frames
 * change only when layout runs, so each frame check follows a layoutIfNeeded call. The counts on
 * root and view also show which of them holds the constraints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/LogCapture.h"

namespace {

struct MakeCase {
    const char* name;
    // Lays out a child of a 300 × 200 root (and a 300 × 40 header at the top, placed by its frame).
    std::function<void(MASConstraintMaker& make, const UIView::Ptr& root, const UIView::Ptr& header)> block;
    CGRect expected;
};

TEST(MASConstraintMaker, MakesTheStatements) {
    const MakeCase cases[] = {
        {"edges with zero insets",
         [](MASConstraintMaker& make, const UIView::Ptr& root, const UIView::Ptr&) {
             make.edges().equalTo(root).insets(UIEdgeInsetsZero);
         },
         CGRectMake(0, 0, 300, 200)},
        {"edges with insets",
         [](MASConstraintMaker& make, const UIView::Ptr& root, const UIView::Ptr&) {
             // The insets are in the order top, left, bottom, right: x is 10, y is 5, the width
             // 300 - 10 - 20 = 270 and the height 200 - 5 - 15 = 180.
             make.edges().equalTo(root).insets(UIEdgeInsetsMake(5, 10, 15, 20));
         },
         CGRectMake(10, 5, 270, 180)},
        {"edges by an inset value",
         [](MASConstraintMaker& make, const UIView::Ptr&, const UIView::Ptr&) { make.edges().equalTo(UIEdgeInsetsMake(1, 2, 3, 4)); },
         CGRectMake(2, 1, 294, 196)},
        {"offsets from the superview and a sibling's attribute, a fixed width",
         [](MASConstraintMaker& make, const UIView::Ptr& root, const UIView::Ptr& header) {
             make.left().equalTo(root).offset(15);
             // The header's bottom is at 40, so the top lands at 48. Where a whole view is given,
             // as for the height below, its same attribute is meant, here 40.
             make.top().equalTo(mas_bottom(header)).offset(8);
             make.width().equalTo(100);
             make.height().equalTo(header);
         },
         CGRectMake(15, 48, 100, 40)},
        {"values relate to the superview's same attribute; chained attributes share the statement",
         [](MASConstraintMaker& make, const UIView::Ptr&, const UIView::Ptr&) {
             make.left().top().equalTo(10);
             // The value is added to the superview's right edge, so an inward distance must be
             // negative: 300 - 10 = 290, which leaves a width of 280 from x 10.
             make.right().equalTo(-10);
             make.height().equalTo(30);
         },
         CGRectMake(10, 10, 280, 30)},
        {"size and centre with offsets",
         [](MASConstraintMaker& make, const UIView::Ptr& root, const UIView::Ptr&) {
             make.size().equalTo(CGSizeMake(60, 40));
             // The root's centre (150, 100) moves to (160, 80); taking off half the size, 30 and
             // 20, gives the origin (130, 60).
             make.center().equalTo(root).centerOffset(CGPointMake(10, -20));
         },
         CGRectMake(130, 60, 60, 40)},
        {"multiplied and divided lengths",
         [](MASConstraintMaker& make, const UIView::Ptr& root, const UIView::Ptr&) {
             // The width is 300 × 0.5 = 150 and the height 200 / 4 = 50. Pinned to the trailing
             // and bottom edges at 300 and 200, the origin is (150, 150).
             make.width().equalTo(root).multipliedBy(0.5);
             make.height().equalTo(mas_height(root)).dividedBy(4);
             make.trailing().equalTo(root);
             make.bottom().equalTo(root);
         },
         CGRectMake(150, 150, 150, 50)},
        {"bounds and priorities",
         [](MASConstraintMaker& make, const UIView::Ptr& root, const UIView::Ptr& header) {
             // Required bounds win over weaker wishes: the low-priority left of 0 gives way to the
             // minimum of 40, and the width of 80 at priority 900 is cut to 50. The height is a
             // tenth of the header's width, 30.
             make.left().greaterThanOrEqualTo(root).offset(40);
             make.left().equalTo(root).priorityLow();
             make.top().equalTo(mas_bottom(header));
             make.width().lessThanOrEqualTo(50);
             make.width().equalTo(80).priority(900);
             make.height().equalTo(mas_width(header)).multipliedBy(0.1).priorityHigh();
         },
         CGRectMake(40, 40, 50, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NimbravaTest::ScopedLogCapture log;
        auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
        auto header = UIView::viewWithFrame(CGRectMake(0, 0, 300, 40));
        auto view = UIView::viewWithFrame(CGRectZero);
        root->addSubview(header);
        // The view must have its superview before the statements are made, because edges and
        // centres given as plain values relate to it.
        root->addSubview(view);
        auto made = mas_makeConstraints(view, [&](MASConstraintMaker& make) { c.block(make, root, header); });
        EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
        EXPECT_FALSE(made.empty());
        root->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.expected);
        // A captured line would mean that a statement was refused or a problem was reported, even
        // if the frame happens to be right.
        EXPECT_TRUE(log.lines().empty()) << (log.lines().empty() ? "" : log.lines()[0]);
    }
}

TEST(MASConstraintMaker, UpdatesRemakesAndKeepsStatements) {
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 300, 200));
    auto view = UIView::viewWithFrame(CGRectZero);
    root->addSubview(view);
    std::shared_ptr<MASConstraint> top;
    mas_makeConstraints(view, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(root);
        top = make.top().equalTo(root).offset(10);
        make.height().equalTo(20);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, 10, 300, 20));
    // Left, right and top relate the view to the root and are held by the root, while the fixed
    // height concerns the view alone and stays on it.
    EXPECT_EQ(root->constraints().size(), 3u);
    EXPECT_EQ(view->constraints().size(), 1u);

    // A kept statement changes its constraint.
    top->offset(30);
    root->layoutIfNeeded();
    EXPECT_EQ(view->frame().origin.y, 30);

    // Updating changes the like constraints' constants and adds the others.
    mas_updateConstraints(view, [&](MASConstraintMaker& make) {
        // Height and top match existing constraints and change in place, so the root keeps its 3.
        // The minimum width has no counterpart and raises the view's count from 1 to 2.
        make.height().equalTo(50);
        make.top().equalTo(root).offset(5);
        make.width().greaterThanOrEqualTo(100);  // new
    });
    root->layoutIfNeeded();
    EXPECT_EQ(view->constraints().size(), 2u);
    EXPECT_EQ(root->constraints().size(), 3u);
    EXPECT_EQ(view->frame(), CGRectMake(0, 5, 300, 50));

    // Remaking starts over.
    mas_remakeConstraints(view, [&](MASConstraintMaker& make) {
        make.center().equalTo(root);
        make.size().equalTo(CGSizeMake(10, 10));
    });
    root->layoutIfNeeded();
    // The centre (150, 100) less half of 10 gives (145, 95). The earlier constraints are all gone,
    // leaving two for the centre on the root and two for the size on the view.
    EXPECT_EQ(view->frame(), CGRectMake(145, 95, 10, 10));
    EXPECT_EQ(root->constraints().size(), 2u);
    EXPECT_EQ(view->constraints().size(), 2u);
    // The kept statement object outlives the remake, but no longer has a constraint behind it.
    EXPECT_FALSE(top->layoutConstraints().size());
    EXPECT_EQ(mas_installedConstraints(view).size(), 2u);

    // Uninstalling one statement.
    auto made = mas_installedConstraints(view);
    // Installed entries count statements, not constraints: the first is the centre, and
    // uninstalling it removes both of its constraints from the root while the size remains.
    made[0]->uninstall();
    EXPECT_EQ(root->constraints().size(), 0u);
    EXPECT_EQ(mas_installedConstraints(view).size(), 1u);
}

TEST(MASConstraintMaker, PinsToTheSafeArea) {
    auto screen = UIScreen::mainScreen();
    screen->setPortraitSize({375, 812});
    screen->setPortraitSafeAreaInsets(UIEdgeInsetsMake(44, 0, 34, 0));
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    auto page = UIView::viewWithFrame(window->bounds());
    window->addSubview(page);
    auto bar = UIView::viewWithFrame(CGRectZero);
    page->addSubview(bar);
    mas_makeConstraints(bar, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(page);
        make.bottom().equalTo(mas_safeAreaLayoutGuideBottom(page));
        make.height().equalTo(49);
    });
    auto list = UIView::viewWithFrame(CGRectZero);
    page->addSubview(list);
    mas_makeConstraints(list, [&](MASConstraintMaker& make) {
        make.top().equalTo(mas_safeAreaLayoutGuideTop(page));
        make.left().right().equalTo(page);
        make.bottom().equalTo(mas_top(bar));
    });
    window->layoutIfNeeded();
    // The safe area ends at 812 - 34 = 778, so the bar starts at 778 - 49 = 729. The list fills
    // the space from 44 down to the bar, 685 points.
    EXPECT_EQ(bar->frame(), CGRectMake(0, 729, 375, 49));
    EXPECT_EQ(list->frame(), CGRectMake(0, 44, 375, 685));
    // The main screen is shared by the whole process, so its size and insets must be restored for
    // the tests that follow.
    screen->resetToDefaults();
    window->setHidden(true);
}

TEST(MASConstraintMaker, StatementsThatCannotBeMadeAreLoggedNotInstalled) {
    NimbravaTest::ScopedLogCapture log;
    auto orphan = UIView::viewWithFrame(CGRectZero);
    auto made = mas_makeConstraints(orphan, [&](MASConstraintMaker& make) {
        make.left().equalTo(10);  // no superview to be 10 from
        make.width();             // no relation
    });
    EXPECT_TRUE(orphan->constraints().empty());
    // Each refused statement logs one line, and the maker goes on to the next one.
    EXPECT_EQ(log.lines().size(), 2u);
    // A null view is accepted and gives an empty result.
    EXPECT_TRUE(mas_makeConstraints(nullptr, [](MASConstraintMaker&) {}).empty());
}

}  // namespace

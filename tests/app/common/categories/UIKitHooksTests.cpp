// The application's process-wide UIKit changes in force after NimbravaRunLoadHooks: scroll views pan
// together with edge swipes, tables made in code lose the header padding, swiped rows' buttons restyle.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIContextualAction.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIScrollView+Gesture.h"
#include "common/categories/UITableView+HeaderPadding.h"
#include "common/categories/UITableView+SwipeDelete.h"
#include "shell/NimbravaLoadHooks.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

// The hooks apply to the whole process and not to one test, so a test that replaces a hook or the
// system version has to put it back before it ends.
class HooksTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    HooksTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        NimbravaRunLoadHooks();
    }
    UIScrollView::Ptr horizontalScrollView(CGRect frame) {
        auto scrollView = NSAlloc<UIScrollView>();
        scrollView->initWithFrame(frame);
        // Three widths of content with the offset at one width leave room to scroll either way: a
        // width of 375 gives offsets 0 to 750, starting at 375.
        scrollView->setContentSize(CGSizeMake(frame.size.width * 3, frame.size.height));
        scrollView->setContentOffset(CGPointMake(frame.size.width, 0));
        return scrollView;
    }
};

TEST_F(HooksTest, AScrollViewPansTogetherWithAnEdgeSwipe) {
    auto scrollView = horizontalScrollView(window->bounds());
    window->addSubview(scrollView);
    auto edge = NSAlloc<UIScreenEdgePanGestureRecognizer>();
    int edgeChanges = 0;
    // Counts only the Changed state, so the count stays 0 if the edge recognizer never gets past
    // the start or loses the touch.
    edge->initWithTarget(nullptr, [&](UIGestureRecognizer& r) {
        if (r.state() == UIGestureRecognizerStateChanged) ++edgeChanges;
    });
    edge->setEdges(UIRectEdgeLeft);
    window->addGestureRecognizer(edge);

    const CGFloat before = scrollView->contentOffset().x;
    // Starts 2 points from the left edge so that both the edge swipe and the scroll view's own pan
    // can claim the touch. The finger travels 198 points; the check asks for more than 100, which
    // leaves room for the distance used up before recognition.
    input->pan(CGPointMake(2, 300), CGPointMake(200, 300));
    EXPECT_GT(edgeChanges, 0);
    EXPECT_LT(scrollView->contentOffset().x, before - 100);  // the content followed the finger
    // Lets any scrolling left over from the drag finish before the offset is set again.
    loop->advance(2);

    // Without the rule only one of the two would win the touch.
    UIGestureRecognizer::setSimultaneousRecognitionHook(nullptr);
    // Back to the starting offset, so that an unmoved scroll view can be told by its value of 375.
    scrollView->setContentOffset(CGPointMake(375, 0));
    edgeChanges = 0;
    input->pan(CGPointMake(2, 300), CGPointMake(200, 300));
    // Either recognizer may win; the check fails only if both acted on the same touch.
    EXPECT_TRUE(edgeChanges == 0 || scrollView->contentOffset().x == 375);
    loop->advance(2);
    // Restores the process-wide rule for later tests. The checks above are EXPECTs, so this line
    // is reached even when one of them fails.
    UIGestureRecognizer::setSimultaneousRecognitionHook(UIScrollViewGesture::simultaneity);

    // The rule itself: a pan with an edge pan, nothing else.
    auto pan = NSAlloc<UIPanGestureRecognizer>();
    pan->init();
    // The order of arguments counts: the second has to be the edge pan, while the first may be any
    // pan, an edge pan included. That is why (edge, edge) holds and (edge, pan) does not.
    EXPECT_TRUE(UIScrollViewGesture::gestureRecognizer(*pan, *edge));
    EXPECT_TRUE(UIScrollViewGesture::gestureRecognizer(*edge, *edge));
    EXPECT_FALSE(UIScrollViewGesture::gestureRecognizer(*edge, *pan));
    EXPECT_FALSE(UIScrollViewGesture::gestureRecognizer(*pan, *pan));
}

TEST_F(HooksTest, NestedScrollViewsDoNotPanTogether) {
    auto outer = horizontalScrollView(window->bounds());
    window->addSubview(outer);
    // Placed at the outer view's offset because a subview's frame is in content coordinates; at x
    // 0 it would be scrolled out of sight. It covers y 100 to 400 of the window, so the touch at y
    // 250 lies in both views.
    auto inner = horizontalScrollView(CGRectMake(outer->contentOffset().x, 100, 375, 300));
    outer->addSubview(inner);
    const CGPoint outerBefore = outer->contentOffset(), innerBefore = inner->contentOffset();
    input->pan(CGPointMake(300, 250), CGPointMake(100, 250));
    loop->advance(2);
    EXPECT_NE(inner->contentOffset().x, innerBefore.x);
    EXPECT_EQ(outer->contentOffset().x, outerBefore.x);
    // An empty result means that the rule gives no answer for two ordinary pans, which is
    // different from an explicit false.
    EXPECT_EQ(UIScrollViewGesture::simultaneity(*outer->panGestureRecognizer(), *inner->panGestureRecognizer()),
              std::nullopt);
}

TEST_F(HooksTest, TablesMadeInCodeHaveNoHeaderPadding) {
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 375, 600), UITableViewStyleGrouped);
    EXPECT_EQ(table->sectionHeaderTopPadding(), 0);

    auto info = NSProcessInfo::processInfo();
    const std::string version = info->systemVersion();
    info->setSystemVersionForTesting("14.8");
    // Made while the version reads 14.8, where the padding has to stay at its automatic value.
    auto older = UITableView::tableViewWithFrame(CGRectMake(0, 0, 375, 600), UITableViewStyleGrouped);
    EXPECT_EQ(older->sectionHeaderTopPadding(), UITableViewAutomaticDimension);
    info->setSystemVersionForTesting(version);
}

// Three rows, each with the actions "delete" (the localized delete text) and "Mute".
class SwipeList : public UITableViewDataSource, public UITableViewDelegate {
public:
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 3; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("cell", indexPath);
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        return cell;
    }
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
    UISwipeActionsConfiguration::Ptr trailingSwipeActionsConfigurationForRowAtIndexPath(UITableView&,
                                                                                       const NSIndexPath&) override {
        // Both actions share a handler that only reports completion; the list never loses a row,
        // so the count of 3 stays right.
        auto handler = [](UIContextualAction&, const std::shared_ptr<UIView>&, std::function<void(bool)> done) { done(true); };
        return UISwipeActionsConfiguration::configurationWithActions(
            {UIContextualAction::contextualActionWithStyle(UIContextualActionStyleDestructive, NSLocalizedString("delete", ""), handler),
             UIContextualAction::contextualActionWithStyle(UIContextualActionStyleNormal, "Mute", handler)});
    }
    // As the alarm-sound list does when a row begins editing.
    void willBeginEditingRowAtIndexPath(UITableView& table, const NSIndexPath&) override {
        // The delegate gets a reference, so self fetches the shared pointer that the helper takes.
        // The rectangle supplies the buttons' y of 0 and height of 48, which the test below
        // checks.
        UITableViewSwipeDelete::adjustEditViewFrame(table.self<UITableView>(), CGRectMake(0, 0, 0, 48));
    }
};

// The swipe opens a row, the table tells its delegate that editing begins, and the delegate calls
// the restyling helper; the test never makes the first styling call itself.
TEST_F(HooksTest, ASwipedRowsButtonsAreRestyled) {
    // Held by the test for its whole length, whatever the table keeps of its data source and
    // delegate.
    auto list = std::make_shared<SwipeList>();
    auto table = UITableView::tableViewWithFrame(window->bounds(), UITableViewStylePlain);
    table->registerClass<UITableViewCell>("cell");
    table->setRowHeight(60);
    table->setDataSource(list);
    table->setDelegate(list);
    window->addSubview(table);
    // Lays out the rows now, so that the drag finds a cell under the finger.
    table->layoutIfNeeded();

    // With rows 60 high, y 90 falls in the second one, which covers 60 to 120. The finger moves
    // 280 points left to open the trailing actions.
    input->pan(CGPointMake(340, 90), CGPointMake(60, 90), 12, 0.3);
    loop->advance(1);
    ASSERT_TRUE(table->swipedRow());
    auto pull = UIViewFinder::viewOfClass<UISwipeActionPullView>(table);
    ASSERT_TRUE(pull);
    // The tag marks the pull view as styled.
    EXPECT_EQ(pull->tag(), UITableViewSwipeDelete::kStyledTag);
    auto buttons = UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(pull);
    ASSERT_EQ(buttons.size(), 2u);
    for (const auto& button : buttons) {
        EXPECT_EQ(button->frame().origin.y, 0);
        EXPECT_EQ(button->frame().size.height, 48);
        EXPECT_EQ(button->titleLabel()->font()->pointSize(), 13);
    }
    // Finds a button by its title, so the checks do not depend on the order of the buttons in the
    // view tree. It returns null when there is none, which the assertion below catches before the
    // pointers are used.
    auto titled = [&](const std::string& title) {
        for (const auto& button : buttons)
            if (button->titleLabel()->text() == title) return button;
        return UISwipeActionStandardButton::Ptr();
    };
    ASSERT_TRUE(titled(NSLocalizedString("delete", "")) && titled("Mute"));
    EXPECT_EQ(titled("Mute")->titleColorForState(UIControlStateNormal)->CGColor(), UIColor::blackColor()->CGColor());
    // The delete button must not get the black title that Mute has; the two are told apart by the
    // localized delete text.
    EXPECT_NE(titled(NSLocalizedString("delete", ""))->titleColorForState(UIControlStateNormal)->CGColor(), UIColor::blackColor()->CGColor());

    // Styled once: a second pass changes nothing.
    const CGRect frame = titled("Mute")->frame();
    // This rectangle differs in both y and height, 5 and 20 against 0 and 48, so a second styling
    // would show in the frame.
    UITableViewSwipeDelete::adjustEditViewFrame(table, CGRectMake(0, 5, 0, 20));
    EXPECT_EQ(titled("Mute")->frame(), frame);
    // Closes the row and lets the loop run while the list and table still exist.
    table->hideSwipeActions();
    loop->advance(1);
}

TEST_F(HooksTest, RestylingFindsNothingWithoutThePlatformClasses) {
    auto table = UITableView::tableViewWithFrame(window->bounds(), UITableViewStylePlain);
    // A plain view directly inside the table: the helper must neither take it for a swipe view nor
    // mark it with a tag.
    auto stray = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    table->addSubview(stray);
    UITableViewSwipeDelete::adjustEditViewFrame(table, CGRectMake(0, 0, 0, 48));
    EXPECT_EQ(stray->tag(), 0);
    // Called directly with a view that is not a swipe button, the helper reports failure.
    EXPECT_FALSE(UITableViewSwipeDelete::setDeleteBtn(stray, CGRectZero));
    auto cell = NSAlloc<UITableViewCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "cell");
    UITableViewCellSwipeDelete::adjustEditViewFrame(cell, CGRectMake(0, 0, 0, 48));  // no confirmation view
    EXPECT_EQ(cell->tag(), 0);
}

}  // namespace

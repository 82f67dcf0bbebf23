// The empty-state view: shown only at no items, centred at its content's size or covering the list.
#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"

namespace {

TEST(EmptyStateViewTest, ItShowsAtNoItemsCentredOrCovering) {
    auto list = NSAlloc<UIScrollView>();
    list->initWithFrame(CGRectMake(0, 0, 300, 200));
    auto empty = EmptyStateView::emptyViewWithImage("", "Nothing here", "");
    empty->setImageSize(CGSizeMake(100, 80));
    empty->setTitleOffset(-6);
    empty->setCoversWholeView(false);
    empty->attachTo(list);
    EXPECT_EQ(empty->superview(), list);
    EXPECT_TRUE(empty->detailLabel()->isHidden());
    empty->updateForItemCount(3);
    EXPECT_TRUE(empty->isHidden());
    empty->updateForItemCount(0);
    EXPECT_FALSE(empty->isHidden());
    const CGRect frame = empty->frame();
    EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width / 2, 150);
    EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height / 2, 100);
    EXPECT_LT(frame.size.width, 300);
    EXPECT_DOUBLE_EQ(empty->imageView()->frame().size.width, 100);
    EXPECT_DOUBLE_EQ(empty->titleLabel()->frame().origin.y, CGRectGetMaxY(empty->imageView()->frame()) - 6);
    empty->setCoversWholeView(true);
    empty->updateForItemCount(0);
    EXPECT_TRUE(CGRectEqualToRect(empty->frame(), list->bounds()));
}

// The offset moves the content from the list's middle in both modes, also when it changes after the view was
// placed (a header above the list arriving later), and back at 0.
TEST(EmptyStateViewTest, TheVerticalOffsetMovesTheContentAtOnce) {
    for (const bool covers : {false, true}) {
        SCOPED_TRACE(covers);
        auto list = NSAlloc<UIScrollView>();
        list->initWithFrame(CGRectMake(0, 0, 300, 400));
        auto empty = EmptyStateView::emptyViewWithImage("", "Nothing here", "");
        empty->setImageSize(CGSizeMake(100, 80));
        empty->setCoversWholeView(covers);
        empty->attachTo(list);
        empty->updateForItemCount(0);
        const CGFloat middle = covers ? empty->imageView()->frame().origin.y : empty->frame().origin.y;
        const struct {
            CGFloat offset;
        } cases[] = {{80}, {-30}, {0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.offset);
            empty->setVerticalOffset(c.offset);
            empty->layoutIfNeeded();
            EXPECT_DOUBLE_EQ(empty->verticalOffset(), c.offset);
            if (covers) {
                EXPECT_TRUE(CGRectEqualToRect(empty->frame(), list->bounds()));
                EXPECT_DOUBLE_EQ(empty->imageView()->frame().origin.y, middle + c.offset);
            } else {
                EXPECT_DOUBLE_EQ(empty->frame().origin.y, middle + c.offset);
                EXPECT_DOUBLE_EQ(empty->imageView()->frame().origin.y, 0);
            }
        }
        // A later count keeps the offset it was given.
        empty->setVerticalOffset(50);
        empty->updateForItemCount(0);
        EXPECT_DOUBLE_EQ(covers ? empty->imageView()->frame().origin.y : empty->frame().origin.y, middle + 50);
    }
}

}  // namespace

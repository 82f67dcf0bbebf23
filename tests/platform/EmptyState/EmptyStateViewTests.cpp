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

}  // namespace

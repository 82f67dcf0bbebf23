/*
 * Checks that a grouped table's estimated section header and footer heights start at 0 and that
 * each setter changes its own value, told apart by 28 and 12.
 */
#include <gtest/gtest.h>

#include "UIKit/UITableView.h"

TEST(UITableViewEstimatedSectionHeights, AreZeroUntilSetAndKeptAsSet) {
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 320, 480), UITableViewStyleGrouped);
    EXPECT_EQ(table->estimatedSectionHeaderHeight(), 0);
    EXPECT_EQ(table->estimatedSectionFooterHeight(), 0);
    table->setEstimatedSectionHeaderHeight(28);
    table->setEstimatedSectionFooterHeight(12);
    EXPECT_EQ(table->estimatedSectionHeaderHeight(), 28);
    EXPECT_EQ(table->estimatedSectionFooterHeight(), 12);
}

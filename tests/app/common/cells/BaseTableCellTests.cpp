/*
 * Checks that the table cell base gives a subclass its own identifier, height, registration and
 * model storage, with a height in place of the collection cell's size.
 */
#include <gtest/gtest.h>

#include "UIKit/UITableView.h"
#include "common/cells/BaseTableCell.h"

namespace {

class SAPlainRowCell : public BaseTableCellOf<SAPlainRowCell> {
public:
    // This replaces the base height of 1, which a subclass without its own method would keep.
    static CGFloat cellHeight() { return 60; }
};

}  // namespace

TEST(BaseTableCellTest, TheTableTwinWorksTheSameWay) {
    EXPECT_EQ(SAPlainRowCell::cellIdentifier(), "SAPlainRowCell");
    EXPECT_DOUBLE_EQ(SAPlainRowCell::cellHeight(), 60);
    EXPECT_DOUBLE_EQ(BaseTableCell::cellHeight(), 1);
    EXPECT_TRUE(BaseTableCell::cellSizeByClass().boolValue());
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 375, 600), UITableViewStylePlain);
    // Registering comes first, since dequeuing looks the class up by the same identifier.
    SAPlainRowCell::registerCellInTableView(table);
    auto cell = SAPlainRowCell::cellWithIndexPath(NSIndexPath::indexPathForRow(0, 0), table);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "SAPlainRowCell");
    auto model = NSNew<NSObject>();
    cell->updateWithModel(model);
    EXPECT_EQ(cell->model(), model);
}

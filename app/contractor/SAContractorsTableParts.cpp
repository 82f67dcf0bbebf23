#include "contractor/SAContractorsTableParts.h"

#include "PLXUIKit/UIColor+LVColor.h"

namespace SAContractorsTableParts {

UITableView::Ptr greyPlainTable(CGFloat rowHeight) {
    auto table = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    table->setRowHeight(rowHeight);
    table->setEstimatedRowHeight(0);
    table->setEstimatedSectionHeaderHeight(0);
    table->setEstimatedSectionFooterHeight(0);
    return table;
}

}  // namespace SAContractorsTableParts

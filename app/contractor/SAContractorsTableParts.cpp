/*
 * Makes a remote-operation table and paints it page grey. It starts with a zero frame, so the page
 * must size it.
 */
#include "contractor/SAContractorsTableParts.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "contractor/SARemoteOperationPageParts.h"

namespace SAContractorsTableParts {

UITableView::Ptr greyPlainTable(CGFloat rowHeight) {
    auto table = SARemoteOperationPageParts::makeTable(CGRectZero, rowHeight);
    table->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    return table;
}

}  // namespace SAContractorsTableParts

#pragma once
// The plain grey list of the contractor's own pages (the mode switch, the user centre): no separators, the
// page grey "#F7F7F8", fixed rows, no estimated heights.

#include "UIKit/UITableView.h"

namespace SAContractorsTableParts {

UITableView::Ptr greyPlainTable(CGFloat rowHeight);

}  // namespace SAContractorsTableParts

#pragma once
// The refresh header of a scroll view: setting one adds it as the scroll view's first subview (and
// takes the old one away); the scroll view keeps it.

#include "MJRefresh/MJRefreshHeader.h"

namespace MJRefresh {

MJRefreshHeader::Ptr mj_header(UIScrollView& scrollView);
void setMj_header(UIScrollView& scrollView, MJRefreshHeader::Ptr header);

}  // namespace MJRefresh

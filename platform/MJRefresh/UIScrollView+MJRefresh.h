#pragma once
// The refresh header of a scroll view: setting one adds it as the scroll view's first subview (and
// takes the old one away); the scroll view keeps it.

#include "MJRefresh/MJRefreshAutoFooter.h"
#include "MJRefresh/MJRefreshHeader.h"

namespace MJRefresh {

MJRefreshHeader::Ptr mj_header(UIScrollView& scrollView);
void setMj_header(UIScrollView& scrollView, MJRefreshHeader::Ptr header);
// The load-more footer: added as a subview below the content; the scroll view keeps it.
MJRefreshAutoFooter::Ptr mj_footer(UIScrollView& scrollView);
void setMj_footer(UIScrollView& scrollView, MJRefreshAutoFooter::Ptr footer);

}  // namespace MJRefresh

#include "MJRefresh/UIScrollView+MJRefresh.h"

namespace MJRefresh {

namespace {
const std::string kHeaderKey = "MJRefreshHeaderKey";
}  // namespace

MJRefreshHeader::Ptr mj_header(UIScrollView& scrollView) {
    auto* header = scrollView.associatedValueAs<MJRefreshHeader::Ptr>(kHeaderKey);
    return header ? *header : nullptr;
}

void setMj_header(UIScrollView& scrollView, MJRefreshHeader::Ptr header) {
    auto old = mj_header(scrollView);
    if (old == header) return;
    if (old) old->removeFromSuperview();
    if (header) scrollView.insertSubview(header, 0);
    scrollView.setAssociatedValue(kHeaderKey, header);
}

}  // namespace MJRefresh

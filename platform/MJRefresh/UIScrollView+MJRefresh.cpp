/*
 * Attaches a refresh header and a load-more footer to a scroll view as associated values, so the
 * scroll view class needs no fields for them. Each setter finds the current one through its
 * getter, takes it out of the view, adds the new one and then stores it.
 */
#include "MJRefresh/UIScrollView+MJRefresh.h"

namespace MJRefresh {

namespace {
const std::string kHeaderKey = "MJRefreshHeaderKey";
const std::string kFooterKey = "MJRefreshFooterKey";
}  // namespace

MJRefreshHeader::Ptr mj_header(UIScrollView& scrollView) {
    auto* header = scrollView.associatedValueAs<MJRefreshHeader::Ptr>(kHeaderKey);
    return header ? *header : nullptr;
}

void setMj_header(UIScrollView& scrollView, MJRefreshHeader::Ptr header) {
    auto old = mj_header(scrollView);
    // Setting the same header again must not remove and reinsert it.
    if (old == header) return;
    if (old) old->removeFromSuperview();
    // Index 0 puts the header behind the other subviews.
    if (header) scrollView.insertSubview(header, 0);
    scrollView.setAssociatedValue(kHeaderKey, header);
}

MJRefreshAutoFooter::Ptr mj_footer(UIScrollView& scrollView) {
    auto* footer = scrollView.associatedValueAs<MJRefreshAutoFooter::Ptr>(kFooterKey);
    return footer ? *footer : nullptr;
}

void setMj_footer(UIScrollView& scrollView, MJRefreshAutoFooter::Ptr footer) {
    auto old = mj_footer(scrollView);
    if (old == footer) return;
    if (old) old->removeFromSuperview();
    if (footer) scrollView.addSubview(footer);
    scrollView.setAssociatedValue(kFooterKey, footer);
}

}  // namespace MJRefresh

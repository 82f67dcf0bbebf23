/*
 * Keeps a titled row below a scroll view's content and starts a refresh from scrolling or from the
 * end of a pan. An offset change first places the row again, then may move the state to
 * refreshing. setState does the rest: it swaps the title, queues the refreshing block and runs the
 * end completion. Both triggers act only from idle, so a running refresh or the no-more-data state
 * holds off further loads.
 */
#include "MJRefresh/MJRefreshAutoFooter.h"

#include <algorithm>

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIPanGestureRecognizer.h"

MJRefreshAutoFooter::Ptr MJRefreshAutoFooter::footerWithRefreshingBlock(RefreshingBlock block, MJRefreshFooterStyle style) {
    auto footer = NSNew<MJRefreshAutoFooter>();
    footer->setRefreshingBlock(std::move(block));
    footer->setStyle(style);
    return footer;
}

void MJRefreshAutoFooter::initWithFrame(CGRect frame) {
    MJRefreshComponent::initWithFrame(frame);
    CGRect f = this->frame();
    f.size.height = MJRefreshFooterHeight;
    setFrame(f);
    _stateLabel = UILabel::labelWithFrame(CGRectZero);
    _stateLabel->setFont(UIFont::boldSystemFontOfSize(14));
    _stateLabel->setTextColor(UIColor::colorWithWhite(0.35, 1));
    _stateLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(_stateLabel);
    _titles[MJRefreshStateIdle] = "Tap or pull up to load more";
    _titles[MJRefreshStateRefreshing] = "Loading more data...";
    _titles[MJRefreshStateNoMoreData] = "No more data";
    _stateLabel->setText(_titles[MJRefreshStateIdle]);
}

void MJRefreshAutoFooter::setTitle(const std::string& title, MJRefreshState state) {
    // The state indexes the six-slot title array directly; slot 0 stays unused because states
    // start at 1.
    if (state < 1 || state > 5) return;
    _titles[state] = title;
    if (this->state() == state) _stateLabel->setText(title);
}

void MJRefreshAutoFooter::layoutSubviews() {
    MJRefreshComponent::layoutSubviews();
    placeBelowContent();
    _stateLabel->setFrame(bounds());
}

void MJRefreshAutoFooter::placeBelowContent() {
    auto scroll = scrollView();
    if (!scroll) return;
    CGRect frame = this->frame();
    frame.origin.y = scroll->contentSize().height;
    frame.size.width = scroll->bounds().size.width;
    setFrame(frame);
    // The row has room of its own below the content.
    if (!_insetAdded) {
        // Placement is repeated on offset changes and layout passes, so the flag is what stops the
        // bottom inset from growing by another 44 points each time.
        UIEdgeInsets inset = scroll->contentInset();
        inset.bottom += frame.size.height;
        scroll->setContentInset(inset);
        _insetAdded = true;
    }
}

CGFloat MJRefreshAutoFooter::shownHeight(UIScrollView& scrollView) const {
    // With offset 460, a view 600 high and content 1000 high, the result is 1060 - 1000 = 60. It
    // is negative while the content's end is still below the view.
    const CGFloat visibleBottom = scrollView.contentOffset().y + scrollView.bounds().size.height;
    return visibleBottom - scrollView.contentSize().height;
}

void MJRefreshAutoFooter::setState(MJRefreshState state) {
    const MJRefreshState old = this->state();
    // Without this return, a repeated refreshing state would queue the refreshing block a second
    // time.
    if (old == state) return;
    MJRefreshComponent::setState(state);
    // Pulling and will-refresh borrow the idle title.
    const std::string& title = _titles[state == MJRefreshStatePulling || state == MJRefreshStateWillRefresh ? MJRefreshStateIdle : state];
    _stateLabel->setText(title);
    if (state == MJRefreshStateRefreshing) executeRefreshingCallback();
    // Also runs when a refresh ends in no more data, so the end completion is not tied to idle.
    if (old == MJRefreshStateRefreshing && state != MJRefreshStateRefreshing) finishEnding();
}

void MJRefreshAutoFooter::scrollViewContentOffsetDidChange(UIScrollView& scrollView) {
    placeBelowContent();
    if (state() != MJRefreshStateIdle || _style != MJRefreshFooterStyle::Auto || isHidden()) return;
    // Only once the content fills the view and the user moved it: a short list does not page by itself.
    if (scrollView.contentSize().height < scrollView.bounds().size.height) return;
    if (shownHeight(scrollView) > 0) setState(MJRefreshStateRefreshing);
}

void MJRefreshAutoFooter::scrollViewPanStateDidChange(UIScrollView& scrollView) {
    if (state() != MJRefreshStateIdle || isHidden()) return;
    const auto pan = scrollView.panGestureRecognizer();
    if (!pan || pan->state() != UIGestureRecognizerStateEnded) return;
    // The back style needs more than the whole row, over 44 points at the default height; the auto
    // style takes anything above 0.
    const CGFloat needed = _style == MJRefreshFooterStyle::Back ? frame().size.height : 0;
    if (shownHeight(scrollView) > needed) setState(MJRefreshStateRefreshing);
}

void MJRefreshAutoFooter::endRefreshingWithNoMoreData() { setState(MJRefreshStateNoMoreData); }

void MJRefreshAutoFooter::resetNoMoreData() {
    if (state() == MJRefreshStateNoMoreData) setState(MJRefreshStateIdle);
}

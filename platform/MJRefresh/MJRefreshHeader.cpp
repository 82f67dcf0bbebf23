/*
 * Sits above a scroll view's content and turns a pull beyond its own height into a refresh. During
 * a drag, offset changes switch the state between idle and pulling; letting go while pulling calls
 * beginRefreshing. setState then enlarges the top inset to hold the header in view, and on the way
 * back to idle removes that room and stores the update time. _insetTDelta carries the amount to
 * undo from one step to the other.
 */
#include "MJRefresh/MJRefreshHeader.h"

#include <algorithm>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSUserDefaults.h"

MJRefreshHeader::Ptr MJRefreshHeader::headerWithRefreshingBlock(RefreshingBlock block) {
    auto header = NSNew<MJRefreshHeader>();
    header->setRefreshingBlock(std::move(block));
    return header;
}

void MJRefreshHeader::initWithFrame(CGRect frame) {
    MJRefreshComponent::initWithFrame(frame);
    CGRect f = this->frame();
    f.size.height = MJRefreshHeaderHeight;
    setFrame(f);
}

void MJRefreshHeader::setLastUpdatedTimeKey(const std::string& key) {
    _lastUpdatedTimeKey = key;
    lastUpdatedTimeKeyDidChange();
}

std::optional<NSDate> MJRefreshHeader::lastUpdatedTime() const {
    const PlistValue value = NSUserDefaults::standardUserDefaults()->objectForKey(_lastUpdatedTimeKey);
    if (value.isNull()) return std::nullopt;
    return value.dateValue();
}

void MJRefreshHeader::setIgnoredScrollViewContentInsetTop(CGFloat inset) {
    _ignoredScrollViewContentInsetTop = inset;
    placeAboveContent();
}

void MJRefreshHeader::placeAboveContent() {
    CGRect frame = this->frame();
    // Content starts at y = 0, so a header 54 high lies at -54; an ignored inset of 20 lifts it to
    // -74.
    frame.origin.y = -frame.size.height - _ignoredScrollViewContentInsetTop;
    setFrame(frame);
}

void MJRefreshHeader::layoutSubviews() {
    MJRefreshComponent::layoutSubviews();
    placeAboveContent();
}

void MJRefreshHeader::scrollViewContentOffsetDidChange(UIScrollView& scrollView) {
    if (state() == MJRefreshStateRefreshing) {
        // Scrolled while refreshing: the header keeps its room only while it is in view.
        const CGFloat top = scrollViewOriginalInset().top;
        // Clamps the inset between the original top and that top plus the header. With top 20 and
        // height 54, offset -50 gives 50 and a delta of -30, offset -100 is capped at 74, and
        // offset 10 gives 20.
        CGFloat insetT = std::max(-scrollView.contentOffset().y, top);
        insetT = std::min(insetT, frame().size.height + top);
        _insetTDelta = top - insetT;
        UIEdgeInsets inset = scrollView.contentInset();
        // The part of the adjusted inset that does not come from contentInset; it is subtracted
        // because only contentInset can be written.
        const CGFloat adjustment = scrollView.adjustedContentInset().top - inset.top;
        if (inset.top != insetT - adjustment) {
            inset.top = insetT - adjustment;
            scrollView.setContentInset(inset);
        }
        return;
    }
    // Recorded only outside refreshing, when the inset does not include the room made for the
    // header. setState measures from this value.
    setScrollViewOriginalInset(scrollView.adjustedContentInset());
    const CGFloat offsetY = scrollView.contentOffset().y;
    const CGFloat happenOffsetY = -scrollViewOriginalInset().top;
    if (offsetY > happenOffsetY) return;  // the header is out of view
    const CGFloat height = frame().size.height;
    // With top 20 and height 54 the header starts to show at -20 and the threshold is -74. Offset
    // -47 gives 27 / 54 = 0.5; exactly -74 is still idle, and -75 switches to pulling.
    const CGFloat normal2pullingOffsetY = happenOffsetY - height;
    const CGFloat percent = height > 0 ? (happenOffsetY - offsetY) / height : 0;
    if (scrollView.isDragging()) {
        setPullingPercent(percent);
        if (state() == MJRefreshStateIdle && offsetY < normal2pullingOffsetY) {
            setState(MJRefreshStatePulling);
        } else if (state() == MJRefreshStatePulling && offsetY >= normal2pullingOffsetY) {
            setState(MJRefreshStateIdle);
        }
    } else if (state() == MJRefreshStatePulling) {
        // Release may be noticed here or in the pan handler. Whichever comes first moves the state
        // out of pulling, so the other does not start a second refresh.
        beginRefreshing();
    } else if (percent < 1) {
        setPullingPercent(percent);
    }
}

void MJRefreshHeader::scrollViewPanStateDidChange(UIScrollView& scrollView) {
    // Released while pulling: refresh at once, before the content springs back.
    const auto panState = scrollView.panGestureRecognizer()->state();
    if ((panState == UIGestureRecognizerStateEnded || panState == UIGestureRecognizerStateCancelled) &&
        state() == MJRefreshStatePulling) {
        beginRefreshing();
    }
}

void MJRefreshHeader::setState(MJRefreshState newState) {
    const MJRefreshState oldState = state();
    if (newState == oldState) return;
    // Stored before the inset and offset are touched, since those writes can lead back into the
    // offset handler, which chooses its branch by state.
    MJRefreshComponent::setState(newState);
    auto scrollView = this->scrollView();
    auto weakSelf = NSWeak(this);
    if (newState == MJRefreshStateIdle) {
        // Falling back from pulling made no room and loaded nothing, so there is no inset to undo
        // and no time to store.
        if (oldState != MJRefreshStateRefreshing) return;
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue(NSDate::date()), _lastUpdatedTimeKey);
        lastUpdatedTimeKeyDidChange();
        if (scrollView) {
            UIEdgeInsets inset = scrollView->contentInset();
            // The delta is zero or negative, so adding it shrinks the inset: 74 + -54 gives 20
            // again.
            inset.top += _insetTDelta;
            _insetTDelta = 0;
            const CGPoint offset = scrollView->contentOffset();
            scrollView->setContentInset(inset);
            // Keep the content where it is, then let it slide up into the old inset.
            scrollView->setContentOffset(offset);
            scrollView->setContentOffset(CGPointMake(offset.x, -scrollView->adjustedContentInset().top), true);
        }
        if (isAutomaticallyChangeAlpha()) setAlpha(0);
        // The end completion and the reset of the pull wait 0.4 seconds, giving the content time
        // to slide back.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(MJRefreshSlowAnimationDuration * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), [weakSelf] {
                           auto me = weakSelf.lock();
                           if (!me) return;
                           me->setPullingPercent(0);
                           me->finishEnding();
                       });
    } else if (newState == MJRefreshStateRefreshing) {
        if (scrollView) {
            // An original top of 20 and a height of 54 give 74: the delta becomes -54, and
            // scrolling to offset -74 shows the whole header.
            const CGFloat top = scrollViewOriginalInset().top + frame().size.height;
            UIEdgeInsets inset = scrollView->contentInset();
            const CGFloat adjustment = scrollView->adjustedContentInset().top - inset.top;
            _insetTDelta = scrollViewOriginalInset().top - top;
            inset.top = top - adjustment;
            scrollView->setContentInset(inset);
            scrollView->setContentOffset(CGPointMake(scrollView->contentOffset().x, -top), true);
        }
        // Holds the refreshing block back 0.25 seconds while the header moves into place; the weak
        // reference drops the call if the header is gone by then.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(MJRefreshFastAnimationDuration * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), [weakSelf] {
                           if (auto me = weakSelf.lock()) me->executeRefreshingCallback();
                       });
    }
}

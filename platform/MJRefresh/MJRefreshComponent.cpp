/*
 * Ties a refresh control to the scroll view it is added to, and holds the state and callbacks its
 * subclasses build on. A change of superview detaches from the old scroll view and attaches to the
 * new one, after which offset and pan events reach the virtual hooks unless the control is hidden.
 * Beginning and ending a refresh go through the virtual setState; the subclass override decides
 * when the refreshing block and the end completion run.
 */
#include "MJRefresh/MJRefreshComponent.h"

#include "Foundation/NSDispatch.h"

namespace {
// Adding and removing the pan target must use the same key, or detach would not find what attach
// registered.
const std::string kPanAction = "MJRefreshPanStateDidChange";
}  // namespace

void MJRefreshComponent::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    setBackgroundColor(UIColor::clearColor());
}

void MJRefreshComponent::willMoveToSuperview(const UIView::Ptr& newSuperview) {
    UIView::willMoveToSuperview(newSuperview);
    // Must come before attach, which overwrites _scrollView and with it the only way back to the
    // old view's observer and pan target.
    detach();
    if (auto scrollView = std::dynamic_pointer_cast<UIScrollView>(newSuperview)) attach(scrollView);
}

void MJRefreshComponent::attach(const std::shared_ptr<UIScrollView>& scrollView) {
    _scrollView = scrollView;
    CGRect frame = this->frame();
    // Cancels the left inset so the control spans the full width: an inset of 10 gives x = -10.
    frame.origin.x = -scrollView->contentInset().left;
    frame.size.width = scrollView->bounds().size.width;
    setFrame(frame);
    scrollView->setAlwaysBounceVertical(true);
    _scrollViewOriginalInset = scrollView->adjustedContentInset();
    // The scroll view's side holds these closures, so weak references keep them from prolonging
    // the life of the control or the view.
    auto weakSelf = NSWeak(this);
    std::weak_ptr<UIScrollView> weakView = scrollView;
    scrollView->addContentOffsetObserver(this, [weakSelf, weakView](CGPoint, CGPoint) {
        auto me = weakSelf.lock();
        auto view = weakView.lock();
        if (me && view && !me->isHidden()) me->scrollViewContentOffsetDidChange(*view);
    });
    scrollView->panGestureRecognizer()->addTarget(
        self<NSObject>(),
        [weakSelf](UIGestureRecognizer&) {
            auto me = weakSelf.lock();
            auto view = me ? me->scrollView() : nullptr;
            if (view && !me->isHidden()) me->scrollViewPanStateDidChange(*view);
        },
        kPanAction);
}

void MJRefreshComponent::detach() {
    auto scrollView = _scrollView.lock();
    _scrollView.reset();
    if (!scrollView) return;
    scrollView->removeContentOffsetObserver(this);
    scrollView->panGestureRecognizer()->removeTarget(self<NSObject>(), kPanAction);
}

void MJRefreshComponent::didMoveToWindow() {
    UIView::didMoveToWindow();
    // Picks up a refresh that beginRefreshing parked while there was no window.
    if (_state == MJRefreshStateWillRefresh && window()) setState(MJRefreshStateRefreshing);
}

void MJRefreshComponent::setState(MJRefreshState state) {
    _state = state;
    setNeedsLayout();
}

void MJRefreshComponent::setPullingPercent(CGFloat percent) {
    _pullingPercent = percent;
    // The percentage is still stored, but a refreshing control keeps its alpha.
    if (isRefreshing()) return;
    if (_automaticallyChangeAlpha) setAlpha(percent);
}

void MJRefreshComponent::setAutomaticallyChangeAlpha(bool change) {
    _automaticallyChangeAlpha = change;
    if (isRefreshing()) return;
    setAlpha(change ? _pullingPercent : 1);
}

void MJRefreshComponent::beginRefreshing() {
    UIView::animateWithDuration(MJRefreshFastAnimationDuration, [this] { setAlpha(1); });
    _pullingPercent = 1;
    if (window()) {
        setState(MJRefreshStateRefreshing);
    } else if (_state != MJRefreshStateRefreshing) {
        setState(MJRefreshStateWillRefresh);
    }
}

void MJRefreshComponent::beginRefreshingWithCompletionBlock(RefreshingBlock completion) {
    _beginRefreshingCompletionBlock = std::move(completion);
    beginRefreshing();
}

void MJRefreshComponent::endRefreshing() {
    auto weakSelf = NSWeak(this);
    dispatch_async(dispatch_get_main_queue(), [weakSelf] {
        // The state is examined when the queued block runs, not when endRefreshing was called.
        auto me = weakSelf.lock();
        if (!me) return;
        if (me->_state == MJRefreshStateIdle) {
            // Nothing to end: the completion still runs, once.
            me->finishEnding();
            return;
        }
        me->setState(MJRefreshStateIdle);
    });
}

void MJRefreshComponent::endRefreshingWithCompletionBlock(RefreshingBlock completion) {
    _endRefreshingCompletionBlock = std::move(completion);
    endRefreshing();
}

void MJRefreshComponent::finishEnding() {
    // The slot is emptied before the call, so the completion cannot run twice and may itself
    // install a new one.
    if (auto completion = std::exchange(_endRefreshingCompletionBlock, nullptr)) completion();
}

void MJRefreshComponent::executeRefreshingCallback() {
    auto weakSelf = NSWeak(this);
    dispatch_async(dispatch_get_main_queue(), [weakSelf] {
        auto me = weakSelf.lock();
        if (!me) return;
        if (me->_refreshingBlock) me->_refreshingBlock();
        // Unlike the end completion this one is not cleared, so it runs again on later refreshes
        // until replaced.
        if (me->_beginRefreshingCompletionBlock) me->_beginRefreshingCompletionBlock();
    });
}

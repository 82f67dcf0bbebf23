#pragma once
// The base of the refresh controls: a view attached to a scroll view (added as its subview) that
// follows the scroll view's offset and its pan, and runs the refreshing block when it refreshes.
//
// States: idle (1), pulling (2: released now, it would refresh), refreshing (3), will refresh (4:
// asked to refresh before it was on screen), no more data (5). The refreshing block and the begin
// completion run on the main queue once the refreshing state is reached; endRefreshing returns to idle
// on the main queue, and its completion block runs once the control has finished ending, also when
// it was not refreshing at all. Main thread only.

#include <functional>
#include <memory>

#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"

enum MJRefreshState : NSInteger {
    MJRefreshStateIdle = 1,
    MJRefreshStatePulling,
    MJRefreshStateRefreshing,
    MJRefreshStateWillRefresh,
    MJRefreshStateNoMoreData,
};

inline constexpr CGFloat MJRefreshHeaderHeight = 54;
inline constexpr NSTimeInterval MJRefreshFastAnimationDuration = 0.25;
inline constexpr NSTimeInterval MJRefreshSlowAnimationDuration = 0.4;

class MJRefreshComponent : public UIView {
public:
    using Ptr = std::shared_ptr<MJRefreshComponent>;
    using RefreshingBlock = std::function<void()>;

    void initWithFrame(CGRect frame) override;

    const RefreshingBlock& refreshingBlock() const { return _refreshingBlock; }
    void setRefreshingBlock(RefreshingBlock block) { _refreshingBlock = std::move(block); }
    void setBeginRefreshingCompletionBlock(RefreshingBlock block) { _beginRefreshingCompletionBlock = std::move(block); }
    void setEndRefreshingCompletionBlock(RefreshingBlock block) { _endRefreshingCompletionBlock = std::move(block); }

    void beginRefreshing();
    void beginRefreshingWithCompletionBlock(RefreshingBlock completion);
    void endRefreshing();
    void endRefreshingWithCompletionBlock(RefreshingBlock completion);
    // Refreshing or about to.
    bool isRefreshing() const { return _state == MJRefreshStateRefreshing || _state == MJRefreshStateWillRefresh; }

    MJRefreshState state() const { return _state; }
    // Subclasses show the state; the same state again changes nothing.
    virtual void setState(MJRefreshState state);
    // How far the control has been pulled into view, 0 to 1.
    CGFloat pullingPercent() const { return _pullingPercent; }
    virtual void setPullingPercent(CGFloat percent);
    // Fades the control in with the pull.
    bool isAutomaticallyChangeAlpha() const { return _automaticallyChangeAlpha; }
    void setAutomaticallyChangeAlpha(bool change);

    std::shared_ptr<UIScrollView> scrollView() const { return _scrollView.lock(); }
    // The scroll view's adjusted inset when the control was attached or last left refreshing.
    UIEdgeInsets scrollViewOriginalInset() const { return _scrollViewOriginalInset; }

    void willMoveToSuperview(const UIView::Ptr& newSuperview) override;
    void didMoveToWindow() override;

protected:
    virtual void scrollViewContentOffsetDidChange(UIScrollView&) {}
    virtual void scrollViewPanStateDidChange(UIScrollView&) {}
    // Runs the refreshing block and the begin completion on the main queue.
    void executeRefreshingCallback();
    // Runs (once) the end completion of the current end, if any.
    void finishEnding();
    void setScrollViewOriginalInset(UIEdgeInsets inset) { _scrollViewOriginalInset = inset; }

private:
    void attach(const std::shared_ptr<UIScrollView>& scrollView);
    void detach();

    RefreshingBlock _refreshingBlock;
    RefreshingBlock _beginRefreshingCompletionBlock;
    RefreshingBlock _endRefreshingCompletionBlock;
    MJRefreshState _state = MJRefreshStateIdle;
    CGFloat _pullingPercent = 0;
    bool _automaticallyChangeAlpha = false;
    std::weak_ptr<UIScrollView> _scrollView;
    UIEdgeInsets _scrollViewOriginalInset{};
};

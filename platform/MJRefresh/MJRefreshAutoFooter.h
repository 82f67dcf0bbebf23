#pragma once
// The load-more footer of a scroll view: a row below the content. The auto style refreshes as soon as the
// row comes into view while the user drags or scrolls (or when beginRefreshing is sent); the back style only
// when it is pulled fully into view and released. endRefreshingWithNoMoreData shows the no-more-data title and
// refreshes no more until resetNoMoreData. A footer is hidden while the content does not fill the scroll view
// when automaticallyHidden is set. Main thread only.

#include <memory>
#include <string>

#include "MJRefresh/MJRefreshComponent.h"
#include "UIKit/UILabel.h"

inline constexpr CGFloat MJRefreshFooterHeight = 44;

enum class MJRefreshFooterStyle { Auto, Back };

class MJRefreshAutoFooter : public MJRefreshComponent {
public:
    using Ptr = std::shared_ptr<MJRefreshAutoFooter>;

    static Ptr footerWithRefreshingBlock(RefreshingBlock block, MJRefreshFooterStyle style = MJRefreshFooterStyle::Auto);
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void setState(MJRefreshState state) override;

    MJRefreshFooterStyle style() const { return _style; }
    void setStyle(MJRefreshFooterStyle style) { _style = style; }
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    // The title shown in a state (idle, refreshing, no more data).
    void setTitle(const std::string& title, MJRefreshState state);
    const UILabel::Ptr& stateLabel() const { return _stateLabel; }

protected:
    void scrollViewContentOffsetDidChange(UIScrollView& scrollView) override;
    void scrollViewPanStateDidChange(UIScrollView& scrollView) override;

private:
    void placeBelowContent();
    // How much of the footer's row shows at the bottom of the scroll view.
    CGFloat shownHeight(UIScrollView& scrollView) const;

    MJRefreshFooterStyle _style = MJRefreshFooterStyle::Auto;
    UILabel::Ptr _stateLabel;
    std::string _titles[6];
    bool _insetAdded = false;
};

#pragma once
// The pull-to-refresh header: it sits just above the scroll view's content, 54 points high. Dragged
// down past its height it turns pulling; released there it refreshes: the scroll view's top inset grows
// by the header's height (the header stays in view) and the refreshing block runs. Ending animates
// the inset back over 0.4 s, records the time of the update in the user defaults under
// lastUpdatedTimeKey, and then runs the end completion.

#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "MJRefresh/MJRefreshComponent.h"

inline const std::string MJRefreshHeaderLastUpdatedTimeKey = "MJRefreshHeaderLastUpdatedTimeKey";

class MJRefreshHeader : public MJRefreshComponent {
public:
    using Ptr = std::shared_ptr<MJRefreshHeader>;

    static Ptr headerWithRefreshingBlock(RefreshingBlock block);
    void initWithFrame(CGRect frame) override;

    const std::string& lastUpdatedTimeKey() const { return _lastUpdatedTimeKey; }
    void setLastUpdatedTimeKey(const std::string& key);
    // When the last refresh under the key ended; nullopt before the first.
    std::optional<NSDate> lastUpdatedTime() const;
    // Part of the top inset the header should not count (a view above the content).
    CGFloat ignoredScrollViewContentInsetTop() const { return _ignoredScrollViewContentInsetTop; }
    void setIgnoredScrollViewContentInsetTop(CGFloat inset);

    void setState(MJRefreshState state) override;
    void layoutSubviews() override;

protected:
    void scrollViewContentOffsetDidChange(UIScrollView& scrollView) override;
    void scrollViewPanStateDidChange(UIScrollView& scrollView) override;
    // The state label's texts changed with the key's time (subclasses show it).
    virtual void lastUpdatedTimeKeyDidChange() {}

private:
    void placeAboveContent();

    std::string _lastUpdatedTimeKey = MJRefreshHeaderLastUpdatedTimeKey;
    CGFloat _ignoredScrollViewContentInsetTop = 0;
    CGFloat _insetTDelta = 0;  // what refreshing added to the top inset
};

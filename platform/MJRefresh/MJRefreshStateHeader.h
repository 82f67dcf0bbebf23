#pragma once
// A header that shows a title for its state and, below it, the time of the last update. Hiding the
// time label lets the state label take the whole height.

#include <functional>
#include <map>
#include <string>

#include "MJRefresh/MJRefreshHeader.h"
#include "UIKit/UILabel.h"

class MJRefreshStateHeader : public MJRefreshHeader {
public:
    using Ptr = std::shared_ptr<MJRefreshStateHeader>;
    // The time text from the last update (nullopt: none yet).
    using LastUpdatedTimeText = std::function<std::string(std::optional<NSDate> lastUpdatedTime)>;

    static Ptr headerWithRefreshingBlock(RefreshingBlock block);
    void initWithFrame(CGRect frame) override;

    const UILabel::Ptr& stateLabel() const { return _stateLabel; }
    const UILabel::Ptr& lastUpdatedTimeLabel() const { return _lastUpdatedTimeLabel; }
    // The title shown in the state (the current one shows at once).
    void setTitle(const std::string& title, MJRefreshState state);
    std::string titleForState(MJRefreshState state) const;
    void setLastUpdatedTimeText(LastUpdatedTimeText block);
    // Space between the arrow or spinner and the texts.
    CGFloat labelLeftInset() const { return _labelLeftInset; }
    void setLabelLeftInset(CGFloat inset) { _labelLeftInset = inset; setNeedsLayout(); }

    void setState(MJRefreshState state) override;
    void layoutSubviews() override;

protected:
    void lastUpdatedTimeKeyDidChange() override;
    // The wider of the two texts as drawn.
    CGFloat textWidth() const;

private:
    UILabel::Ptr makeLabel();

    UILabel::Ptr _stateLabel;
    UILabel::Ptr _lastUpdatedTimeLabel;
    std::map<MJRefreshState, std::string> _stateTitles;
    LastUpdatedTimeText _lastUpdatedTimeText;
    CGFloat _labelLeftInset = 25;
};

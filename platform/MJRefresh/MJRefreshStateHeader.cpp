/*
 * Keeps two labels in step with the refresh state: a title looked up by state and a line telling
 * when the last update ended. initWithFrame has to run first, since setTitle, setState and
 * layoutSubviews use the labels without a null check. The time line is rebuilt in
 * lastUpdatedTimeKeyDidChange, which setup, a new text block and every real change of state go
 * through.
 */
#include "MJRefresh/MJRefreshStateHeader.h"

#include <algorithm>

#include "Foundation/NSDateFormatter.h"

namespace {

std::string defaultTimeText(std::optional<NSDate> time) {
    if (!time) return "Last updated: No record";
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd");
    // Two times count as the same day when their day texts match, so 23:59 is no longer today two
    // minutes later. A time today reads "Last updated: Today 09:05"; an older one gets its full
    // date and no "Today".
    const bool today = formatter->stringFromDate(*time) == formatter->stringFromDate(NSDate::date());
    formatter->setDateFormat(today ? "HH:mm" : "yyyy-MM-dd HH:mm");
    return std::string("Last updated: ") + (today ? "Today " : "") + formatter->stringFromDate(*time);
}

}  // namespace

MJRefreshStateHeader::Ptr MJRefreshStateHeader::headerWithRefreshingBlock(RefreshingBlock block) {
    auto header = NSNew<MJRefreshStateHeader>();
    header->setRefreshingBlock(std::move(block));
    return header;
}

UILabel::Ptr MJRefreshStateHeader::makeLabel() {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::boldSystemFontOfSize(14));
    label->setTextColor(UIColor::colorWithRed(90 / 255.0, 90 / 255.0, 90 / 255.0, 1));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setBackgroundColor(UIColor::clearColor());
    addSubview(label);
    return label;
}

void MJRefreshStateHeader::initWithFrame(CGRect frame) {
    MJRefreshHeader::initWithFrame(frame);
    _stateLabel = makeLabel();
    _lastUpdatedTimeLabel = makeLabel();
    // Filled before the lookup below, which would otherwise find no title for the starting state.
    _stateTitles = {{MJRefreshStateIdle, "Pull down to refresh"},
                    {MJRefreshStatePulling, "Release to refresh"},
                    {MJRefreshStateRefreshing, "Loading ..."}};
    _stateLabel->setText(titleForState(state()));
    lastUpdatedTimeKeyDidChange();
}

void MJRefreshStateHeader::setTitle(const std::string& title, MJRefreshState forState) {
    _stateTitles[forState] = title;
    if (forState == state()) _stateLabel->setText(title);
    setNeedsLayout();
}

std::string MJRefreshStateHeader::titleForState(MJRefreshState forState) const {
    // A lookup with find adds no entry, which the const method could not do anyway; a state
    // without a title gives an empty string.
    auto it = _stateTitles.find(forState);
    return it == _stateTitles.end() ? std::string() : it->second;
}

void MJRefreshStateHeader::setLastUpdatedTimeText(LastUpdatedTimeText block) {
    _lastUpdatedTimeText = std::move(block);
    lastUpdatedTimeKeyDidChange();
}

void MJRefreshStateHeader::lastUpdatedTimeKeyDidChange() {
    // setLastUpdatedTimeText can be called before initWithFrame has made the label; the block is
    // kept and used when initWithFrame calls this again.
    if (!_lastUpdatedTimeLabel) return;
    const auto time = lastUpdatedTime();
    _lastUpdatedTimeLabel->setText(_lastUpdatedTimeText ? _lastUpdatedTimeText(time) : defaultTimeText(time));
    setNeedsLayout();
}

void MJRefreshStateHeader::setState(MJRefreshState newState) {
    if (newState == state()) return;
    MJRefreshHeader::setState(newState);
    _stateLabel->setText(titleForState(newState));
    // Worked out again on each change, so that a newly recorded time, or a "Today" that has since
    // become yesterday, is shown correctly.
    lastUpdatedTimeKeyDidChange();
}

CGFloat MJRefreshStateHeader::textWidth() const {
    // A hidden label counts as 0, so texts 90 and 160 wide give 160, or 90 once the time label is
    // hidden.
    CGFloat width = _stateLabel->isHidden() ? 0 : _stateLabel->sizeThatFits(CGSizeZero).width;
    if (!_lastUpdatedTimeLabel->isHidden()) width = std::max(width, _lastUpdatedTimeLabel->sizeThatFits(CGSizeZero).width);
    return width;
}

void MJRefreshStateHeader::layoutSubviews() {
    MJRefreshHeader::layoutSubviews();
    if (_stateLabel->isHidden()) return;
    const CGSize size = bounds().size;
    if (_lastUpdatedTimeLabel->isHidden()) {
        _stateLabel->setFrame(CGRectMake(0, 0, size.width, size.height));
    } else {
        // A height of 54 gives the title 0 to 27 and the time 27 to 54.
        const CGFloat half = size.height / 2;
        _stateLabel->setFrame(CGRectMake(0, 0, size.width, half));
        _lastUpdatedTimeLabel->setFrame(CGRectMake(0, half, size.width, size.height - half));
    }
}

/*
 * Couples a vertical time slider on the left with a list of recordings on the right, both read at
 * one marker line. A time from the host goes to the label, the list and the slider; a slider
 * scroll comes back through as_onTimeSliderStandSelectedTime and a list scroll through
 * listCameToRest, and each is passed on to the delegate. _isTimeDragging is raised by a drag of
 * either side and keeps the list from being moved under the user's finger. initWithFrame has to
 * run before the setters, which use the views it builds.
 */
#include "timeline/SATimeSliderBoxVoew.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIImage.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/tools/SATimeSliderTools.h"

namespace {

CGFloat sliderBoxScaled(CGFloat value) { return lvAdaptedWidth(value); }
const char* const kTimeBoxCell = "SABackTimeBoxCell";

struct Span {
    NSDate start, end;
};

// A null record or one that lacks either date has no span; the callers that search the list or
// read a time from it then pass over that record.
std::optional<Span> spanOf(const SAVideoRecordFileModel::Ptr& record) {
    if (!record) return std::nullopt;
    auto start = record->startDate(), end = record->endDate();
    if (!start || !end) return std::nullopt;
    return Span{*start, *end};
}

}  // namespace

// What the screen leaves after the bars, a picture area in proportion to the width and three fixed
// strips. It does not depend on the frame the box is given, so neither does markerTop.
CGFloat SATimeSliderBoxVoew::designHeight() {
    return lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - lvScreenWidth() * 1080 / 1980 -
           lvTabbarSafeBottomMargin() - sliderBoxScaled(44) - sliderBoxScaled(68) - sliderBoxScaled(44);
}

// A design height of 300 puts the marker at 90. The arrow, the time label, the list's header and
// footer and both conversions between list offset and time use this value, so they have to keep
// taking it from here.
CGFloat SATimeSliderBoxVoew::markerTop() { return designHeight() / 5 + 30; }
CGFloat SATimeSliderBoxVoew::rowHeight() { return sliderBoxScaled(92); }
CGFloat SATimeSliderBoxVoew::pictureHeight() { return sliderBoxScaled(84); }

std::string SATimeSliderBoxVoew::clockText(const NSDate& date) {
    return QZCDateFormatter::sharedInstance()->formatterWithString("HH:mm:ss")->stringFromDate(date);
}

void SATimeSliderBoxVoew::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    const CGFloat width = frame.size.width, height = frame.size.height, marker = markerTop();
    const auto me = self<SATimeSliderBoxVoew>();
    // The callbacks below are held by the slider, which the box owns; a strong pointer in them
    // would form a cycle and the box would never be freed.
    std::weak_ptr<SATimeSliderBoxVoew> weak = me;

    _sliderStandView = NSAlloc<SATimeSliderStandView>();
    _sliderStandView->initWithFrame(CGRectMake(0, 0, 107, height));
    _sliderStandView->setBackgroundColor(UIColor::whiteColor());
    _sliderStandView->setTimeDelegate(std::static_pointer_cast<ASTimeSliderStandProtocol>(me));
    _sliderStandView->setScaleMinute(0);
    _sliderStandView->setHidden(true);
    auto pinch = NSNew<UIPinchGestureRecognizer>();
    pinch->addTarget(nullptr, [weak](UIGestureRecognizer& recognizer) {
        auto box = weak.lock();
        if (!box) return;
        box->handlePinch(std::static_pointer_cast<UIPinchGestureRecognizer>(recognizer.shared_from_this()));
    });
    _sliderStandView->addGestureRecognizer(pinch);
    addSubview(_sliderStandView);

    _rightView = NSAlloc<UITableView>();
    _rightView->initWithFrame(CGRectMake(107, 0, width - 107, height), UITableViewStyleGrouped);
    _rightView->setBackgroundColor(UIColor::whiteColor());
    _rightView->setShowsVerticalScrollIndicator(true);
    _rightView->setBounces(false);
    _rightView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Zero turns the table's height estimates off, so that row rectangles and content offsets are
    // exact; moveListToRecord and listCameToRest calculate times from them.
    _rightView->setEstimatedRowHeight(0);
    _rightView->setEstimatedSectionHeaderHeight(0);
    _rightView->setEstimatedSectionFooterHeight(0);
    _rightView->registerClass<SABackTimeBoxCell>(kTimeBoxCell);
    auto footer = NSAlloc<UIView>();
    // Empty space under the rows lets the last one rise towards the marker. With a height of 300,
    // a marker at 90 and an adapted factor of 1 it is 300 - 90 - 15 - 3 = 192; a short frame gives
    // 0 instead of a negative height.
    footer->initWithFrame(CGRectMake(0, 0, width, std::max<CGFloat>(0, height - marker - sliderBoxScaled(15) - 3)));
    _rightView->setTableFooterView(footer);
    _rightView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    _rightView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    addSubview(_rightView);

    // The arrow and the time label are added after the slider and the list, so that they lie over
    // both.
    _sliderArrowView = NSAlloc<UIImageView>();
    _sliderArrowView->initWithFrame(CGRectMake(72, marker - 7, sliderBoxScaled(235), 14));
    _sliderArrowView->setImage(UIImage::imageNamed("pb_video_stand_time_arrow"));
    _sliderArrowView->setHidden(true);
    addSubview(_sliderArrowView);

    _currentDateLab = NSAlloc<SATimeShowLabelView>();
    _currentDateLab->initWithFrame(
        CGRectMake(140, marker - sliderBoxScaled(30) / 2, sliderBoxScaled(93), sliderBoxScaled(30)));
    // Half the label's height, which makes its ends round; the clipping below is what cuts the
    // gradient layer to that shape.
    _currentDateLab->layer()->setCornerRadius(sliderBoxScaled(15));
    _currentDateLab->setClipsToBounds(true);
    _currentDateLab->setHidden(true);
    addSubview(_currentDateLab);

    _alarmView = NSAlloc<SATimeAlarmTypeView>();
    _alarmView->initWithFrame(CGRectMake(width - sliderBoxScaled(10) - sliderBoxScaled(60),
                                         height - sliderBoxScaled(15) - sliderBoxScaled(30), sliderBoxScaled(60),
                                         sliderBoxScaled(30)));
    _alarmView->setHidden(true);
    addSubview(_alarmView);

    _emptyView = EmptyStateView::emptyViewWithImage("vide_record_nodata", NSLocalizedString("tvm_no_record", ""), "");
    _emptyView->setFrame(bounds());
    _emptyView->setCoversWholeView(false);
    _emptyView->setImageSize(CGSizeMake(sliderBoxScaled(110), sliderBoxScaled(92)));
    _emptyView->setTitleOffset(sliderBoxScaled(-6));
    _emptyView->setTitleColor(LVColor::lv_colorWithHexString("#999999"));
    _emptyView->setHidden(true);
    addSubview(_emptyView);

    const void* key = this;
    _sliderStandView->addContentOffsetObserver(key, [weak](CGPoint, CGPoint) {
        auto box = weak.lock();
        // Offset changes made by code are skipped, since setCurrentTime has already written the
        // label; only a user's drag needs the time read back from the slider.
        if (!box || !box->_sliderStandView->isDragging()) return;
        if (auto date = box->_sliderStandView->as_getDateForOffset()) box->_currentDateLab->setText(clockText(*date));
    });
    // Copies the slider's flag, so clearing it on the slider also lets the list follow again.
    _sliderStandView->addIsTimeDraggingObserver(key, [weak](bool dragging) {
        if (auto box = weak.lock()) box->_isTimeDragging = dragging;
    });
}

SATimeSliderBoxVoew::~SATimeSliderBoxVoew() {
    // The slider is missing if initWithFrame never ran. Otherwise both observers go, as their key
    // is this object's address, which means nothing after its end.
    if (!_sliderStandView) return;
    _sliderStandView->removeContentOffsetObserver(this);
    _sliderStandView->removeIsTimeDraggingObserver(this);
}

void SATimeSliderBoxVoew::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    _hisBlockArray = std::move(records);
    const bool some = !_hisBlockArray.empty();
    _emptyView->setHidden(some);
    if (!some) bringSubviewToFront(_emptyView);
    for (const auto& view : {std::static_pointer_cast<UIView>(_alarmView), std::static_pointer_cast<UIView>(_sliderStandView),
                             std::static_pointer_cast<UIView>(_sliderArrowView),
                             std::static_pointer_cast<UIView>(_currentDateLab)})
        view->setHidden(!some);
    _sliderStandView->setHisBlockArray(_hisBlockArray);
    // The last record becomes row 0: of three records, row 0 shows index 2 and row 2 shows index
    // 0. Row numbers in this class always refer to _reverseArr, so the table has to be reloaded
    // whenever it changes.
    _reverseArr.assign(_hisBlockArray.rbegin(), _hisBlockArray.rend());
    _rightView->reloadData();
    // Lays the new rows out at once, so that a time set straight afterwards finds current row
    // rectangles.
    _rightView->layoutIfNeeded();
}

// Changes only the empty view's text and picture; whether it is visible is decided by
// setHisBlockArray.
void SATimeSliderBoxVoew::setNoAbility(bool noAbility) {
    _noAbility = noAbility;
    _emptyView->titleLabel()->setText(NSLocalizedString(noAbility ? "tvm_no_card" : "tvm_no_record", ""));
    _emptyView->imageView()->setImage(UIImage::imageNamed(noAbility ? "vide_record_nocard" : "vide_record_nodata"));
    _emptyView->setNeedsLayout();
}

void SATimeSliderBoxVoew::setCurrentTime(const std::optional<NSDate>& time) {
    _currentTime = time;
    showDateTimeWithDate(time);
    _sliderStandView->setCurrentTime(time);
}

void SATimeSliderBoxVoew::setStepSpace(double stepSpace) {
    _stepSpace = stepSpace;
    _sliderStandView->setStepSpace(stepSpace);
}

void SATimeSliderBoxVoew::setScaleMinute(NSInteger scaleMinute) {
    _scaleMinute = scaleMinute;
    _sliderStandView->setScaleMinute(scaleMinute);
}

void SATimeSliderBoxVoew::handlePinch(const UIPinchGestureRecognizer::Ptr& gesture) { _sliderStandView->setGesture(gesture); }

void SATimeSliderBoxVoew::rightSetContentLabelText(const std::optional<NSDate>& date) {
    if (date) _currentDateLab->setText(clockText(*date));
}

// The label takes the time even during a drag; only the list waits until both flags are down.
// Without a date neither changes.
void SATimeSliderBoxVoew::showDateTimeWithDate(const std::optional<NSDate>& date) {
    rightSetContentLabelText(date);
    if (date && !_isTimeDragging && !_sliderStandView->isTimeDragging()) setRightViewOffsetForDate(*date);
}

// Both ends belong to a record. At 10:10, with records 10:00 to 10:10 and 10:10 to 10:20, the
// later one is found, because it comes first in the reversed order. The result -99 means that no
// record covers the time, and moveListToRecord tests for it.
int SATimeSliderBoxVoew::getDateIndexInHisArr(const NSDate& date) const {
    const double time = date.timeIntervalSince1970();
    for (size_t i = 0; i < _reverseArr.size(); ++i) {
        auto span = spanOf(_reverseArr[i]);
        if (span && span->start.timeIntervalSince1970() <= time && time <= span->end.timeIntervalSince1970())
            return int(i);
    }
    return -99;
}

void SATimeSliderBoxVoew::setRightViewOffsetForDate(const NSDate& date) {
    if (_isTimeDragging) return;
    moveListToRecord(date, false);
}

// Moves the list whatever the drag flag says, on a later turn of the main queue; the weak pointer
// covers a box that is gone by then.
void SATimeSliderBoxVoew::onlySetRightViewOffsetForDate(const NSDate& date) {
    std::weak_ptr<SATimeSliderBoxVoew> weak = self<SATimeSliderBoxVoew>();
    dispatch_async(dispatch_get_main_queue(), [weak, date] {
        if (auto box = weak.lock()) box->moveListToRecord(date, true);
    });
}

void SATimeSliderBoxVoew::moveListToRecord(const NSDate& date, bool whateverTheDrag) {
    if (_reverseArr.empty()) return;
    const int row = getDateIndexInHisArr(date);
    auto host = delegate.lock();
    // Between recordings the list stays where it is and the host hears true; a time inside one is
    // announced with false before the list moves.
    if (row == -99) {
        if (host) host->standTimeSliderOutTime(true);
        return;
    }
    if (host) host->standTimeSliderOutTime(false);
    auto span = spanOf(_reverseArr[size_t(row)]);
    const auto c = SATimeSliderTools::calculateSecondsWithStartDate(span->start, span->end);
    const float d = static_cast<float>(date.timeIntervalSinceDate(span->start));
    // A record without length puts its start on the marker.
    const double part = c > 0 ? double(d) / double(c) : 0;
    // Time runs upwards within a row, from its bottom edge to 8 adapted points below its top. For
    // 10:02:30 in a record from 10:00 to 10:10, part is 150 / 600 = 0.25. With an adapted factor
    // of 1 both forms put the marker 71 below the row's top: 92 - 84 * 0.25 and 8 + 84 * 0.75.
    const CGFloat top = _rightView->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).origin.y;
    const CGFloat offset = whateverTheDrag ? top - markerTop() + rowHeight() - pictureHeight() * part
                                           : top - markerTop() + sliderBoxScaled(8) + pictureHeight() * (1 - part);
    _rightView->setContentOffset(CGPointMake(_rightView->contentOffset().x, offset), true);
}

void SATimeSliderBoxVoew::listCameToRest() {
    if (_reverseArr.empty()) return;
    // The point of the list's content that lies under the marker, in the same coordinates as the
    // row rectangles.
    const CGFloat y = markerTop() + _rightView->contentOffset().y;
    std::optional<NSDate> time;
    // A row's bottom edge is its own, not the next row's: the start of its record lies there, where the list
    // puts a followed start.
    auto path = _rightView->indexPathForRowAtPoint(CGPointMake(0, y));
    const NSInteger rows = NSInteger(_reverseArr.size());
    if (path && path->row > 0 && std::abs(y - _rightView->rectForRowAtIndexPath(*path).origin.y) < 1e-6)
        path = NSIndexPath::indexPathForRow(path->row - 1, 0);
    const auto last = NSIndexPath::indexPathForRow(rows - 1, 0);
    // The lower edge of the last row belongs to no row, so it is given to that row here, as the
    // step above does for the edges between rows.
    if (!path && std::abs(y - CGRectGetMaxY(_rightView->rectForRowAtIndexPath(last))) < 1e-6) path = last;
    if (path && path->row < rows) {
        if (auto span = spanOf(_reverseArr[size_t(path->row)])) {
            const CGFloat bottom = CGRectGetMaxY(_rightView->rectForRowAtIndexPath(*path));
            // Height above the row's bottom, plus 3, becomes seconds from the start. With a 600 s
            // record, a picture height of 84 and the marker 21 above the bottom, 24 * 600 / 84 is
            // 171.4, cut to 171 s.
            const CGFloat above = bottom - y + 3;
            const auto c = SATimeSliderTools::calculateSecondsWithStartDate(span->start, span->end);
            time = span->start.dateByAddingTimeInterval(std::trunc(above * double(c) / pictureHeight()));
        }
    } else {
        // Above the rows the newest record's end, below them the oldest one's start.
        const bool aboveRows = y < _rightView->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y;
        if (auto span = spanOf(aboveRows ? _reverseArr.front() : _reverseArr.back()))
            time = aboveRows ? span->end : span->start;
    }
    // Reached without a time when the chosen record lacks a date; the slider and the host then
    // hear nothing.
    if (!time) return;
    // The slider reports only scrolls and pinches by the user, so this does not come back as a
    // selected time. The host hears of list scrolls through a call of their own.
    _sliderStandView->setCurrentTime(time);
    if (auto host = delegate.lock()) host->timeSliderStandVideoBoxSelectedTime(*time);
}

// The slider's drag flag is normally still up when this arrives, so the label changes at once,
// while the list follows only a time sent after the flag has been cleared.
void SATimeSliderBoxVoew::as_onTimeSliderStandSelectedTime(const std::optional<NSDate>& date) {
    showDateTimeWithDate(date);
    if (auto host = delegate.lock()) host->timeSliderStandSelectedTime(date);
}

void SATimeSliderBoxVoew::as_onTimeSliderStandSelectedScale(NSInteger scaleCode, double stepSpace) {
    if (auto host = delegate.lock()) host->timeSliderStandSelectedScale(scaleCode, stepSpace);
}

void SATimeSliderBoxVoew::timeBoxClickCallBackModel(const SAVideoRecordFileModel::Ptr& model) {
    if (auto host = delegate.lock()) host->timeSliderStandVideoBoxClickFileModel(model);
}

NSInteger SATimeSliderBoxVoew::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(_reverseArr.size()); }

UITableViewCell::Ptr SATimeSliderBoxVoew::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SABackTimeBoxCell>(
        tableView.dequeueReusableCellWithIdentifier(kTimeBoxCell, indexPath));
    // The row is a valid index because the row count is the size of _reverseArr.
    cell->setFileModel(_reverseArr[size_t(indexPath.row)]);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->timeBoxDelegate = std::static_pointer_cast<TimeBoxDelegate>(self<SATimeSliderBoxVoew>());
    return cell;
}

CGFloat SATimeSliderBoxVoew::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return rowHeight(); }
// As tall as the marker is low, so that at offset 0 the first row begins at the marker; the limit
// of 0 matters on a screen so short that markerTop is negative.
CGFloat SATimeSliderBoxVoew::heightForHeaderInSection(UITableView&, NSInteger) { return std::max<CGFloat>(0, markerTop()); }
CGFloat SATimeSliderBoxVoew::heightForFooterInSection(UITableView&, NSInteger) { return 0; }

UIView::Ptr SATimeSliderBoxVoew::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = NSAlloc<UIView>();
    header->initWithFrame(CGRectMake(0, 0, bounds().size.width, std::max<CGFloat>(0, markerTop())));
    return header;
}

// Raises the box's flag but not the slider's, so that listCameToRest can still move the slider,
// whose setCurrentTime does nothing while its own flag is up.
void SATimeSliderBoxVoew::scrollViewWillBeginDragging(UIScrollView&) { _isTimeDragging = true; }

void SATimeSliderBoxVoew::scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) {
    // A list that goes on gliding is handled when it has slowed to a stop, so each scroll picks
    // its time from the final position.
    if (!willDecelerate) listCameToRest();
}

void SATimeSliderBoxVoew::scrollViewDidEndDecelerating(UIScrollView&) { listCameToRest(); }

/*
 * Runs a pop-up month picker: init builds the veil, sheet and grid, show puts them in the key
 * window and hideAlertview takes them out. The shown month lives in the grid's currentPage and the
 * days on offer in _bitMap. setHeder ties the two together by emptying the bitmap and redoing the
 * month row, so the host has to supply marks after it has run. Choosing a day or all dates reports
 * to the weakly held delegate and then closes the view.
 */
#include "messages/list/SAMessageCalendarView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDateComponents.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "timeline/SARTVideoCalendarView.h"

namespace {

CGFloat messageCalendarScaled(CGFloat value) { return lvAdaptedWidth(value); }
UIColor::Ptr messageCalendarInk(CGFloat alpha) {
    return UIColor::colorWithRed(74.0 / 255, 75.0 / 255, 91.0 / 255, alpha);
}
// Year and month as one text, such as 202403 for March 2024, so March of another year does not
// compare equal.
std::string messageCalendarMonthOf(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyyMM"); }

using Action = void (SAMessageCalendarView::*)();

// The closure holds the view weakly because the view owns the button through its subviews. The
// member pointer picks the method that a tap runs.
UIButton::Ptr messageCalendarButton(const std::weak_ptr<SAMessageCalendarView>& weak, Action action) {
    auto made = UIButton::buttonWithType(UIButtonTypeCustom);
    LVButton::setLv_touchAreaInsets(made, UIEdgeInsetsMake(8, 8, 8, 8));
    made->addTarget(nullptr, [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) ((*view).*action)();
    }, UIControlEventTouchUpInside);
    return made;
}

UIButton::Ptr arrow(const std::weak_ptr<SAMessageCalendarView>& weak, const char* image, Action action) {
    auto made = messageCalendarButton(weak, action);
    made->setBackgroundColor(UIColor::clearColor());
    made->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    return made;
}

UIButton::Ptr textButton(const std::weak_ptr<SAMessageCalendarView>& weak, const char* key, const char* colour, Action action) {
    auto made = messageCalendarButton(weak, action);
    made->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
    made->setTitleColor(LVColor::lv_colorWithHexString(colour), UIControlStateNormal);
    made->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    return made;
}

UILabel::Ptr messageCalendarTitle() {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::boldSystemFontOfSize(20));
    label->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}

}  // namespace

void SAMessageCalendarView::init() {
    UIView::init();
    createUI();
}

void SAMessageCalendarView::createUI() {
    const CGFloat width = lvScreenWidth(), height = lvScreenHeight();
    setFrame(CGRectMake(0, 0, width, height));
    std::weak_ptr<SAMessageCalendarView> weak = self<SAMessageCalendarView>();

    _maskView = NSAlloc<UIView>();
    _maskView->initWithFrame(bounds());
    _maskView->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    addSubview(_maskView);
    // Rows are placed from the sheet's top and the grid ends at 110 + 310 = 420 of the 425 scaled
    // points, so the safe-area margin adds empty space below them.
    const CGFloat sheetHeight = messageCalendarScaled(425) + lvTabbarSafeBottomMargin();
    _containerView = NSAlloc<UIView>();
    _containerView->initWithFrame(CGRectMake(0, height - sheetHeight, width, sheetHeight));
    _containerView->setBackgroundColor(UIColor::whiteColor());
    _containerView->setAccessibilityIdentifier("calendarSheet");
    _maskView->addSubview(_containerView);
    RectCorners::setRectCorners(_containerView, UIRectCornerTopLeft | UIRectCornerTopRight, messageCalendarScaled(8));
    // The catcher ends where the sheet begins. A tap above the sheet closes the calendar, while
    // one on the sheet never lands here.
    _tapCatcher = NSAlloc<UIView>();
    _tapCatcher->initWithFrame(CGRectMake(0, 0, width, _containerView->frame().origin.y));
    _tapCatcher->setBackgroundColor(UIColor::clearColor());
    _maskView->addSubview(_tapCatcher);
    LVGesture::addTapGestureRecognizer(_tapCatcher, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto view = weak.lock()) view->hideAlertview();
    });

    _titleLab1 = messageCalendarTitle();
    _titleLab1->setText(NSLocalizedString("msg_calendar_title", ""));
    _preBtn1 = textButton(weak, "msg_filter_cancel_btn", "#333333", &SAMessageCalendarView::cancelButtonAction);
    _nextBtn1 = textButton(weak, "msg_filter_date_all", "#46B2FF", &SAMessageCalendarView::allButtonAction);
    _titleLab = messageCalendarTitle();
    _preBtn = arrow(weak, "rt_pzt_arrow_l", &SAMessageCalendarView::preButtonAction);
    _nextBtn = arrow(weak, "rt_pzt_arrow_r", &SAMessageCalendarView::nextButtonAction);
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_titleLab1, _preBtn1, _nextBtn1, _titleLab, _preBtn, _nextBtn})
        _containerView->addSubview(view);

    _calendar = NSAlloc<MonthCalendarView>();
    _calendar->initWithFrame(CGRectMake(messageCalendarScaled(12), messageCalendarScaled(110),
                                        width - messageCalendarScaled(24), messageCalendarScaled(310)));
    // The grid's set-up is shared with the timeline's video calendar, so a change made there shows
    // here too.
    SARTVideoCalendarView::setupMonthGrid(*_calendar);
    // One object answers all three of the grid's interfaces; each cast picks the matching base
    // class.
    const auto me = self<SAMessageCalendarView>();
    _calendar->setDataSource(std::static_pointer_cast<MonthCalendarDataSource>(me));
    _calendar->setDelegate(std::static_pointer_cast<MonthCalendarDelegate>(me));
    _calendar->setAppearanceDelegate(std::static_pointer_cast<MonthCalendarAppearanceDelegate>(me));
    _containerView->addSubview(_calendar);

    _chCalendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    // Comes last because it reads the grid's page and lays out the titles and buttons made above.
    setHeder();
}

// Places the two text rows of the sheet from the measured titles, so it has to run again whenever
// a title changes.
void SAMessageCalendarView::layoutRows() {
    const CGFloat width = _containerView->frame().size.width;
    // Centres a label in a row 28 high and returns the row's middle line, on which the side
    // buttons are then centred. At scale 1 a top of 12 gives 26.
    const auto centred = [&](const UILabel::Ptr& label, CGFloat top) {
        const CGFloat fit = label->sizeThatFits(CGSizeMake(width, messageCalendarScaled(28))).width;
        label->setFrame(CGRectMake((width - fit) / 2, top, fit, messageCalendarScaled(28)));
        return top + messageCalendarScaled(28) / 2;
    };
    const CGFloat headerMid = centred(_titleLab1, messageCalendarScaled(12));
    // The sizes read on the next line are valid only after this fit.
    for (const auto& side : {_preBtn1, _nextBtn1}) side->sizeToFit();
    const CGSize cancel = _preBtn1->frame().size, all = _nextBtn1->frame().size;
    _preBtn1->setFrame(
        CGRectMake(messageCalendarScaled(15), headerMid - cancel.height / 2, cancel.width, cancel.height));
    _nextBtn1->setFrame(
        CGRectMake(width - messageCalendarScaled(15) - all.width, headerMid - all.height / 2, all.width, all.height));
    const CGFloat monthMid = centred(_titleLab, messageCalendarScaled(66));
    const CGFloat side = messageCalendarScaled(24);
    // The arrows hang on the month title's edges, so its frame must be set before theirs; a longer
    // month name pushes both outwards.
    _preBtn->setFrame(
        CGRectMake(_titleLab->frame().origin.x - messageCalendarScaled(12) - side, monthMid - side / 2, side, side));
    _nextBtn->setFrame(
        CGRectMake(CGRectGetMaxX(_titleLab->frame()) + messageCalendarScaled(12), monthMid - side / 2, side, side));
}

// Brings the sheet in line with the grid's current page. The old marks go first, as they would
// otherwise show on the same day numbers of the new month. The layout goes last, as it measures
// the new title.
void SAMessageCalendarView::setHeder() {
    setBitMap("");
    _nextBtn->setEnabled(messageCalendarMonthOf(_calendar->currentPage()) != messageCalendarMonthOf(NSDate::date()));
    _titleLab->setText(LVDate::lv_getDateStringWithDate(_calendar->currentPage(), NSLocalizedString("msg_timeformate_1", "")));
    layoutRows();
}

// The reload makes the grid ask for its dots again; without it the old ones would stay. An empty
// text marks no day.
void SAMessageCalendarView::setBitMap(const std::string& bitMap) {
    _bitMap = bitMap;
    _calendar->reloadData();
}

// The header refresh empties the bitmap, so marks set before this call are lost and the host must
// set them afterwards.
void SAMessageCalendarView::setCurrentDate(const NSDate& date) {
    _currentDate = date;
    _calendar->selectDate(date);
    setHeder();
}

void SAMessageCalendarView::show() {
    if (auto key = UIApplication::sharedApplication()->keyWindow()) key->addSubview(self<SAMessageCalendarView>());
    _containerView->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    // The animation block captures the sheet itself, so it does not depend on this object staying
    // alive. The sheet shrinks from 1.1 times its size to its normal size.
    auto sheet = _containerView;
    UIView::animateWithDuration(0.2, [sheet] { sheet->setTransform(CGAffineTransformIdentity); });
    _isShow = true;
}

void SAMessageCalendarView::hideAlertview() {
    _isShow = false;
    removeFromSuperview();
}

void SAMessageCalendarView::allButtonAction() {
    // Both the host's callback and the removal from the window can drop the last owner of this
    // view; this pointer keeps it alive until the method ends.
    auto keep = self<SAMessageCalendarView>();
    if (auto host = delegate.lock()) host->calenderViewSelectAllDate();
    hideAlertview();
}

// Moves the grid by whole months, with the calendar handling the change of year: one step back
// from January 2024 gives December 2023.
void SAMessageCalendarView::stepMonth(NSInteger months) {
    NSDateComponents step;
    step.setYear(0);
    step.setMonth(months);
    step.setDay(0);
    const auto page = _chCalendar->dateByAddingComponents(step, _calendar->currentPage());
    // Without a computed date the page, the marks and the host are all left as they were.
    if (!page) return;
    _calendar->setCurrentPage(*page, true);
    setHeder();
    // The host is told after setHeder. In the other order, a bitmap it sets right inside this
    // callback would be wiped again.
    if (auto host = delegate.lock()) host->calenderViewChangeCalendarMonth(_calendar->currentPage());
}

void SAMessageCalendarView::preButtonAction() { stepMonth(-1); }

void SAMessageCalendarView::nextButtonAction() {
    // The arrow is disabled on the current month; a call from elsewhere gets no further either.
    if (messageCalendarMonthOf(_calendar->currentPage()) == messageCalendarMonthOf(NSDate::date())) return;
    stepMonth(1);
}

// Looks at the day number alone, so the caller must first make sure that the date lies in the
// shown month. With "0010", day 3 is marked, and day 5 lies past the end and is not.
bool SAMessageCalendarView::isMarked(const NSDate& date) const {
    const NSInteger day = _chCalendar->component(NSCalendarUnitDay, date);
    return day >= 1 && day <= NSInteger(_bitMap.size()) && _bitMap[size_t(day - 1)] == '1';
}

// The month test comes first because the grid can also ask about days of the neighbouring months,
// which would otherwise borrow the marks of the same day numbers.
NSInteger SAMessageCalendarView::numberOfEventsForDate(MonthCalendarView& grid, const NSDate& date) {
    return messageCalendarMonthOf(date) == messageCalendarMonthOf(grid.currentPage()) && isMarked(date) ? 1 : 0;
}

bool SAMessageCalendarView::shouldSelectDate(MonthCalendarView& grid, const NSDate& date, bool) {
    // The bitmap says nothing about a neighbouring month, so there the clock alone decides: a date
    // not later than now passes.
    if (messageCalendarMonthOf(date) != messageCalendarMonthOf(grid.currentPage())) return date <= NSDate::date();
    const NSInteger day = _chCalendar->component(NSCalendarUnitDay, date);
    // Days past the bitmap's end are refused without the tip, so an empty bitmap stays silent.
    // With "0101", day 4 can be chosen, day 3 shows the tip and day 9 does nothing.
    if (day > NSInteger(_bitMap.size())) return false;
    if (isMarked(date)) return true;
    STProgressHUD::saas_showWithStatus(NSLocalizedString("msg_filter_calendar_tips", ""));
    return false;
}

void SAMessageCalendarView::didSelectDate(MonthCalendarView&, const NSDate& date, bool) {
    // Needed for the same reason as in allButtonAction: the host may let go of the calendar while
    // it handles the date.
    auto keep = self<SAMessageCalendarView>();
    if (auto host = delegate.lock()) host->calenderViewSelectCalendarDate(date);
    hideAlertview();
}

// Decides the colour only: a faint day of an earlier month can still pass shouldSelectDate.
UIColor::Ptr SAMessageCalendarView::titleDefaultColorForDate(MonthCalendarView& grid, const NSDate& date) {
    if (date > NSDate::date() || LVDate::lv_getMonthWithDate(date) != LVDate::lv_getMonthWithDate(grid.currentPage()))
        return messageCalendarInk(0.3);
    return grid.appearance().titleDefaultColor;
}

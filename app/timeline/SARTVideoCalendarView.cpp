/*
 * Builds a full-screen veil with a panel at the bottom, and keeps the title, arrows, dots and grid
 * page in step. The arrows and swipes turn the page through stepMonth; both it and setCurrentDate
 * run setHeder, which empties the bitmap, so the host supplies the marks with setBitMap after
 * either. The grid asks back through the delegate methods for dots, selectability and colours, and
 * the answers compare the date with the page shown and, where it matters, with the present moment.
 */
#include "timeline/SARTVideoCalendarView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDateComponents.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "PLXUIKit/UIView+LVTransition.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

CGFloat videoCalendarScaled(CGFloat value) { return lvAdaptedWidth(value); }
UIColor::Ptr videoCalendarInk(CGFloat alpha) {
    return UIColor::colorWithRed(74.0 / 255, 75.0 / 255, 91.0 / 255, alpha);
}
// The year is part of the key, so January 2024 ("202401") and January 2025 ("202501") stay
// distinct.
std::string videoCalendarMonthOf(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyyMM"); }
// A localised word inside a date pattern, quoted so that its letters stay text.
std::string literal(const std::string& word) {
    // A bare pair of quotes in a date pattern prints an apostrophe, so an empty word must add
    // nothing at all.
    if (word.empty()) return "";
    std::string quoted = "'";
    // A quote inside the word is doubled, as date patterns require: o'clock becomes 'o''clock'.
    for (const char c : word) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// An arrow of the header: clear, its picture, a hit area grown by 8 on every side.
UIButton::Ptr arrowButton(const std::weak_ptr<SARTVideoCalendarView>& weak, const char* image,
                          void (SARTVideoCalendarView::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundColor(UIColor::clearColor());
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    // The view owns the button and the button owns this closure, so a strong reference here would
    // keep the view alive for ever.
    button->addTarget(nullptr, [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) ((*view).*action)();
    }, UIControlEventTouchUpInside);
    return button;
}

}  // namespace

void SARTVideoCalendarView::init() {
    UIView::init();
    // While this is set, picking a day also closes the calendar; see didSelectDate.
    _noDataNeedRefresh = true;
    createUI();
}

const UIView::Ptr& SARTVideoCalendarView::maskView() {
    if (!_maskView) {
        _maskView = NSAlloc<UIView>();
        _maskView->initWithFrame(bounds());
        _maskView->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    }
    return _maskView;
}

const UIView::Ptr& SARTVideoCalendarView::containerView() {
    if (!_containerView) {
        _containerView = NSAlloc<UIView>();
        // The zero height is provisional: createUI gives the panel its real frame.
        _containerView->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), 0));
        _containerView->setBackgroundColor(UIColor::whiteColor());
    }
    return _containerView;
}

const UILabel::Ptr& SARTVideoCalendarView::titleLab() {
    if (!_titleLab) {
        _titleLab = NSNew<UILabel>();
        _titleLab->setFont(UIFont::boldSystemFontOfSize(20));
        _titleLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
        _titleLab->setTextAlignment(NSTextAlignmentCenter);
    }
    return _titleLab;
}

const UIButton::Ptr& SARTVideoCalendarView::preBtn() {
    if (!_preBtn) _preBtn = arrowButton(self<SARTVideoCalendarView>(), "rt_pzt_arrow_l", &SARTVideoCalendarView::preButtonAction);
    return _preBtn;
}

const UIButton::Ptr& SARTVideoCalendarView::nextBtn() {
    if (!_nextBtn) _nextBtn = arrowButton(self<SARTVideoCalendarView>(), "rt_pzt_arrow_r", &SARTVideoCalendarView::nextButtonAction);
    return _nextBtn;
}

void SARTVideoCalendarView::createUI() {
    const CGFloat width = lvScreenWidth(), height = lvScreenHeight();
    // The view's own frame comes first, because the veil takes its size from bounds().
    setFrame(CGRectMake(0, 0, width, height));
    const CGFloat panelHeight = videoCalendarScaled(385) + lvTabbarSafeBottomMargin();
    containerView()->setFrame(CGRectMake(0, height - panelHeight, width, panelHeight));
    // Must exist before the grid gets its data source, since numberOfEventsForDate uses it
    // unchecked.
    _chCalendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);

    addSubview(maskView());
    maskView()->setFrame(bounds());
    maskView()->addSubview(containerView());
    containerView()->addSubview(titleLab());
    containerView()->addSubview(preBtn());
    containerView()->addSubview(nextBtn());
    // The catcher covers just the strip above the panel, so a tap on the panel does not close the
    // calendar. On a screen 812 high with a panel of 419, it ends at y 393.
    _tapCatcher = NSAlloc<UIView>();
    _tapCatcher->initWithFrame(CGRectMake(0, 0, width, containerView()->frame().origin.y));
    _tapCatcher->setBackgroundColor(UIColor::clearColor());
    maskView()->addSubview(_tapCatcher);
    std::weak_ptr<SARTVideoCalendarView> weak = self<SARTVideoCalendarView>();
    LVGesture::addTapGestureRecognizer(_tapCatcher, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto view = weak.lock()) view->hideAlertview();
    });
    RectCorners::setRectCorners(containerView(), UIRectCornerTopLeft | UIRectCornerTopRight, 8);

    _calendar = NSAlloc<MonthCalendarView>();
    _calendar->initWithFrame(CGRectMake(videoCalendarScaled(12), videoCalendarScaled(70),
                                        width - videoCalendarScaled(24), videoCalendarScaled(310)));
    setupMonthGrid(*_calendar);
    const auto me = self<SARTVideoCalendarView>();
    _calendar->setDataSource(std::static_pointer_cast<MonthCalendarDataSource>(me));
    _calendar->setDelegate(std::static_pointer_cast<MonthCalendarDelegate>(me));
    _calendar->setAppearanceDelegate(std::static_pointer_cast<MonthCalendarAppearanceDelegate>(me));
    containerView()->addSubview(_calendar);

    // Runs only now because setHeder reads the grid, which has to exist by then.
    setHeder();
    // Swipes use the arrows' methods, so a left swipe stops at the current month as the arrow
    // does.
    LVGesture::addSwipeGestureRecognizer(containerView(), [weak](const UISwipeGestureRecognizer::Ptr&, const std::string&) {
        if (auto view = weak.lock()) view->nextButtonAction();
    }, UISwipeGestureRecognizerDirectionLeft);
    LVGesture::addSwipeGestureRecognizer(containerView(), [weak](const UISwipeGestureRecognizer::Ptr&, const std::string&) {
        if (auto view = weak.lock()) view->preButtonAction();
    }, UISwipeGestureRecognizerDirectionRight);
}

void SARTVideoCalendarView::setupMonthGrid(MonthCalendarView& grid) {
    grid.setBackgroundColor(UIColor::whiteColor());
    // The weekdays speak the application's language: a fixed "zh-CN" named them in Chinese in English too.
    const auto languages = NSBundle::mainBundle()->preferredLocalizations();
    // A tag beginning with "zh", such as "zh-Hans", selects Chinese; another tag or an empty list
    // selects English.
    grid.setLocaleIdentifier(!languages.empty() && languages.front().rfind("zh", 0) == 0 ? "zh-CN" : "en");
    grid.setHeaderHeight(0);
    // A page turned by the grid itself would bypass stepMonth and leave the title, the dots and
    // the host on the old month.
    grid.setScrollEnabled(false);
    grid.setFirstWeekday(1);
    grid.setAccessibilityIdentifier("calendar");
    MonthCalendarAppearance& look = grid.appearance();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The shorter side is used, so the size is the same in both orientations: 375 gives 17 points,
    // 414 about 18.8.
    look.titleFont = UIFont::systemFontOfSize(std::min(screen.size.width, screen.size.height) / 375 * 17, UIFontWeightMedium);
    look.titleDefaultColor = videoCalendarInk(1);
    look.titlePlaceholderColor = videoCalendarInk(0.29);
    look.titleSelectionColor = LVColor::lv_colorWithHexString("#46B2FF");
    look.titleTodayColor = LVColor::lv_colorWithHexString("#46B2FF");
    look.selectionColor = LVColor::lv_colorWithHexString("#46B2FF")->colorWithAlphaComponent(0.23);
    // White on the white grid: today stands out by its blue number alone.
    look.todayColor = UIColor::whiteColor();
    look.eventDefaultColor = LVColor::lv_colorWithHexString("#46B2FF");
    look.eventSelectionColor = LVColor::lv_colorWithHexString("#46B2FF");
    look.weekdayFont = lvSystemFont(13);
    look.weekdayTextColor = videoCalendarInk(0.6);
    look.weekdayBackgroundColor = UIColor::whiteColor();
}

// The arrows hang on the measured title, so this must run again after each change of its text.
// Taking the sizes unscaled, a 100-wide title on a 375 panel starts at 137.5, the left arrow at
// 101.5 and the right one at 249.5.
void SARTVideoCalendarView::layoutTitleAndArrows() {
    const CGFloat panelWidth = containerView()->frame().size.width;
    const CGFloat titleWidth = titleLab()->sizeThatFits(CGSizeMake(panelWidth, videoCalendarScaled(28))).width;
    titleLab()->setFrame(
        CGRectMake((panelWidth - titleWidth) / 2, videoCalendarScaled(26), titleWidth, videoCalendarScaled(28)));
    const CGFloat centreY = videoCalendarScaled(26) + videoCalendarScaled(28) / 2, arrow = videoCalendarScaled(24);
    preBtn()->setFrame(
        CGRectMake(titleLab()->frame().origin.x - videoCalendarScaled(12) - arrow, centreY - arrow / 2, arrow, arrow));
    nextBtn()->setFrame(
        CGRectMake(CGRectGetMaxX(titleLab()->frame()) + videoCalendarScaled(12), centreY - arrow / 2, arrow, arrow));
}

bool SARTVideoCalendarView::showsCurrentMonth() const {
    return videoCalendarMonthOf(_calendar->currentPage()) == videoCalendarMonthOf(NSDate::date());
}

void SARTVideoCalendarView::setHeder() {
    // The marks carry no month of their own. Dropping them before the reload keeps the previous
    // page's dots from appearing under the new month while the host loads.
    _bitMap.clear();
    _calendar->reloadData();
    nextBtn()->setEnabled(!showsCurrentMonth());
    const std::string pattern = titlePattern(NSLocalizedString("tvm_year", ""), NSLocalizedString("tvm_month", ""));
    titleLab()->setText(LVDate::lv_getDateStringWithDate(_calendar->currentPage(), pattern));
    layoutTitleAndArrows();
}

std::string SARTVideoCalendarView::titlePattern(const std::string& yearWord, const std::string& monthWord) {
    // With the words "Year" and "Month" this gives yyyy'Year'MM'Month'.
    return "yyyy" + literal(yearWord) + "MM" + literal(monthWord);
}

void SARTVideoCalendarView::setBitMap(const std::string& bitMap) {
    // Nothing here ties the marks to a month, so the host has to pass those of the page now shown.
    _bitMap = bitMap;
    _calendar->reloadData();
}

void SARTVideoCalendarView::setCurrentDate(const NSDate& date) {
    _currentDate = date;
    // Selection comes before setHeder, which takes the title and the next arrow's state from the
    // grid's page.
    _calendar->selectDate(date);
    setHeder();
}

void SARTVideoCalendarView::show() {
    if (auto key = UIApplication::sharedApplication()->keyWindow()) key->addSubview(self<SARTVideoCalendarView>());
    // The panel starts a tenth too large and settles to its true size; the veil itself is not
    // animated.
    containerView()->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    auto panel = containerView();
    UIView::animateWithDuration(0.2, [panel] { panel->setTransform(CGAffineTransformIdentity); });
    _isShow = true;
}

void SARTVideoCalendarView::hideAlertview() {
    // The flag is cleared before the removal, since leaving the window can release the view's last
    // owner.
    _isShow = false;
    removeFromSuperview();
}

void SARTVideoCalendarView::stepMonth(NSInteger months) {
    NSDateComponents step;
    step.setYear(0);
    step.setMonth(months);
    step.setDay(0);
    // Calendar arithmetic carries the year and shortens the day where needed: one month back from
    // January 2024 is December 2023, and from 31 March it is the last day of February.
    const auto page = _chCalendar->dateByAddingComponents(step, _calendar->currentPage());
    if (!page) return;
    _calendar->setCurrentPage(*page, true);
    setHeder();
    LVTransition::lv_transitionWithType(containerView(), months < 0 ? LVTransitionTypePageUnCurl : LVTransitionTypePageCurl,
                                        LVTransitionSubTypeFromRight, 0.7, LVTransitionTimingFunctionDefault, true,
                                        containerView());
    // The host is told last: marks it sets straight from this call would be wiped if setHeder ran
    // afterwards.
    if (auto host = delegate.lock()) host->calenderViewChangeCalendarMonth(_calendar->currentPage());
}

void SARTVideoCalendarView::preButtonAction() { stepMonth(-1); }

void SARTVideoCalendarView::nextButtonAction() {
    // Disabling the arrow does not stop a left swipe, which also lands here, so the month is
    // tested again.
    if (showsCurrentMonth()) return;
    stepMonth(1);
}

NSInteger SARTVideoCalendarView::numberOfEventsForDate(MonthCalendarView& grid, const NSDate& date) {
    // The bitmap covers the shown month only. Without this test, 1 March displayed on February's
    // page would borrow the dot of 1 February.
    if (videoCalendarMonthOf(date) != videoCalendarMonthOf(grid.currentPage())) return 0;
    const NSInteger day = _chCalendar->component(NSCalendarUnitDay, date);
    // A short or empty bitmap means no dot for the days beyond it: with 28 characters, day 28
    // reads index 27 and day 29 gets 0.
    if (day < 1 || NSInteger(_bitMap.size()) < day) return 0;
    return _bitMap[size_t(day - 1)] == '1' ? 1 : 0;
}

bool SARTVideoCalendarView::shouldSelectDate(MonthCalendarView& grid, const NSDate& date, bool) {
    // Moments are compared, not days, so a date standing for midnight today is already past and
    // can be picked.
    return videoCalendarMonthOf(date) == videoCalendarMonthOf(grid.currentPage()) && date <= NSDate::date();
}

void SARTVideoCalendarView::didSelectDate(MonthCalendarView&, const NSDate& date, bool inShownMonth) {
    // A day from a neighbouring month neither reaches the host nor closes the calendar.
    if (!inShownMonth) return;
    if (auto host = delegate.lock()) host->calenderViewSelectCalendarDate(date);
    // The host has already heard of the day by now; with the flag off, the calendar stays open
    // until it is hidden by other means.
    if (_noDataNeedRefresh) hideAlertview();
}

UIColor::Ptr SARTVideoCalendarView::titleDefaultColorForDate(MonthCalendarView& grid, const NSDate& date) {
    // Days to come and days outside the shown month get the pale ink, so that what
    // shouldSelectDate refuses also looks unavailable.
    if (date > NSDate::date() || LVDate::lv_getMonthWithDate(date) != LVDate::lv_getMonthWithDate(grid.currentPage()))
        return videoCalendarInk(0.3);
    return grid.appearance().titleDefaultColor;
}

/*
 * Shows a day and a source switch, and turns taps into block calls without loading anything
 * itself. A day step only proposes a date: the strip moves once the owner calls setCurrentDate and
 * then setVideoRecordCount. A source tap differs, as it flips the switch at once and then reports
 * the code. Buttons are made on first request, and init requests them all; it must run before
 * layout and before the calls that touch _controlView, which only init creates.
 */
#include "timeline/SAPBVideoDateHeaderView.h"

#include <algorithm>
#include <cmath>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "common/tools/QZCDateFormatter.h"
#include "timeline/SAPlaybackButton.h"

namespace {

CGFloat dateHeaderScaled(CGFloat value) { return lvAdaptedWidth(value); }

UIButton::Ptr dateHeaderSourceButton(const char* normal, const char* selected, SAPlaybackButton::Action action) {
    auto button = SAPlaybackButton::make({{UIControlStateNormal, normal}, {UIControlStateSelected, selected}}, 8,
                                         std::move(action));
    // The corner radius alone would not cut the button's image; clipping to bounds does.
    button->layer()->setCornerRadius(dateHeaderScaled(4));
    button->setClipsToBounds(true);
    return button;
}

}  // namespace

void SAPBVideoDateHeaderView::init() {
    UIView::init();
    setBackgroundColor(UIColor::whiteColor());
    addSubview(preDayBtn());
    addSubview(countBtn());
    addSubview(nextDayBtn());
    _controlView = NSNew<UIView>();
    _controlView->setBackgroundColor(UIColor::clearColor());
    _controlView->layer()->setCornerRadius(dateHeaderScaled(4));
    _controlView->setClipsToBounds(true);
    _controlView->addSubview(cloudBtn());
    _controlView->addSubview(localBtn());
    addSubview(_controlView);
    // No day is set yet at this point, so the next-day button starts disabled.
    nextDayButtonCanUse();
}

const UIButton::Ptr& SAPBVideoDateHeaderView::preDayBtn() {
    if (!_preDayBtn) {
        // The strip owns the button and the button keeps this closure, so the capture is weak to
        // avoid a cycle; the other buttons do the same.
        std::weak_ptr<SAPBVideoDateHeaderView> weak = self<SAPBVideoDateHeaderView>();
        _preDayBtn = SAPlaybackButton::make({{UIControlStateNormal, "playback_pre_day"}}, 0, [weak](const UIButton::Ptr&) {
            if (auto header = weak.lock()) header->preDayDidClicked();
        });
    }
    return _preDayBtn;
}

const UIButton::Ptr& SAPBVideoDateHeaderView::nextDayBtn() {
    if (!_nextDayBtn) {
        std::weak_ptr<SAPBVideoDateHeaderView> weak = self<SAPBVideoDateHeaderView>();
        _nextDayBtn = SAPlaybackButton::make({{UIControlStateNormal, "playback_pre_day"}}, 0, [weak](const UIButton::Ptr&) {
            if (auto header = weak.lock()) header->nextDayDidClicked();
        });
        // The previous-day picture serves both directions: half a turn makes it point the other
        // way. Because of this transform layoutSubviews must not set the button's frame.
        _nextDayBtn->setTransform(CGAffineTransformMakeRotation(M_PI));
    }
    return _nextDayBtn;
}

const UIButton::Ptr& SAPBVideoDateHeaderView::countBtn() {
    if (!_countBtn) {
        std::weak_ptr<SAPBVideoDateHeaderView> weak = self<SAPBVideoDateHeaderView>();
        _countBtn = SAPlaybackButton::make({}, 0, [weak](const UIButton::Ptr&) {
            if (auto header = weak.lock()) header->countAction();
        });
        _countBtn->setBackgroundColor(UIColor::whiteColor());
        _countBtn->setTitleColor(LVColor::lv_colorWithHexString("#4A4B5B"), UIControlStateNormal);
        const CGRect screen = UIScreen::mainScreen()->bounds();
        // Scaled by the shorter screen side, so the size is the same whichever way the device is
        // held when the button is made: a side of 390 gives 390 / 375 * 14 = 14.56.
        _countBtn->titleLabel()->setFont(
            UIFont::systemFontOfSize(std::min(screen.size.width, screen.size.height) / 375 * 14, UIFontWeightMedium));
    }
    return _countBtn;
}

const UIButton::Ptr& SAPBVideoDateHeaderView::cloudBtn() {
    if (!_cloudBtn) {
        std::weak_ptr<SAPBVideoDateHeaderView> weak = self<SAPBVideoDateHeaderView>();
        _cloudBtn = dateHeaderSourceButton("cloud_record_video_sel_icon", "cloud_record_video_icon",
                                           [weak](const UIButton::Ptr&) {
                                               if (auto header = weak.lock()) header->cloudBtnAction();
                                           });
    }
    return _cloudBtn;
}

const UIButton::Ptr& SAPBVideoDateHeaderView::localBtn() {
    if (!_localBtn) {
        std::weak_ptr<SAPBVideoDateHeaderView> weak = self<SAPBVideoDateHeaderView>();
        _localBtn = dateHeaderSourceButton("record_video_local_icon", "record_video_local_sel_icon",
                                           [weak](const UIButton::Ptr&) {
                                               if (auto header = weak.lock()) header->localBtnAction();
                                           });
    }
    return _localBtn;
}

std::string SAPBVideoDateHeaderView::compareDate(const NSDate& date) {
    return QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd")->stringFromDate(date);
}

// Formatting now as a day and parsing it back drops the time, which gives the start of today. At
// 15:30, a currentDate of yesterday 18:00 enables the button, while today 00:00 does not, since
// the comparison is strict. With no day, or if parsing fails, the button is disabled.
void SAPBVideoDateHeaderView::nextDayButtonCanUse() {
    auto formatter = QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd");
    const auto midnight = formatter->dateFromString(formatter->stringFromDate(NSDate::date()));
    nextDayBtn()->setEnabled(_currentDate && midnight && *_currentDate < *midnight);
}

// Call it after setCurrentDate. Without a day the old title stays. A layout pass is requested
// because the date button's width, and with it the next-day button's place, follows the title.
void SAPBVideoDateHeaderView::setVideoRecordCount(NSInteger) {
    nextDayButtonCanUse();
    if (_currentDate) countBtn()->setTitle(compareDate(*_currentDate), UIControlStateNormal);
    setNeedsLayout();
}

// Keeps the two buttons opposite, so exactly one is selected and blue. It does not call the block,
// so the owner can set the switch without being told of a choice.
void SAPBVideoDateHeaderView::setCloudStatus(bool cloud) {
    cloudBtn()->setSelected(cloud);
    localBtn()->setSelected(!cloud);
    const auto blue = LVColor::lv_colorWithHexString("#46B2FF"), grey = LVColor::lv_colorWithHexString("#F1F2F5");
    cloudBtn()->setBackgroundColor(cloud ? blue : grey);
    localBtn()->setBackgroundColor(cloud ? grey : blue);
}

// The control view holds two slots, each 35 wide before scaling: the left one starts at 0, the
// right one at 70 - 35 = 35.
CGRect SAPBVideoDateHeaderView::slot(bool right) const {
    return CGRectMake(right ? dateHeaderScaled(70) - dateHeaderScaled(35) : 0, 0, dateHeaderScaled(35),
                      dateHeaderScaled(26));
}

// Only the frames and visibility change; which source is selected stays as it was, so a caller
// that also switches the source must call setCloudStatus. The background is cleared so that the
// empty left slot does not show.
void SAPBVideoDateHeaderView::changeBtnFrameOnlyCloud(bool onlyCloud) {
    _controlView->setBackgroundColor(UIColor::clearColor());
    localBtn()->setHidden(onlyCloud);
    cloudBtn()->setHidden(!onlyCloud);
    _cloudOnRight = onlyCloud;
    setNeedsLayout();
}

// Undoes changeBtnFrameOnlyCloud: both buttons visible, cloud back in the left slot, and the grey
// background behind the pair.
void SAPBVideoDateHeaderView::recoveryBtnFrame() {
    _controlView->setBackgroundColor(LVColor::lv_colorWithHexString("#F1F2F5"));
    localBtn()->setHidden(false);
    cloudBtn()->setHidden(false);
    _cloudOnRight = false;
    setNeedsLayout();
}

// Leaves _currentDate untouched, so until the owner sets the new day, repeated taps propose the
// same date.
void SAPBVideoDateHeaderView::stepDay(double seconds) {
    // Without a day there is nothing to step from. A fixed step of seconds, not a calendar day.
    if (!pbVideoDateHeaderForDayBlock || !_currentDate) return;
    pbVideoDateHeaderForDayBlock(_currentDate->dateByAddingTimeInterval(seconds));
}

void SAPBVideoDateHeaderView::preDayDidClicked() { stepDay(-86400); }
void SAPBVideoDateHeaderView::nextDayDidClicked() { stepDay(86400); }

void SAPBVideoDateHeaderView::countAction() {
    if (pbVideoDateHeaderBlock) pbVideoDateHeaderBlock(1);
}

void SAPBVideoDateHeaderView::cloudBtnAction() {
    // A tap on the source already chosen does nothing, and without a block the switch does not
    // move, so it cannot show a source nobody was told about.
    if (cloudBtn()->isSelected() || !pbVideoDateHeaderBlock) return;
    // Flipped before the report, so a block that asks getCloudStatus reads the new source.
    setCloudStatus(true);
    pbVideoDateHeaderBlock(2);
}

void SAPBVideoDateHeaderView::localBtnAction() {
    if (localBtn()->isSelected() || !pbVideoDateHeaderBlock) return;
    setCloudStatus(false);
    pbVideoDateHeaderBlock(3);
}

void SAPBVideoDateHeaderView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat middle = size.height / 2;
    _preDayBtn->setFrame(CGRectMake(dateHeaderScaled(14), middle - 17, 34, 34));
    const CGSize title = _countBtn->sizeThatFits(CGSizeMake(size.width, size.height));
    // The row is chained from left to right, each place taken from the frame before it. If the
    // scaled 14 is 14 and the title is 80 wide, the previous-day button spans 14 to 48, the title
    // 60 to 140, and the next-day button is centred at 169, spanning 152 to 186.
    _countBtn->setFrame(CGRectMake(CGRectGetMaxX(_preDayBtn->frame()) + 12, middle - title.height / 2, title.width, title.height));
    // The turned button keeps its transform; its place is set through centre and bounds.
    _nextDayBtn->setBounds(CGRectMake(0, 0, 34, 34));
    _nextDayBtn->setCenter(CGPointMake(CGRectGetMaxX(_countBtn->frame()) + 12 + 17, middle));
    _controlView->setFrame(CGRectMake(size.width - dateHeaderScaled(14) - dateHeaderScaled(70),
                                      middle - dateHeaderScaled(13), dateHeaderScaled(70), dateHeaderScaled(26)));
    _cloudBtn->setFrame(slot(_cloudOnRight));
    // The SD button's slot is fixed; only the cloud button moves. When the cloud button takes the
    // right slot, changeBtnFrameOnlyCloud has hidden this one, so they do not cover each other.
    _localBtn->setFrame(slot(true));
}

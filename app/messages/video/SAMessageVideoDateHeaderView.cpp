/*
 * Builds a bar with three buttons and sends each tap through a small action method to report,
 * which passes a code to the block if one is set. The day button's title is made from the stored
 * date and count, and within this class only setVideoRecordCount rebuilds it. layoutSubviews
 * measures the titles and places the buttons from both ends of the bar, so a title of another
 * length needs a new layout pass.
 */
#include "messages/video/SAMessageVideoDateHeaderView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "common/tools/SACommonTools.h"

void SAMessageVideoDateHeaderView::init() {
    UIView::init();
    setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<SAMessageVideoDateHeaderView> weak = self<SAMessageVideoDateHeaderView>();
    // Connects a button to a member function of this bar. The bar owns the buttons and they hold
    // the handlers, so the bar is captured weakly, and a tap after its end does nothing.
    const auto on = [weak](const UIButton::Ptr& button, void (SAMessageVideoDateHeaderView::*action)()) {
        button->addTarget(nullptr, [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto bar = weak.lock()) ((*bar).*action)();
        }, UIControlEventTouchUpInside);
        LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-8, -8, -8, -8));
    };
    _countBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _countBtn->setBackgroundColor(UIColor::whiteColor());
    _countBtn->setImage(UIImage::imageNamed("calendar_icon"), UIControlStateNormal);
    _countBtn->setTitleColor(LVColor::lv_colorWithHexString("#4A4B5B"), UIControlStateNormal);
    _countBtn->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    LVButton::lv_setImagePosition(_countBtn, 0, 6);
    _countBtn->setAccessibilityIdentifier("alarmVideoDay");
    on(_countBtn, &SAMessageVideoDateHeaderView::countAction);
    _cloudBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _cloudBtn->setImage(UIImage::imageNamed("msg_filter_icon"), UIControlStateNormal);
    // The filter starts with the same text that the type cell shows for its row 0.
    _cloudBtn->setTitle(NSLocalizedString("msg_simple_name_0", ""), UIControlStateNormal);
    _cloudBtn->setTitleColor(LVColor::lv_colorWithHexString("#4A4B5B"), UIControlStateNormal);
    _cloudBtn->titleLabel()->setFont(UIFont::systemFontOfSize(14, UIFontWeightMedium));
    _cloudBtn->setAccessibilityIdentifier("alarmVideoType");
    on(_cloudBtn, &SAMessageVideoDateHeaderView::cloudBtnAction);
    _localBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _localBtn->setImage(UIImage::imageNamed("msg_video_edit"), UIControlStateNormal);
    _localBtn->setAccessibilityIdentifier("alarmVideoEdit");
    on(_localBtn, &SAMessageVideoDateHeaderView::localBtnAction);
    addSubview(_countBtn);
    addSubview(_cloudBtn);
    addSubview(_localBtn);
    LVLine::addBottomLine(self<UIView>());
    // Gives the day button its first title, from the date set at construction and a count of 0. It
    // needs _countBtn, so it cannot move above the creation of the buttons.
    setVideoRecordCount(0);
}

// Stores the count and builds the title again from the date held at that moment. A date set
// afterwards does not show until the next call.
void SAMessageVideoDateHeaderView::setVideoRecordCount(NSInteger count) {
    _videoRecordCount = count;
    const std::string day = SACommonTools::compareDate(_currentDate);
    // A count of 3 uses msg_record_count with the day first and the number second, and
    // translations have to fit these arguments. Zero and negative counts use msg_record_none,
    // which gets only the day.
    const std::string title = count >= 1 ? NSString::stringWithFormat(NSLocalizedString("msg_record_count", ""), day, long(count))
                                         : NSString::stringWithFormat(NSLocalizedString("msg_record_none", ""), day);
    _countBtn->setTitle(title, UIControlStateNormal);
    // The day button is as wide as its title, so a new title needs new frames.
    setNeedsLayout();
}

void SAMessageVideoDateHeaderView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGSize count = _countBtn->sizeThatFits(CGSizeMake(size.width, size.height));
    _countBtn->setFrame(CGRectMake(lvAdaptedWidth(12), (size.height - count.height) / 2, count.width, count.height));
    const CGFloat height = lvAdaptedWidth(26);
    // The edit button is placed before the filter, whose position is taken from it. With a scale
    // of 1 and a width of 375 it starts at 375 - 8 - 35 = 332.
    _localBtn->setFrame(CGRectMake(size.width - lvAdaptedWidth(8) - lvAdaptedWidth(35), (size.height - height) / 2,
                                   lvAdaptedWidth(35), height));
    // The filter's right edge stays against the edit button and its left edge moves with the
    // title: 60 wide, it would start at 332 - 60 = 272.
    const CGFloat filterW = _cloudBtn->sizeThatFits(CGSizeMake(size.width, height)).width;
    _cloudBtn->setFrame(CGRectMake(CGRectGetMinX(_localBtn->frame()) - filterW, (size.height - height) / 2, filterW, height));
}

/*
 * Builds the three bars of a filter page: a title with an arrow, a search field with clear and
 * cancel buttons, and a reset and submit pair. The bars keep no filter values; the search and
 * bottom bars report through callbacks that may be left unset, while the title's button gets no
 * target here. Edits send the whole search text, and clear and cancel share one callback. The
 * search bar is placed once from the screen's width, the other two on every layout pass.
 */
#include "messages/list/SAMessageFilterBars.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"

namespace {

CGFloat filterBarsScaled(CGFloat value) { return lvAdaptedWidth(value); }
// The ceiling of x in 375ths of the screen's width.
CGFloat c(CGFloat value) { return std::ceil(UIScreen::mainScreen()->bounds().size.width / 375 * value); }
UIColor::Ptr filterBarsHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

}  // namespace

void SAMessageFilterTitleView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    titleViewBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    titleViewBtn->setTitle(NSLocalizedString("msg_filter_date_all", ""), UIControlStateNormal);
    titleViewBtn->setTitleColor(filterBarsHex("#333333"), UIControlStateNormal);
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The size follows the shorter screen side, so turning the device does not change it: 17 at
    // 375 points, about 18.8 at 414.
    titleViewBtn->titleLabel()->setFont(UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 17, UIFontWeightMedium));
    titleViewBtn->setAccessibilityIdentifier("filterTitle");
    LVButton::setLv_touchAreaInsets(titleViewBtn, UIEdgeInsetsMake(8, 8, 8, 8));
    addSubview(titleViewBtn);
    iconImg = NSNew<UIImageView>();
    iconImg->setImage(UIImage::imageNamed("message_down_arrow"));
    iconImg->setUserInteractionEnabled(false);
    addSubview(iconImg);
}

// The new text changes the button's width, so a layout pass has to centre it again and move the
// arrow along.
void SAMessageFilterTitleView::setTitle(const std::string& title) {
    titleViewBtn->setTitle(title, UIControlStateNormal);
    setNeedsLayout();
}

void SAMessageFilterTitleView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect area = bounds();
    titleViewBtn->sizeToFit();
    const CGSize fit = titleViewBtn->frame().size;
    // The title sits 16 left of the middle to make room for the arrow. At scale 1 in a view 200
    // wide, a title 60 wide spans 54 to 114 and the arrow 122 to 133.
    const CGFloat centreX = area.size.width / 2 - filterBarsScaled(16), centreY = area.size.height / 2;
    titleViewBtn->setFrame(CGRectMake(centreX - fit.width / 2, centreY - fit.height / 2, fit.width, fit.height));
    iconImg->setFrame(CGRectMake(CGRectGetMaxX(titleViewBtn->frame()) + filterBarsScaled(8),
                                 centreY - filterBarsScaled(6) / 2, filterBarsScaled(11), filterBarsScaled(6)));
}

void SAMessageFliterTopView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    const CGFloat width = lvScreenWidth(), side = c(36);
    // The bar owns its controls and they keep these closures, so the closures hold the bar weakly
    // to avoid a cycle.
    auto weak = NSWeak(this);
    // The cancel button is as wide as its title needs (at least its drawn width); the field takes the rest.
    const std::string cancelTitle = NSLocalizedString("msg_filter_cancel_btn", "");
    // The 2 extra points are slack on top of the rounded-up text width. At 375 points, a text 40.3
    // wide gives 43, while one 20 wide gets the minimum of 30.
    const CGFloat cancelWidth = std::max(
        c(30), std::ceil(NSStringDrawing::sizeWithAttributes(cancelTitle, {{NSFontAttributeName, lvSystemFont(13)}}).width) + 2);
    const CGFloat cancelX = width - c(15) - cancelWidth;
    searchField = NSNew<UITextField>();
    // With a 43-wide cancel button on a 375-wide screen, cancelX is 317 and the field is 317 - 10
    // - 15 = 292 wide, leaving a gap of 10 between them.
    searchField->setFrame(CGRectMake(c(15), filterBarsScaled(12), cancelX - c(10) - c(15), side));
    searchField->setBackgroundColor(filterBarsHex("#F1F2F5"));
    searchField->layer()->setCornerRadius(c(18));
    searchField->setClipsToBounds(true);
    searchField->setPlaceholder(NSLocalizedString("msg_filter_search_tips", ""));
    searchField->setFont(lvSystemFont(13));
    searchField->setTag(5);
    searchField->setAccessibilityIdentifier("filterSearch");
    auto left = UIView::viewWithFrame(CGRectMake(0, 0, side, side));
    auto magnifier = NSNew<UIImageView>();
    magnifier->setImage(UIImage::imageNamed("home_field_search"));
    // Half the square's side, set in by a quarter, which leaves equal space around the picture.
    magnifier->setFrame(CGRectMake(side / 4, side / 4, side / 2, side / 2));
    left->addSubview(magnifier);
    searchField->setLeftView(left);
    searchField->setLeftViewMode(UITextFieldViewModeAlways);
    auto right = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    clearBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    clearBtn->setFrame(CGRectMake(0, 0, 40, 40));
    clearBtn->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    clearBtn->setHidden(true);
    clearBtn->setAccessibilityIdentifier("filterSearchClear");
    clearBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) bar->clearAction();
    }, UIControlEventTouchUpInside, "clearAction");
    right->addSubview(clearBtn);
    searchField->setRightView(right);
    // The right view stays in place and only the button inside it is hidden, so the typing area
    // keeps its width when the first letter arrives.
    searchField->setRightViewMode(UITextFieldViewModeAlways);
    // This event comes from the user's typing, not from setText in code, which is why clearAction
    // and cancelAction hide the clear button themselves.
    searchField->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) bar->textChanged();
    }, UIControlEventEditingChanged, "textChanged");
    addSubview(searchField);

    cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    cancelBtn->setFrame(CGRectMake(cancelX, filterBarsScaled(12), cancelWidth, 36));
    cancelBtn->setTitle(cancelTitle, UIControlStateNormal);
    cancelBtn->titleLabel()->setFont(lvSystemFont(13));
    cancelBtn->setTitleColor(filterBarsHex("#333333"), UIControlStateNormal);
    cancelBtn->setAccessibilityIdentifier("filterSearchCancel");
    cancelBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) bar->cancelAction();
    }, UIControlEventTouchUpInside, "cancelAction");
    addSubview(cancelBtn);
}

// Runs on every edit and passes on the whole text, including the empty one when the last letter is
// deleted.
void SAMessageFliterTopView::textChanged() {
    const std::string text = searchField->text();
    clearBtn->setHidden(text.empty());
    if (messageFilterTopExchangeBlock) messageFilterTopExchangeBlock(text);
}

// Empties the field and drops the keyboard before the owner is told, so a callback that reads the
// field finds it blank.
void SAMessageFliterTopView::cancelAction() {
    searchField->setText("");
    clearBtn->setHidden(true);
    searchField->resignFirstResponder();
    if (messageFilterTopCancelBlock) messageFilterTopCancelBlock();
}

// Differs from cancelAction only in keeping the keyboard up for a new search. The owner gets the
// same callback and cannot tell the two apart by it.
void SAMessageFliterTopView::clearAction() {
    searchField->setText("");
    clearBtn->setHidden(true);
    if (messageFilterTopCancelBlock) messageFilterTopCancelBlock();
}

void SAMessageFliterBottomView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    auto weak = NSWeak(this);
    // Both buttons report through the one messageFilterBlock; the captured flag tells them apart,
    // false for reset and true for submit.
    const auto make = [&](const char* key, const char* colour, bool submit) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setBackgroundColor(UIColor::whiteColor());
        button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        button->setTitleColor(filterBarsHex(colour), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
        button->addTarget(nullptr, [weak, submit](const std::shared_ptr<UIControl>&, UIEvent*) {
            auto bar = weak.lock();
            // The block is looked up at the time of the tap, so the owner may set or replace it
            // after the bar is built.
            if (bar && bar->messageFilterBlock) bar->messageFilterBlock(submit);
        }, UIControlEventTouchUpInside);
        addSubview(button);
        return button;
    };
    resetBtn = make("msg_filter_reset_btn", "#4A4B5B", false);
    resetBtn->setAccessibilityIdentifier("filterReset");
    submitBtn = make("msg_filter_submit_btn", "#46B2FF", true);
    // Seen only once the owner disables the button; nothing in this class does so.
    submitBtn->setTitleColor(filterBarsHex("#999999"), UIControlStateDisabled);
    submitBtn->setAccessibilityIdentifier("filterSubmit");
}

void SAMessageFliterBottomView::layoutSubviews() {
    UIView::layoutSubviews();
    // The halves come from the screen's width and only the height from the bar, so the bar has to
    // span the whole screen for the buttons to fit it.
    const CGFloat half = lvScreenWidth() / 2, height = bounds().size.height;
    resetBtn->setFrame(CGRectMake(0, 0, half, height));
    submitBtn->setFrame(CGRectMake(half, 0, half, height));
}

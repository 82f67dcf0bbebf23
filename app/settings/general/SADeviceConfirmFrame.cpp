/*
 * Builds the parts of a confirmation block from top to bottom. The caller makes the block with
 * makeConView, adds a title, text or tick whose y follows from the part above, and finishes with
 * placeButtons, which fixes the block's height and centres it. The functions keep no state: sizes
 * come from the main screen or the block's frame, and the views are returned for the caller to
 * hold.
 */
#include "settings/general/SADeviceConfirmFrame.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace SADeviceConfirmFrame {

namespace {
CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }
}  // namespace

std::shared_ptr<UIFont> font(CGFloat size) {
    // Taking the shorter side gives the same size in portrait and landscape. On a screen 390 wide,
    // font(17) is 17.68 points.
    CGSize screen = screenSize();
    return UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * size, UIFontWeightRegular);
}

UIView::Ptr makeConView(const UIView::Ptr& veil) {
    // The width set here is final, and later parts are measured against it; the height is a
    // placeholder.
    auto conView = UIView::viewWithFrame(CGRectMake(35, 0, screenSize().width - 70, 200));
    conView->setBackgroundColor(UIColor::whiteColor());
    conView->layer()->setCornerRadius(10);
    veil->addSubview(conView);
    return conView;
}

UILabel::Ptr makeTitle(const UIView::Ptr& conView, CGFloat y, const std::string& text) {
    // As wide as the block, so centring the text in the label also centres it in the block.
    auto label = UILabel::labelWithFrame(CGRectMake(0, y, screenSize().width - 70, 24));
    label->setText(text);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    label->setFont(font(17));
    conView->addSubview(label);
    return label;
}

UILabel::Ptr makeContent(const UIView::Ptr& conView, CGFloat y, const std::string& text, bool blueFromFour) {
    // Margins of 30 on both sides: a screen of 375 gives a block of 305 and text 245 wide.
    CGFloat width = conView->frame().size.width - 60;
    auto label = UILabel::labelWithFrame(CGRectMake(30, y, width, 0));
    label->setNumberOfLines(0);
    auto paragraph = NSAlloc<NSMutableParagraphStyle>();
    paragraph->setLineSpacing(5);
    // Counted by NSString, like the range found below, because text.size() counts bytes and would
    // differ for text outside ASCII.
    NSUInteger length = NSString::length(text);
    NSMutableAttributedString attributed(NSAttributedString(text, {}));
    attributed.addAttribute(NSFontAttributeName, NSAttributeValue(font(17)), NSMakeRange(0, length));
    attributed.addAttribute(NSParagraphStyleAttributeName,
                            NSAttributeValue(std::shared_ptr<NSParagraphStyle>(paragraph)), NSMakeRange(0, length));
    attributed.addAttribute(NSForegroundColorAttributeName, NSAttributeValue(LVColor::lv_colorWithHexString("#000000")),
                            NSMakeRange(0, length));
    // Runs after the black has been set over the whole text, so blue replaces it on the tail. In
    // "Wait 4 days" the "4" is at 5 and the length is 11, so the range is 5 with length 6. Text
    // without a "4" stays black.
    if (blueFromFour) {
        NSRange four = NSString::rangeOfString(text, "4");
        if (four.length > 0)
            attributed.addAttribute(NSForegroundColorAttributeName,
                                    NSAttributeValue(LVColor::lv_colorWithHexString("#46B2FF")),
                                    NSMakeRange(four.location, length - four.location));
    }
    label->setAttributedText(attributed);
    // Measured after the attributed text is set, so the font and line spacing count; 10000 leaves
    // the height practically unbounded. The label's first height of 0 is then replaced.
    CGSize size = label->sizeThatFits(CGSizeMake(width, 10000));
    label->setFrame(CGRectMake(30, y, width, size.height));
    conView->addSubview(label);
    return label;
}

// Styles the button it is given but neither sizes it nor adds it to a view; the caller does both.
UIButton::Ptr makeTick(const std::shared_ptr<UIButton>& button, const std::string& title,
                       std::function<void(const UIButton::Ptr&)> onTap) {
    button->setImage(UIImage::imageNamed("login_agree_normal"), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("login_agree_select"), UIControlStateSelected);
    button->setAdjustsImageWhenHighlighted(false);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateNormal);
    button->titleLabel()->setFont(font(13));
    // The handler works on the sender instead of capturing the button, which would make the button
    // own itself through its own action. The selection flips before onTap runs, so the callback
    // reads the new state.
    button->addTarget(nullptr, [onTap](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        auto tick = std::static_pointer_cast<UIButton>(sender);
        tick->setSelected(!tick->isSelected());
        if (onTap) onTap(tick);
    }, UIControlEventTouchUpInside, "agreeClick:");
    return button;
}

// Call this last, once the content above has its final frame, because y decides the height of the
// whole block. It adds targets and line views on every call, so it must run once per block.
Lines placeButtons(const UIView::Ptr& conView, CGFloat y, CGFloat height, const UIButton::Ptr& cancel,
                  const UIButton::Ptr& sure, const std::string& sureTitle,
                  std::function<void(const UIButton::Ptr&)> onTap) {
    CGFloat width = conView->frame().size.width;
    // Both buttons share this action; onTap tells them apart by the tag, 0 for cancel and 1 for
    // confirm. An empty onTap is allowed.
    auto action = [onTap](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (onTap) onTap(std::static_pointer_cast<UIButton>(sender));
    };
    cancel->setFrame(CGRectMake(0, y, width / 2, height));
    cancel->setTag(0);
    cancel->setTitle(NSLocalizedString("msg_filter_cancel_btn", ""), UIControlStateNormal);
    cancel->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
    cancel->titleLabel()->setFont(font(17));
    cancel->addTarget(nullptr, action, UIControlEventTouchUpInside, "btnClick:");
    sure->setFrame(CGRectMake(width / 2, y, width / 2, height));
    sure->setTag(1);
    sure->setTitle(sureTitle, UIControlStateNormal);
    sure->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    sure->titleLabel()->setFont(font(17));
    sure->addTarget(nullptr, action, UIControlEventTouchUpInside, "btnClick:");
    conView->addSubview(cancel);
    conView->addSubview(sure);

    CGSize screen = screenSize();
    auto line = UIView::viewWithFrame(CGRectMake(0, y, width, 1));
    // The x is relative to the block, whose width is the screen's less 70. On a screen of 375 it
    // is 152, so the line covers the seam between the buttons at 152.5.
    auto hLine = UIView::viewWithFrame(CGRectMake((screen.width - 70 - 1) / 2, y, 1, 40));
    // Added after the buttons, so the lines are drawn over their edges.
    for (auto& view : {line, hLine}) {
        view->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
        conView->addSubview(view);
    }
    // With y at 200 the block becomes 240 high, and on a screen 667 high its top lands at 213.5.
    CGFloat blockHeight = y + 40;
    conView->setFrame(CGRectMake(conView->frame().origin.x, (screen.height - blockHeight) / 2, width, blockHeight));
    return {line, hLine};
}

}  // namespace SADeviceConfirmFrame

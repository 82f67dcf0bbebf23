/*
 * Builds two buttons and turns their taps into one callback that carries a number. initWithFrame
 * creates both through makeButton, which is handed the member function each tap should run; that
 * function calls the stored block, so the bar itself neither shares nor deletes anything. A tap
 * before a block is set does nothing. The buttons have no frames until layoutSubviews has run.
 */
#include "media/SAFilePreviewBottomView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"

void SAFilePreviewBottomView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    _shareBtn = makeButton("mine_file_share", "file_device_share_icon", &SAFilePreviewBottomView::shareBtnAction);
    _deleteBtn = makeButton("mine_file_delete", "file_device_delete_icon", &SAFilePreviewBottomView::deleteBtnAction);
}

UIButton::Ptr SAFilePreviewBottomView::makeButton(const char* title, const char* image,
                                                  void (SAFilePreviewBottomView::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundColor(UIColor::whiteColor());
    button->setTitle(NSLocalizedString(title, ""), UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    // The bar keeps the button and the button keeps this closure, so a strong pointer here would
    // form a cycle and the bar would never be freed.
    const std::weak_ptr<SAFilePreviewBottomView> weak = self<SAFilePreviewBottomView>();
    button->addTarget(nullptr, [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) ((*bar).*action)();
    }, UIControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void SAFilePreviewBottomView::layoutSubviews() {
    UIView::layoutSubviews();
    // Measured from the screen, not from the bar's own width: on a screen 390 wide each button
    // gets 195, so the bar has to span the screen.
    const CGFloat half = lvScreenWidth() / 2, height = lvAdaptedWidth(44);
    _shareBtn->setFrame(CGRectMake(0, 0, half, height));
    _deleteBtn->setFrame(CGRectMake(half, 0, half, height));
}

void SAFilePreviewBottomView::shareBtnAction() {
    if (_videoPreviewBottomBlock) _videoPreviewBottomBlock(1);
}

void SAFilePreviewBottomView::deleteBtnAction() {
    if (_videoPreviewBottomBlock) _videoPreviewBottomBlock(0);
}

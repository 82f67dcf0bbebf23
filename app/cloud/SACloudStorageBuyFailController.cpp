/*
 * Shows an unpaid order on a card above two buttons, one for the order list and one to pay again.
 * viewDidLoad creates the views through their getters and writes the texts from _goodsModel and
 * _orderNum, so both must be set before the view loads. viewDidLayoutSubviews then stacks the
 * card's contents from top to bottom, each placed from the frame of the one above. A repeated
 * payment ends in _gy_handleResult: success leaves through back, while failure keeps the page so
 * the user can try again.
 */
#include "cloud/SACloudStorageBuyFailController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "cloud/SACloudOrderListVC.h"
#include "cloud/SACloudPaymentStep.h"
#include "cloud/SACloudStorageGoodsModel.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"

namespace {

// Stands for "no limit" when a label is measured; it only has to exceed any real text size.
constexpr CGFloat kResultUnbounded = 1e6;

// A line count of 0 lets the text wrap freely; 1 keeps it on a single line that is cut off when
// too long.
UILabel::Ptr makeResultLabel(const UIFont::Ptr& font, const char* colour, NSInteger lines) {
    auto label = NSNew<UILabel>();
    label->setFont(font);
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    label->setNumberOfLines(lines);
    return label;
}

UIButton::Ptr makeResultButton(const char* titleKey, const char* identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // The gradient image is drawn at this size, and viewDidLayoutSubviews gives the buttons the
    // same 150 by 44. Change both together, or the image will be stretched.
    const CGSize size = CGSizeMake(lvAdaptedWidth(150), lvAdaptedWidth(44));
    const SACommonTools::Colors colours{UIColor::colorWithRed(244 / 255.0, 221 / 255.0, 179 / 255.0, 1),
                                        UIColor::colorWithRed(234 / 255.0, 186 / 255.0, 110 / 255.0, 1)};
    button->setBackgroundImage(SACommonTools::getGridientImageWithColors(colours, CGRectMake(0, 0, size.width, size.height)),
                               UIControlStateNormal);
    button->setTitle(NSLocalizedString(titleKey, ""), UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString("#3B2905"), UIControlStateNormal);
    // Half the height of 44, which makes the ends semicircles. The background image follows that
    // shape only because the button clips to its bounds.
    button->layer()->setCornerRadius(lvAdaptedWidth(22));
    button->setClipsToBounds(true);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

}  // namespace

void SACloudStorageBuyFailController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("cloud_buy_fail_title", ""));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    view()->addSubview(cardView());
    // Calling the getters here creates the labels and the icon; the code below and the layout use
    // the fields directly and would meet null pointers otherwise. The vector's explicit type
    // converts the different view pointers to UIView::Ptr.
    for (const UIView::Ptr& item : std::vector<UIView::Ptr>{closeImgView(), titleLab(), contentLab(), priceLab(),
                                                             orderNumLab(), orderTypeLab()})
        _cardView->addSubview(item);
    view()->addSubview(leftBtn());
    view()->addSubview(rightBtn());

    // A missing package doesn't stop the page: it shows a price of 0 and an empty name, and the
    // order number still appears.
    const int64_t price = _goodsModel ? _goodsModel->price : 0;
    const std::string storageName = _goodsModel ? _goodsModel->storageName : std::string();
    _titleLab->setText(NSLocalizedString("cloud_buy_fail_title", ""));
    _contentLab->setText(NSLocalizedString("cloud_buy_fail_tips1", ""));
    // Divided as a double so the fraction survives: 1990 reaches the format as 19.9, where integer
    // division would give 19. The zeros are trimmed from the finished text, after formatting.
    _priceLab->setText(LVString::lv_removeUnwantedZero(
        NSString::stringWithFormat(NSLocalizedString("cloud_order_money", ""), double(price) / 100)));
    _orderNumLab->setText(NSString::stringWithFormat(NSLocalizedString("cloud_order_nub", ""), _orderNum));
    _orderTypeLab->setText(NSString::stringWithFormat(NSLocalizedString("cloud_order_type", ""), storageName));
}

void SACloudStorageBuyFailController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    const CGRect bounds = view()->bounds();
    const CGFloat width = lvScreenWidth();
    // The card's height is fixed and doesn't grow with its texts, so longer wording moves the
    // lower lines closer to its bottom edge.
    _cardView->setFrame(CGRectMake(0, lvAdaptedWidth(10), width, lvAdaptedWidth(398)));
    const CGFloat icon = lvAdaptedWidth(84);
    _closeImgView->setFrame(CGRectMake((width - icon) / 2, lvAdaptedWidth(55), icon, icon));
    // Centred texts wrap within the card's width.
    const auto centred = [&](const UILabel::Ptr& label, CGFloat top) {
        const CGSize size = label->sizeThatFits(CGSizeMake(width, kResultUnbounded));
        // Capping the width keeps the left edge from going negative. On a card 375 wide, a label
        // of 200 starts at 87.5 and one that needs the full width starts at 0.
        const CGFloat shown = std::min(size.width, width);
        label->setFrame(CGRectMake((width - shown) / 2, top, shown, size.height));
    };
    // The order of these calls matters, as each reads the frame the previous one has just set. A
    // title that wraps to two lines pushes everything below it down.
    centred(_titleLab, CGRectGetMaxY(_closeImgView->frame()) + lvAdaptedWidth(20));
    centred(_contentLab, CGRectGetMaxY(_titleLab->frame()) + lvAdaptedWidth(10));
    const auto line = [&](const UILabel::Ptr& label, CGFloat top) {
        const CGSize size = label->sizeThatFits(CGSizeMake(kResultUnbounded, kResultUnbounded));
        // Left aligned at 20 and allowed to reach the card's right edge: on a width of 375 a line
        // gets at most 355, and a longer order number is truncated rather than wrapped.
        label->setFrame(CGRectMake(lvAdaptedWidth(20), top, std::min(size.width, width - lvAdaptedWidth(20)), size.height));
    };
    line(_priceLab, CGRectGetMaxY(_contentLab->frame()) + lvAdaptedWidth(66));
    line(_orderNumLab, CGRectGetMaxY(_priceLab->frame()) + lvAdaptedWidth(10));
    line(_orderTypeLab, CGRectGetMaxY(_orderNumLab->frame()) + lvAdaptedWidth(10));

    const CGSize button = CGSizeMake(lvAdaptedWidth(150), lvAdaptedWidth(44));
    // The lower edge shared by both buttons, measured up from the view's bottom. Unscaled, a view
    // 724 high with a safe margin of 34 gives 724 - 57 = 667, so the buttons start at 623.
    const CGFloat bottom = bounds.size.height - (lvTabbarSafeBottomMargin() + lvAdaptedWidth(23));
    _leftBtn->setFrame(CGRectMake(lvAdaptedWidth(26), bottom - button.height, button.width, button.height));
    // Mirrors the left button: the same margin of 26, counted from the right edge.
    _rightBtn->setFrame(CGRectMake(bounds.size.width - lvAdaptedWidth(26) - button.width, bottom - button.height,
                                   button.width, button.height));
}

const UIView::Ptr& SACloudStorageBuyFailController::cardView() {
    if (!_cardView) {
        _cardView = NSNew<UIView>();
        _cardView->setBackgroundColor(UIColor::whiteColor());
    }
    return _cardView;
}

const UIImageView::Ptr& SACloudStorageBuyFailController::closeImgView() {
    if (!_closeImgView) {
        _closeImgView = NSNew<UIImageView>();
        _closeImgView->setImage(UIImage::imageNamed("cloud_pay_fail_icon"));
    }
    return _closeImgView;
}

// Returned by value, unlike the other getters, because an override must keep the return type of
// the base class's method. The copy still points to the same label.
UILabel::Ptr SACloudStorageBuyFailController::titleLab() {
    if (!_titleLab) {
        _titleLab = makeResultLabel(UIFont::boldSystemFontOfSize(23), "#000000", 0);
        _titleLab->setTextAlignment(NSTextAlignmentCenter);
    }
    return _titleLab;
}

const UILabel::Ptr& SACloudStorageBuyFailController::contentLab() {
    if (!_contentLab) {
        _contentLab = makeResultLabel(UIFont::systemFontOfSize(13), "#999999", 0);
        _contentLab->setTextAlignment(NSTextAlignmentCenter);
    }
    return _contentLab;
}

const UILabel::Ptr& SACloudStorageBuyFailController::priceLab() {
    if (!_priceLab) _priceLab = makeResultLabel(UIFont::systemFontOfSize(13), "#999999", 1);
    return _priceLab;
}

const UILabel::Ptr& SACloudStorageBuyFailController::orderNumLab() {
    if (!_orderNumLab) _orderNumLab = makeResultLabel(UIFont::systemFontOfSize(13), "#999999", 1);
    return _orderNumLab;
}

const UILabel::Ptr& SACloudStorageBuyFailController::orderTypeLab() {
    if (!_orderTypeLab) _orderTypeLab = makeResultLabel(UIFont::systemFontOfSize(13), "#999999", 1);
    return _orderTypeLab;
}

const UIButton::Ptr& SACloudStorageBuyFailController::leftBtn() {
    if (!_leftBtn) {
        _leftBtn = makeResultButton("cloud_service_order_see", "buyFailSeeOrders");
        // The page owns the button and the button owns this action, so a strong capture would keep
        // the page alive after it is popped.
        auto weak = NSWeak<SACloudStorageBuyFailController>(this);
        _leftBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->leftAction();
        }, UIControlEventTouchUpInside, "leftAction");
    }
    return _leftBtn;
}

const UIButton::Ptr& SACloudStorageBuyFailController::rightBtn() {
    if (!_rightBtn) {
        _rightBtn = makeResultButton("cloud_service_repay", "buyFailRepay");
        auto weak = NSWeak<SACloudStorageBuyFailController>(this);
        _rightBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->rightAction();
        }, UIControlEventTouchUpInside, "rightAction");
    }
    return _rightBtn;
}

void SACloudStorageBuyFailController::leftAction() {
    auto list = NSNew<SACloudOrderListVC>();
    // Set before the push so the list already has the flag when its view loads. This page stays
    // beneath the list on the stack; without a navigation controller the list is simply dropped.
    list->setIsFromCloud(true);
    if (auto navigation = navigationController()) navigation->pushViewController(list, false);
}

void SACloudStorageBuyFailController::rightAction() {
    // The step keeps the page until the payment ends, so the outcome is told even after the user left.
    auto self = this->self<SACloudStorageBuyFailController>();
    // Pays the order that already exists, by its number, so no second order is created. The number
    // passed back is ignored because _orderNum already holds it.
    SACloudPaymentStep::payOrder(_orderNum, {}, [self](bool paid, const std::string&) { self->_gy_handleResult(paid); });
}

void SACloudStorageBuyFailController::_gy_handleResult(bool paid) {
    // The page stays as it is after a failed attempt, with the same order number, so the button
    // can be pressed again.
    if (!paid) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_service_buy_wait", ""));
        return;
    }
    STProgressHUD::saas_showWithStatus(NSLocalizedString("cloud_service_buy_success", ""));
    // A page that has left its stack meanwhile pops nothing: the stack that shows now is another page's.
    if (SACloudPaymentStep::isOnNavigationStack(self<SACloudStorageBuyFailController>())) back();
}

// Also the way out after a successful payment, so both routes skip the purchase page. The base
// class's version serves only when there is no navigation controller.
void SACloudStorageBuyFailController::back() {
    if (auto navigation = navigationController()) {
        SACloudPaymentStep::popToCloudStorage(navigation);
        return;
    }
    SABaseViewController::back();
}

#include "mine/SAUpdateAgreementView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIColor+Extension.h"

namespace {

// The card's views in the order the consent card adds them.
enum CardView : size_t { kTitle, kMessage, kLinks, kLine, kReject, kAgree, kMiddleLine, kCardViews };

}  // namespace

void SAUpdateAgreementView::initWithFrame(CGRect frame) {
    SAAgreementView::initWithFrame(frame);
    creatUI();
}

// The consent card's views with the update's texts and agree colour, laid out again for their new heights.
void SAUpdateAgreementView::creatUI() {
    const auto& card = cardView();
    if (!card || card->subviews().size() < kCardViews) return;
    const auto views = card->subviews();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat m = std::min(screen.width, screen.height) / 750;
    const CGFloat cardWidth = 600 * m, textWidth = 540 * m;

    titleLabel()->setText(NSLocalizedString("Login_Agreement_Update_Reminder", ""));
    auto message = std::dynamic_pointer_cast<UITextView>(views[kMessage]);
    auto links = std::dynamic_pointer_cast<UITextView>(views[kLinks]);
    if (!message || !links) return;
    // The same face and line spacing as the consent card's message.
    const NSAttributes attributes = message->attributedText().length() ? message->attributedText().attributesAtIndex(0)
                                                                       : NSAttributes{};
    message->setAttributedText(NSAttributedString(NSLocalizedString("Login_Read_The_New_Agreement", ""), attributes));
    message->setFrame(CGRectMake(36 * m, CGRectGetMaxY(titleLabel()->frame()) + 20 * m, textWidth,
                                 message->sizeThatFits({textWidth, 0}).height));
    links->setFrame(CGRectMake(25, CGRectGetMaxY(message->frame()) - 5, textWidth, links->sizeThatFits({textWidth, 0}).height));
    views[kLine]->setFrame(CGRectMake(0, CGRectGetMaxY(links->frame()) + 50 * m, cardWidth, 1.12));
    const CGFloat buttonTop = CGRectGetMaxY(views[kLine]->frame()), buttonHeight = 86 * m;
    cancelButton()->setFrame(CGRectMake(0, buttonTop, cardWidth / 2, buttonHeight));
    sureButton()->setFrame(CGRectMake(cardWidth / 2, buttonTop, cardWidth / 2, buttonHeight));
    sureButton()->setTitleColor(UIColorExtension::colorWithHexString("#46B2FF"), UIControlStateNormal);
    views[kMiddleLine]->setFrame(CGRectMake(cardWidth / 2 - m, buttonTop, 0.5, buttonHeight));
    const CGFloat cardHeight = CGRectGetMaxY(sureButton()->frame());
    card->setFrame(CGRectMake(76 * m, (frame().size.height - cardHeight) / 2, cardWidth, cardHeight));

    // Agreeing here records nothing on the phone: the home page tells the service.
    sureButton()->removeTarget(nullptr, UIControlEventTouchUpInside, "sureButtonClick:");
    auto weak = NSWeak(this);
    sureButton()->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto view = weak.lock()) view->sureButtonClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "sureButtonClick:");
}

UITextView::Ptr SAUpdateAgreementView::messageTextView() const {
    const auto& card = cardView();
    if (!card || card->subviews().size() < kCardViews) return nullptr;
    return std::dynamic_pointer_cast<UITextView>(card->subviews()[kMessage]);
}

void SAUpdateAgreementView::setClickCallBack(ClickCallBack block) {
    _callBack = block;
    SAAgreementView::setClickCallBack(std::move(block));
}

void SAUpdateAgreementView::sureButtonClick(const UIButton::Ptr&) {
    auto keep = shared_from_this();
    removeFromSuperview();
    if (_callBack) _callBack(3);
}

void SAUpdateAgreementView::cancelButtonClick(const UIButton::Ptr&) {
    // One fade and one exit, however often reject is tapped meanwhile.
    if (_leaving) return;
    _leaving = true;
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return exitApplication();
    UIView::animateWithDuration(
        fadeDuration, [window] { window->setAlpha(0); }, [](bool) { exitApplication(); });
}

void SAUpdateAgreementView::exitApplication() {
    // The exit may not run the process's exit handlers (the hook in tests, or an abrupt end): what the
    // user changed is on disk first.
    NSUserDefaults::saveStandardUserDefaults();
    if (auto& handler = exitHandler()) handler();
}

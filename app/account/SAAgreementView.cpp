/*
 * Builds the consent card over a dimmed background and turns its taps into numbers for the owner's
 * callback: 1 and 2 for the two links, 3 for agreeing. The card is laid out once, from top to
 * bottom, with each piece placed below the measured bottom of the one before, so the order of the
 * steps in the initializer matters. Agreeing records the choice in user defaults and removes the
 * view, while rejecting runs a replaceable handler that ends the process by default. The callback
 * is read at the moment of a tap, so it can be set after the view is built.
 */
#include "account/SAAgreementView.h"

#include <algorithm>
#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "account/SAAccountCommon.h"
#include "account/SATextLinks.h"
#include "common/categories/UIColor+Extension.h"

namespace {

// Turning off editing while leaving selection alone keeps links tappable, since UITextView follows
// links only in text that can't be edited. With scrolling off, the caller has to give the view its
// full text height, or the end is cut off.
UITextView::Ptr readOnlyText(const NSAttributedString& text) {
    auto view = NSAlloc<UITextView>();
    view->initWithFrame(CGRectZero);
    view->setEditable(false);
    view->setScrollEnabled(false);
    view->setBackgroundColor(UIColor::clearColor());
    view->setAttributedText(text);
    return view;
}

// The divisor is a floating-point number on purpose: 51 gives 0.2, whereas integer division would
// turn every channel below 255 into 0.
UIColor::Ptr agreementRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

}  // namespace

// Returns a reference to one handler shared by all instances, so assigning to it changes what
// rejecting does across the process. An empty function makes the reject button do nothing.
std::function<void()>& SAAgreementView::exitHandler() {
    static std::function<void()> handler = [] { std::exit(0); };
    return handler;
}

void SAAgreementView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Sizes are written for a 750-unit short side. On a 375 by 667 point screen the unit is 0.5,
    // so the card is 300 points wide. Taking the shorter side gives the same scale in landscape.
    const CGFloat unit = std::min(screen.width, screen.height) / 750;
    setBackgroundColor(UIColor::colorWithWhite(0, 0.3));

    _cardView = UIView::viewWithFrame(CGRectZero);
    _cardView->setBackgroundColor(UIColor::whiteColor());
    _cardView->layer()->setCornerRadius(28 * unit);
    _cardView->setClipsToBounds(true);
    addSubview(_cardView);
    const CGFloat cardWidth = 600 * unit;

    _titleLabel = UILabel::labelWithFrame(CGRectMake(0, 60 * unit, cardWidth, 52 * unit));
    _titleLabel->setTextColor(UIColor::blackColor());
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    // The named font can come back null, in which case the bold system font of the same size is
    // used.
    auto bold = UIFont::fontWithName("Helvetica-Bold", 17);
    _titleLabel->setFont(bold ? bold : UIFont::boldSystemFontOfSize(17));
    _titleLabel->setText(NSLocalizedString("Login_Agree_To_The_Agreement", ""));
    SAAccountCommon::shrinkIntoFrame(_titleLabel);
    _cardView->addSubview(_titleLabel);

    auto style = std::make_shared<NSMutableParagraphStyle>();
    style->setLineSpacing(15 * unit);
    NSAttributes attributes = NSPlainTextAttributes(UIFont::systemFontOfSize(14), UIColor::blackColor(),
                                                    NSTextAlignmentNatural);
    attributes[NSParagraphStyleAttributeName] = style;
    const CGFloat textWidth = 540 * unit;

    _firstText = readOnlyText(NSAttributedString(NSLocalizedString("Login_Read_The_Privacy_Agreement", ""), attributes));
    // The width is fixed and the height comes from the text, so longer translations push
    // everything below them down.
    CGFloat height = _firstText->sizeThatFits({textWidth, 0}).height;
    _firstText->setFrame(CGRectMake(36 * unit, CGRectGetMaxY(_titleLabel->frame()) + 20 * unit, textWidth, height));
    _cardView->addSubview(_firstText);

    NSMutableAttributedString second(NSAttributedString(NSLocalizedString("Login_Tap_The_Privacy_Agreement", ""), attributes));
    const std::string agreement = NSLocalizedString("Login_User_Services_Agreement", "");
    const std::string privacy = NSLocalizedString("Login_Privacy_Policy", "");
    // The two schemes are what linkTapped tells apart. The encoded title after each one is not
    // read there.
    SATextLinks::markLinks(second,
                           {{agreement, "firstPerson://" + SATextLinks::fragmentEncoded(agreement)},
                            {privacy, "secondPerson://" + SATextLinks::fragmentEncoded(privacy)}},
                           UIColorExtension::colorWithHexString("#46B2FF"));
    _secondText = readOnlyText(second);
    height = _secondText->sizeThatFits({textWidth, 0}).height;
    // The overlap of 5 points is not scaled by the unit. It draws the two texts closer together
    // than their frames would otherwise allow.
    _secondText->setFrame(CGRectMake(36 * unit, CGRectGetMaxY(_firstText->frame()) - 5, textWidth, height));
    // The tap closures outlive this method and belong to controls inside this view, so a strong
    // pointer here would form a cycle and keep the view alive after it is removed.
    auto weak = NSWeak(this);
    SATextLinks::onLinkTap(_secondText, [weak](const std::string& link) {
        if (auto view = weak.lock()) view->linkTapped(link);
    });
    _cardView->addSubview(_secondText);

    _line = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(_secondText->frame()) + 50 * unit, cardWidth, 1.12));
    _line->setBackgroundColor(agreementRgb(237, 237, 238));
    _cardView->addSubview(_line);

    const CGFloat buttonTop = CGRectGetMaxY(_line->frame());
    const CGFloat buttonHeight = 86 * unit;
    // Each button takes half the card, so at a width of 300 the second starts at 150. The local
    // references are used only while building; the tap closure copies what it needs.
    const auto makeButton = [&](const char* key, UIColor::Ptr color, CGFloat x, const char* selector) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(x, buttonTop, cardWidth / 2, buttonHeight));
        button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        button->setTitleColor(std::move(color), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        // The comparison goes through std::string because comparing two char pointers would test
        // addresses, not text. The result picks the method to call, so a renamed selector has to
        // be changed here as well.
        const bool agree = std::string(selector) == "sureButtonClick:";
        button->addTarget(
            nullptr,
            [weak, agree](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                auto view = weak.lock();
                if (!view) return;
                auto pressed = std::static_pointer_cast<UIButton>(sender);
                if (agree) view->sureButtonClick(pressed);
                else view->cancelButtonClick(pressed);
            },
            UIControlEventTouchUpInside, selector);
        _cardView->addSubview(button);
        return button;
    };
    _cancelButton = makeButton("Login_Reject_And_Exit", agreementRgb(51, 51, 51), 0, "cancelButtonClick:");
    _sureButton = makeButton("Login_Agree", agreementRgb(0, 149, 255), cardWidth / 2, "sureButtonClick:");
    _middleLine = UIView::viewWithFrame(CGRectMake(cardWidth / 2 - unit, buttonTop, 0.5, buttonHeight));
    _middleLine->setBackgroundColor(agreementRgb(237, 237, 238));
    _cardView->addSubview(_middleLine);

    const CGFloat cardHeight = buttonTop + buttonHeight;
    // The card gets its frame last because its height is known only once the buttons are placed.
    // It is centred in the height of the given frame, not of the screen: 667 with a card of 300
    // gives a top of 183.5.
    _cardView->setFrame(CGRectMake(76 * unit, (frame.size.height - cardHeight) / 2, cardWidth, cardHeight));
}

// Nothing is shown when the application has no delegate or window. The view keeps the frame it was
// built with, so that frame has to cover the window for the dimming to do so.
void SAAgreementView::showWindow() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return;
    window->addSubview(shared_from_this()->self<UIView>());
    window->bringSubviewToFront(self<UIView>());
}

void SAAgreementView::linkTapped(const std::string& link) {
    // Holds the view for the length of the call, because the callback may drop the last other
    // reference to it.
    auto self = shared_from_this();
    if (link.rfind("firstPerson://", 0) == 0) {
        if (_clickCallBack) _clickCallBack(1);
    } else if (link.rfind("secondPerson://", 0) == 0) {
        if (_clickCallBack) _clickCallBack(2);
    }
}

void SAAgreementView::sureButtonClick(const UIButton::Ptr&) {
    auto self = shared_from_this();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // True here means the user has agreed. It is stored before the callback runs, so code reached
    // from there already sees it.
    defaults->setBool(true, "isFirstLogin");
    defaults->synchronize();
    if (_clickCallBack) _clickCallBack(3);
    // Removal comes after the callback and happens even when none is set. The local strong pointer
    // keeps the view valid up to this point.
    removeFromSuperview();
}

// Neither the stored flag nor the view is touched, so if a replaced handler returns, the card
// stays on screen.
void SAAgreementView::cancelButtonClick(const UIButton::Ptr&) {
    if (auto& handler = exitHandler()) handler();
}

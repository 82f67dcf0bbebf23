/*
 * Holds what the account pages have in common: texts for reply codes, ready-styled controls, and
 * helpers for the session and the network. Reply handling starts with replyCode, whose number
 * accountCodeText turns into a localised text, with a fallback for codes the table lacks. The
 * controls come without a frame, which the page sets itself, and the buttons start disabled.
 * gradientButton builds on confirmButton, and the heading and note labels share shrinkIntoFrame.
 * The functions keep no state of their own.
 */
#include "account/SAAccountCommon.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "network/SABaseModel.h"
#include "CRBoxInputView/CRBoxInputView.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/NSAttributedString.h"
#include "common/tools/SACommonTools.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "shell/UIWindow+Extension.h"

namespace SAAccountCommon {

namespace {

std::string tableText(NSInteger code) {
    return NSLocalizedString(NSString::stringWithFormat("account_code_%ld", static_cast<long>(code)), "");
}

// NSLocalizedString returns the key itself when the table has no entry, so a text that still holds
// the prefix means no translation: code 7777 without one comes back as "account_code_7777". A
// translation must therefore not contain the prefix.
bool isBareKey(const std::string& text) { return text.find("account_code_") != std::string::npos; }

}  // namespace

std::string accountCodeText(NSInteger code) {
    const std::string text = tableText(code);
    // A code the tables do not know would show its bare key: a general text with the code instead.
    if (isBareKey(text)) return NSString::stringWithFormat(NSLocalizedString("account_code_other", ""), static_cast<long>(code));
    return text;
}

std::string accountCodeText(NSInteger code, const std::string& fallbackKey) {
    const std::string text = tableText(code);
    return isBareKey(text) ? NSLocalizedString(fallbackKey, "") : text;
}

NSInteger replyCode(const PlistValue& reply) {
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    // The -1 keeps an unreadable reply out of the pages' success branches, which test for 1000.
    return model ? model->code() : -1;
}

SARequestFail leaveNetworkMessage() {
    return [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {};
}

void showText(const std::string& key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

UIButton::Ptr confirmButton(const std::string& title, const std::string& identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed("btn_press_normal"), UIControlStateNormal);
    // 22 is half of a 44-point height; a page that uses another height sets its own radius, as the
    // application page does. Clipping is needed because the background image would otherwise cover
    // the rounded corners.
    button->layer()->setCornerRadius(22);
    button->setClipsToBounds(true);
    button->setEnabled(false);
    return button;
}

UITextField::Ptr roundField(NSInteger tag, const std::string& placeholderKey, const std::string& identifier) {
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectZero);
    field->setTag(tag);
    field->setFont(UIFont::systemFontOfSize(16));
    field->setPlaceholder(NSLocalizedString(placeholderKey, ""));
    field->setBackgroundColor(UIColorExtension::colorWithHexString("#F1F2F5"));
    field->layer()->setCornerRadius(22);
    field->setAccessibilityIdentifier(identifier);
    return field;
}

UILabel::Ptr pageTitleLabel() {
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setFont(UIFont::boldSystemFontOfSize(24));
    label->setTextColor(UIColorExtension::colorWithHexString("#333333"));
    return label;
}

void shrinkIntoFrame(const UILabel::Ptr& label) {
    // With a factor of 0.5 a bold 23-point heading can go down to 11.5 points before its text is
    // cut off.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
}

UILabel::Ptr headingLabel(const std::string& text) {
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setText(text);
    label->setFont(UIFont::boldSystemFontOfSize(23));
    label->setTextColor(UIColorExtension::colorWithHexString("#000000"));
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignmentCenter);
    shrinkIntoFrame(label);
    return label;
}

UILabel::Ptr noteLabel(const std::string& text) {
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setNumberOfLines(0);
    shrinkIntoFrame(label);
    return label;
}

UIButton::Ptr resendButton() {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setAccessibilityIdentifier("resendCode");
    button->titleLabel()->setFont(lvSystemFont(14));
    button->setTitleColor(UIColorExtension::colorWithHexString("#999999"), UIControlStateNormal);
    button->setEnabled(false);
    return button;
}

std::shared_ptr<CRBoxInputView> codeBoxInput(CGFloat boxWidth) {
    auto input = NSAlloc<CRBoxInputView>();
    input->initWithCodeLength(CGRectZero, 6);
    // A width of 0 or less picks the default. On a 394-point screen that is (394 - 94) / 6 = 50,
    // so the boxes come out square.
    input->setBoxSize({boxWidth > 0 ? boxWidth : (lvScreenWidth() - 94) / 6, 50});
    input->setHorizontalInset(10);
    CRBoxInputCellProperty property;
    property.cellBgColorNormal = UIColor::whiteColor();
    property.cellBgColorSelected = UIColor::whiteColor();
    property.cornerRadius = 4;
    property.borderWidth = 0;
    property.cellFont = UIFont::boldSystemFontOfSize(16);
    property.cellTextColor = UIColor::blackColor();
    property.cellCursorColor = UIColor::whiteColor();
    property.cellCursorWidth = 2;
    property.cellCursorHeight = 30;
    property.shadowColor = UIColorExtension::colorWithHexString("#D6D6D6");
    property.shadowOpacity = 0.5f;
    property.shadowOffset = CGSizeZero;
    property.shadowRadius = 4;
    input->setCustomCellProperty(property);
    return input;
}

NSAttributedString countdownTitle(NSInteger seconds) {
    const std::string title = NSString::stringWithFormat(NSLocalizedString("Login_ReGetSMSAfter", ""), static_cast<long>(seconds));
    // Colours as many leading characters as the number has digits: 59 gives the range (0, 2), 9
    // gives (0, 1). The localised text therefore has to begin with the number. The min below keeps
    // the range inside a text shorter than that, where it would otherwise be out of bounds.
    const NSUInteger digits = NSString::length(std::to_string(seconds));
    NSMutableAttributedString shown(NSAttributedString(
        title, NSPlainTextAttributes(lvSystemFont(14), UIColorExtension::colorWithHexString("#999999"), NSTextAlignmentNatural)));
    shown.addAttribute(NSForegroundColorAttributeName, UIColorExtension::colorWithHexString("#46B2FF"),
                       NSMakeRange(0, std::min(digits, shown.length())));
    return shown;
}

// The code page sets this for the normal state and countdownTitle for the disabled one, so
// enabling the button also switches its title.
NSAttributedString getCodeTitle() {
    return NSAttributedString(NSLocalizedString("Login_Get_SMS", ""),
                              NSPlainTextAttributes(lvSystemFont(14), UIColorExtension::colorWithHexString("#46B2FF"),
                                                    NSTextAlignmentNatural));
}

UIButton::Ptr gradientButton(const std::string& title, const std::string& identifier) {
    auto button = confirmButton(title, identifier);
    const SACommonTools::Colors colors = {UIColor::colorWithRed(0, 149 / 255.0, 1, 1),
                                          UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)};
    // Replaces the image confirmButton set and keeps its title, clipping and disabled state. The
    // gradient is drawn at the adapted 329 x 44 size and stretches when a page gives the button
    // another frame.
    button->setBackgroundImage(
        SACommonTools::getGridientImageWithColors(colors, CGRectMake(0, 0, lvAdaptedWidth(329), lvAdaptedWidth(44))),
        UIControlStateNormal);
    return button;
}

// Looks for an @ and nothing more; a receiver without one, an empty string included, counts as a
// phone number.
std::string sendBy(const std::string& receiver) { return receiver.find('@') != std::string::npos ? "MAIL" : "PHONE"; }

void endSession() {
    // Cleared before the switch, because the window picks its root by whether a session exists and
    // would still find one the other way round. Without a key window the token goes and the screen
    // stays as it is.
    SAUserInfo::clearUserToken();
    if (auto window = lvKeyWindow()) UIWindowExtension::switchRootViewController(window);
}

bool networkReachable() {
    // Both sources have to agree. Status 0 or -1 is a no, and so is a status of 1 while the
    // monitor reports the network as unreachable.
    const NSInteger status = SARequestManager::sharedManager()->status();
    return status != 0 && status != -1 && AFNetworkReachabilityManager::sharedManager()->isReachable();
}

}  // namespace SAAccountCommon

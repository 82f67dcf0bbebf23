#include "account/SAAccountCommon.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "network/SABaseModel.h"

namespace SAAccountCommon {

namespace {

std::string tableText(NSInteger code) {
    return NSLocalizedString(NSString::stringWithFormat("account_code_%ld", static_cast<long>(code)), "");
}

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

}  // namespace SAAccountCommon

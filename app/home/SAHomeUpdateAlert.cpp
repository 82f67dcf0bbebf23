/*
 * Shows a two-button prompt over the app's window and, separately, counts per day how often the
 * multi-binding alert was granted. A prompt is built by initWithType, put up by show and taken
 * down by a button, which first tells the handler its type and side. Prompts put up are also noted
 * in a shared list, so that removeShownPrompts can clear them without knowing who opened them. The
 * counter keeps its state in the user defaults and thus survives a restart.
 */
#include "home/SAHomeUpdateAlert.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSDate+Extension.h"
#include "common/categories/UIColor+Extension.h"
#include "network/SAUserInfo.h"

namespace {

std::string updateAlertText(const std::string& key) { return NSLocalizedString(key, ""); }

// The named font can be absent, in which case the system font of the same size stands in.
UIFont::Ptr updateAlertFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// The references are weak so that the list does not keep a closed prompt alive; entries can
// therefore be expired and must be locked before use.
std::vector<std::weak_ptr<SAHomeUpdateAlert>>& shownPrompts() {
    static std::vector<std::weak_ptr<SAHomeUpdateAlert>> prompts;
    return prompts;
}

UIColor::Ptr lineColour() { return UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1); }

}  // namespace

// Gives localisation keys, not display texts; a type other than 1, 2 or 3 gets the cloud-service
// set.
SAHomeUpdateAlert::Texts SAHomeUpdateAlert::textsForType(NSInteger type) {
    switch (type) {
        case 1: return {"service_upgrade", "sure_mulit_user", "let_me_see", "one_click_upgrade"};
        case 2: return {"weak_pwd_tip", "tip_to_change_pwd", "next_time", "upgrade_immediately"};
        case 3: return {"Login_Bin_Phone", "tip_to_bin_phone", "exit", "mine_account_item2_d"};
        default: return {"cloud_service_alert_title", "--", "cancel", "sure"};
    }
}

void SAHomeUpdateAlert::initWithType(NSInteger type) {
    UIView::initWithFrame(CGRectZero);
    _type = type;
    setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    const Texts texts = textsForType(type);
    _card = UIView::viewWithFrame(CGRectZero);
    _card->setBackgroundColor(UIColor::whiteColor());
    _card->layer()->setCornerRadius(15);
    _card->setClipsToBounds(true);
    addSubview(_card);
    auto image = NSAlloc<UIImageView>();
    image->initWithImage(UIImage::imageNamed("homeAlert_bg"));
    _image = image;
    _card->addSubview(_image);
    _titleLabel = UILabel::labelWithFrame(CGRectZero);
    _titleLabel->setText(updateAlertText(texts.title));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleLabel->setTextColor(UIColor::blackColor());
    // The title grows with the shorter screen side: 19 points at 375, about 19.8 at 390.
    _titleLabel->setFont(UIFont::systemFontOfSize(19 * std::min(lvScreenWidth(), lvScreenHeight()) / 375, UIFontWeightMedium));
    _card->addSubview(_titleLabel);
    _messageLabel = UILabel::labelWithFrame(CGRectZero);
    // The "--" is a literal to be shown as it stands, not a key to look up.
    _messageLabel->setText(std::string(texts.message) == "--" ? "--" : updateAlertText(texts.message));
    _messageLabel->setTextAlignment(NSTextAlignmentCenter);
    _messageLabel->setTextColor(UIColor::blackColor());
    _messageLabel->setNumberOfLines(0);
    _messageLabel->setFont(updateAlertFont(14));
    _card->addSubview(_messageLabel);
    _line = UIView::viewWithFrame(CGRectZero);
    _line->setBackgroundColor(lineColour());
    _divider = UIView::viewWithFrame(CGRectZero);
    _divider->setBackgroundColor(lineColour());
    _card->addSubview(_line);
    // This helper may capture by reference because it is used only within this method. The tap
    // closure inside outlives the method, so it copies the side and holds the alert weakly; a
    // strong capture would form a cycle through card and button.
    const auto button = [&](const char* key, UIColor::Ptr colour, const char* identifier, bool left) {
        auto made = UIButton::buttonWithType(UIButtonTypeCustom);
        made->setTitle(updateAlertText(key), UIControlStateNormal);
        made->setTitleColor(std::move(colour), UIControlStateNormal);
        made->titleLabel()->setFont(updateAlertFont(16));
        made->setAccessibilityIdentifier(identifier);
        auto weak = NSWeak(this);
        made->addTarget(
            nullptr,
            [weak, left](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto alert = weak.lock()) alert->tapped(left);
            },
            UIControlEventTouchUpInside, left ? "leftAction" : "rightAction");
        _card->addSubview(made);
        return made;
    };
    _leftButton = button(texts.left, UIColor::colorWithRed(51 / 255.0, 51 / 255.0, 51 / 255.0, 1), "homeAlertLeft", true);
    _rightButton = button(texts.right, UIColorExtension::colorWithHexString("#0095FF"), "homeAlertRight", false);
    // Added after the buttons, because they meet where the divider stands and would otherwise
    // cover it.
    _card->addSubview(_divider);
}

// Stacks the card from top to bottom, so the message's height decides everything below it. With
// lvAdaptedWidth returning its input, a message of 20 runs from 162 to 182, the line is at 208,
// the buttons start at 208.7 and the card is 252.7 high.
void SAHomeUpdateAlert::layoutSubviews() {
    UIView::layoutSubviews();
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    const CGFloat width = a(296);
    _image->setFrame(CGRectMake(0, 0, width, a(110)));
    _titleLabel->setFrame(CGRectMake(a(24), a(110) + a(18), width - 2 * a(24), 26));
    const CGFloat messageWidth = width - 2 * a(24);
    // An empty or one-line message still gets 20 points, which keeps the shortest card at a steady
    // height.
    const CGFloat messageHeight = std::max<CGFloat>(20, _messageLabel->sizeThatFits(CGSizeMake(messageWidth, 1000)).height);
    _messageLabel->setFrame(CGRectMake(a(24), CGRectGetMaxY(_titleLabel->frame()) + a(8), messageWidth, messageHeight));
    const CGFloat lineY = CGRectGetMaxY(_messageLabel->frame()) + a(26);
    _line->setFrame(CGRectMake(0, lineY, width, 0.7));
    const CGFloat buttonsY = lineY + 0.7;
    _leftButton->setFrame(CGRectMake(0, buttonsY, width / 2, a(44)));
    _rightButton->setFrame(CGRectMake(width / 2, buttonsY, width / 2, a(44)));
    _divider->setFrame(CGRectMake(width / 2 - 0.35, buttonsY, 0.7, a(44)));
    const CGFloat height = buttonsY + a(44);
    _card->setFrame(CGRectMake((bounds().size.width - width) / 2, (bounds().size.height - height) / 2, width, height));
}

void SAHomeUpdateAlert::show() {
    if (_isShow) return;
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    // Leaving before _isShow is set means that a later call can still succeed once there is a
    // window.
    if (!window) return;
    setFrame(window->bounds());
    // The prompt follows the window's size, and the new bounds make layoutSubviews centre the card
    // again.
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
    _isShow = true;
    auto& prompts = shownPrompts();
    // Dropping dead entries on each showing keeps the list from growing with every prompt ever
    // opened.
    std::erase_if(prompts, [](const std::weak_ptr<SAHomeUpdateAlert>& held) { return held.expired(); });
    prompts.push_back(std::static_pointer_cast<SAHomeUpdateAlert>(shared_from_this()));
}

void SAHomeUpdateAlert::removeShownPrompts() {
    // The list is moved out before the loop, so anything that alters it during a removal cannot
    // upset the iteration. The clear is needed because a moved-from vector is not guaranteed to be
    // empty.
    auto prompts = std::move(shownPrompts());
    shownPrompts().clear();
    for (const auto& held : prompts)
        if (auto prompt = held.lock()) prompt->removeFromSuperview();
}

void SAHomeUpdateAlert::hideView() {
    // With the flag reset, the same prompt can be shown again.
    _isShow = false;
    removeFromSuperview();
}

void SAHomeUpdateAlert::tapped(bool left) {
    // The handler or the removal from the window may release the last owner, so this reference
    // lasts to the end of the method. The handler runs while the prompt is still up.
    auto keep = std::static_pointer_cast<SAHomeUpdateAlert>(shared_from_this());
    if (_handler) _handler(_type, left);
    hideView();
}

// ---- The multi-binding counter ----

namespace {

std::string today() { return NSDateExtension::stringWithFormat(NSDate::date(), "yyyy-MM-dd"); }

std::string currentAccount() { return SAUserInfo::getAccount().value_or(""); }

}  // namespace

// Writes account, day and count together as one record, replacing the previous one, so a count is
// not left beside a day or account it does not belong to.
void SAMultiBindModel::updateCount(NSInteger count, const std::string& day) {
    NSDictionary record;
    record["uid"] = currentAccount();
    record["day"] = day;
    record["count"] = NSString::stringWithFormat("%ld", static_cast<long>(count));
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue(record), counterKey);
}

// Asking also counts: each true answer is written down at once, so call it only when the alert
// will really be shown. With a frequency of 3, the first call of the day stores 1, the next two
// store 2 and 3, and the fourth finds 3 < 3 false and leaves the record alone.
bool SAMultiBindModel::needAlert() const {
    if (!isMultiUserBind) return false;
    const std::string day = today();
    const PlistValue record = NSUserDefaults::standardUserDefaults()->objectForKey(counterKey);
    // The count is per account: another account signed in on this phone starts its own.
    if (!record.isDictionary() || !record.contains("day") || record["day"].stringValue() != day || !record.contains("count") ||
        record["uid"].stringValue() != currentAccount()) {
        updateCount(1, day);
        return true;
    }
    // The count is stored as text; text that is not a number reads as 0.
    const NSInteger count = std::atol(record["count"].stringValue().c_str());
    if (count < frequency) {
        updateCount(count + 1, day);
        return true;
    }
    return false;
}

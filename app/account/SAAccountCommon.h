#pragma once
// What the account pages share: the texts of the account service's codes, the reply's code, the page's
// controls in their one look, and a button action that reaches its page weakly.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "network/SAServiceRequestManager.h"

namespace SAAccountCommon {

// The text of "account_code_<code>"; for a code without one, "account_code_other" with the code.
std::string accountCodeText(NSInteger code);
// The same, or the text of fallbackKey when the table has none for the code.
std::string accountCodeText(NSInteger code, const std::string& fallbackKey);
// The reply's code as the envelope reads it; -1 for a reply that is no envelope.
NSInteger replyCode(const PlistValue& reply);
// The failure block of the pages' requests: the client has ended the spinner and shows its network text
// already, which the page leaves on screen (dismissing the HUD here would take that text away).
SARequestFail leaveNetworkMessage();
// The localised text of the key as an error HUD.
void showText(const std::string& key);

// The blue 44-point confirm button, disabled until its page enables it.
UIButton::Ptr confirmButton(const std::string& title, const std::string& identifier);
// A rounded grey field with the placeholder's text.
UITextField::Ptr roundField(NSInteger tag, const std::string& placeholderKey, const std::string& identifier);
// The page title's label.
UILabel::Ptr pageTitleLabel();

// Sends the button's taps to the page's member while the page lives.
template <class Page>
void onTap(const UIButton::Ptr& button, const std::shared_ptr<Page>& page, void (Page::*action)(const UIButton::Ptr&),
           const char* selector) {
    std::weak_ptr<Page> weak = page;
    button->addTarget(
        nullptr,
        [weak, action](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto held = weak.lock()) ((*held).*action)(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, selector);
}

}  // namespace SAAccountCommon

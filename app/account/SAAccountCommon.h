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

class CRBoxInputView;
class NSAttributedString;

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

// The six-box code input of the code pages: boxes boxWidth x 50 (default (screen width - 94) / 6), white,
// shadowed.
std::shared_ptr<CRBoxInputView> codeBoxInput(CGFloat boxWidth = 0);
// The signed-in pages' heading (bold 23, black, centred) and the grey 13-point line under it.
// A text in a frame of fixed size that needs more room shrinks into it, to half its size at most.
void shrinkIntoFrame(const UILabel::Ptr& label);
UILabel::Ptr headingLabel(const std::string& text);
UILabel::Ptr noteLabel(const std::string& text);
// The code pages' resend button: 14 points, grey, disabled and without a title until the first countdown tick.
UIButton::Ptr resendButton();
// "Login_ReGetSMSAfter" with the seconds, its digits in "#46B2FF" and the rest in "#999999".
NSAttributedString countdownTitle(NSInteger seconds);
// "Login_Get_SMS" in "#46B2FF".
NSAttributedString getCodeTitle();
// The 44-point button over the blue left-to-right gradient (0, 149, 255) to (70, 178, 255), disabled.
UIButton::Ptr gradientButton(const std::string& title, const std::string& identifier);
// "CHANGE" and the other purposes send by "MAIL" to an address, else by "PHONE".
std::string sendBy(const std::string& receiver);
// The session ends here: cleared, and the key window chooses its root (the login page without a session).
void endSession();
// The network is known and reachable (the client's status and the HTTP client's monitor).
bool networkReachable();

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

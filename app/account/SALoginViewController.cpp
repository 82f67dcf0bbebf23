/*
 * Shows the sign-in page and starts each kind of login from it: password, WeChat, QQ and Apple,
 * plus the entries to the code and forgotten-password flows. The account field can show a masked
 * account while _currentAccount holds the full one; _isUserDefault marks that state and decides
 * how an edit and a login are handled. Logins run through the shared SALoginHelper, whose type,
 * openid, account and password are filled in before the request starts. A login from this page
 * needs the consent tick, which exists from the first viewWillAppear on. Frames are computed in
 * the layout pass, while the list of remembered accounts opens over the password field and hides
 * it.
 */
#include "account/SALoginViewController.h"

#include <algorithm>
#include <cmath>

#include "AppTrackingTransparency/ATTrackingManager.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "TencentOpenAPI/TencentOAuth.h"
#include "UIKit/UIFont.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "WechatOpenSDK/WXApi.h"
#include "account/SAAccountCommon.h"
#include "account/SAAgreementLinks.h"
#include "account/SAAgreementView.h"
#include "account/SALoginHelper.h"
#include "account/SALoginOrRegisterVC.h"
#include "account/SASetPasswordVC.h"
#include "account/SAUserLisetView.h"
#include "account/SAUserListManager.h"
#include "common/categories/NSObject+Property.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SALocationManager.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "mine/SAAgreementSureView.h"
#include "network/SAAppSettings.h"
#include "network/SAUserInfo.h"
#include "shell/SAAppleLoginManager.h"
#include "shell/SANavigationController.h"
#include "shell/SAQQApiManager.h"
#include "shell/SAWebViewController.h"
#include "shell/WXApiManager.h"

namespace {

// Longer input is cut to this length in textFieldEditChanged, so typing or pasting 45 characters
// leaves the first 40.
constexpr NSUInteger kLongestAccount = 40;
// The login button stays disabled below this: five characters are too few, six are enough.
constexpr NSUInteger kShortestPassword = 6;
// The platform's UITextContentTypeOneTimeCode.
constexpr const char* kOneTimeCode = "one-time-code";

std::string loginPageText(const char* key) { return NSLocalizedString(key, ""); }

// The ASCII blanks are matched byte by byte. The ideographic space and the no-break space take
// several bytes in UTF-8, so they are searched for as substrings instead.
bool hasWhiteSpace(const std::string& candidate) {
    return std::any_of(candidate.begin(), candidate.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }) ||
           candidate.find("\u3000") != std::string::npos || candidate.find("\u00a0") != std::string::npos;
}

}  // namespace

// The order matters: updateUserListDownButton places the clear and arrow buttons that buildFields
// creates. The callbacks hold the page weakly, because the page owns the views that keep them and
// a strong capture would keep both alive.
void SALoginViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    buildFields();
    buildButtons();
    updateUserListDownButton();
    // The Apple button, once.
    auto weak = NSWeak(this);
    auto apple = SAAppleLoginManager::creatAppleButton(
        [weak] {
            // A page that is already gone counts as no consent.
            auto page = weak.lock();
            return page && page->consentGiven();
        },
        [weak](bool success, const NSDictionary& info) {
            auto page = weak.lock();
            if (page && success) page->getOpenIDBindStatus(PlistValue(info), SALoginHelper::Apple);
        });
    // The button can be null. layoutSocialButtons tests _appleClickView for the same reason and
    // then centres the other two buttons without it.
    if (apple) {
        apple->setAccessibilityIdentifier("appleLogin");
        _appleClickView = apple;
        view()->addSubview(apple);
    }
    _noUseField = NSAlloc<UITextField>();
    _noUseField->initWithFrame(CGRectZero);
    _noUseField->setSecureTextEntry(true);
    view()->addSubview(_noUseField);
    SALocationManager::sharedManager()->startLocationWithComplete(nullptr);
}

void SALoginViewController::buildFields() {
    auto root = view();
    auto weak = NSWeak(this);
    // shared_from_this needs a page that a shared_ptr already owns, so this must not be called
    // from the constructor.
    auto self = std::static_pointer_cast<SALoginViewController>(shared_from_this());
    // One handler serves both fields; textFieldEditChanged tells them apart by comparing the
    // sender with _tellField.
    const auto edited = [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->textFieldEditChanged(std::static_pointer_cast<UITextField>(sender));
    };
    const auto button = [&](const char* image, const char* selected, const char* identifier,
                            void (SALoginViewController::*action)(const UIButton::Ptr&), const char* selector) {
        auto made = UIButton::buttonWithType(UIButtonTypeCustom);
        made->setImage(UIImage::imageNamed(image), UIControlStateNormal);
        if (selected) made->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
        made->setAccessibilityIdentifier(identifier);
        SAAccountCommon::onTap(made, self, action, selector);
        return made;
    };

    _titleLabel = UILabel::labelWithFrame(CGRectZero);
    _titleLabel->setFont(UIFont::boldSystemFontOfSize(26));
    _titleLabel->setTextColor(UIColorExtension::colorWithHexString("#333333"));
    _titleLabel->setText(loginPageText("Login_Login_Saas"));
    SAAccountCommon::shrinkIntoFrame(_titleLabel);
    root->addSubview(_titleLabel);

    _tellField = SAAccountCommon::roundField(0, "Login_Input_Phone_email", "loginAccount");
    _tellField->setAutocorrectionType(UITextAutocorrectionTypeNo);
    // Between its 80-point padding and accessory a long remembered account shrinks rather than lose its end.
    _tellField->setAdjustsFontSizeToFitWidth(true);
    _tellField->setMinimumFontSize(8);
    // Room for two 40-point buttons, clear and arrow. updateUserListDownButton gives them their
    // places, so they have no frame yet.
    _tellAccessory = UIView::viewWithFrame(CGRectMake(0, 0, 80, 40));
    _clearButton = button("field_clear", nullptr, "loginClear", &SALoginViewController::clearTellField, "clearTellField:");
    _downButton = button("user_list_down_arrow", "user_list_up_arrow", "loginUserList",
                         &SALoginViewController::showUserListView, "showUserListView:");
    _tellAccessory->addSubview(_clearButton);
    _tellAccessory->addSubview(_downButton);
    _clearButton->setHidden(true);
    _tellField->setRightView(_tellAccessory);
    // The accessory itself is always present; what the user sees is controlled by hiding the
    // buttons inside it.
    _tellField->setRightViewMode(UITextFieldViewModeAlways);
    _tellField->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 80, 40)));
    _tellField->setLeftViewMode(UITextFieldViewModeAlways);

    _pwdField = SAAccountCommon::roundField(1, "Login_Input_Pwd", "loginPassword");
    _pwdField->setSecureTextEntry(true);
    _pwdAccessory = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    _eyeButton = button("field_look_off", "field_look_on", "loginEye", &SALoginViewController::showHiddenPwd,
                        "showHiddenPwd:");
    _eyeButton->setFrame(CGRectMake(0, 0, 40, 40));
    _pwdAccessory->addSubview(_eyeButton);
    // Hidden until the password field has text; textFieldEditChanged shows it.
    _eyeButton->setHidden(true);
    _pwdField->setRightView(_pwdAccessory);
    _pwdField->setRightViewMode(UITextFieldViewModeAlways);
    _pwdField->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 40, 40)));
    _pwdField->setLeftViewMode(UITextFieldViewModeAlways);

    for (const auto& field : {_tellField, _pwdField}) {
        field->setDelegate(self);
        field->addTarget(nullptr, edited, UIControlEventEditingChanged, "textFieldEditChanged:");
        field->setTextContentType(kOneTimeCode);
        root->addSubview(field);
    }

    // The account shown at start: the current one, else the newest remembered.
    std::string shown = SAUserInfo::getAccount().value_or("");
    if (shown.empty()) shown = SAUserListManager::firstUser().value_or("");
    // Keeps the full account, since the field below receives the masked form and the account
    // cannot be read back from it.
    _currentAccount = shown;
    if (!shown.empty()) {
        _isUserDefault = true;
        _tellField->setText(SACommonTools::lv_getSecrectString(shown));
        // Setting text from code raises no editing event in UIKit, so textFieldEditChanged does
        // not run and the button must be shown here.
        _clearButton->setHidden(false);
    }
}

void SALoginViewController::buildButtons() {
    auto root = view();
    auto self = std::static_pointer_cast<SALoginViewController>(shared_from_this());
    // Builds a button, wires its tap and adds it to the page. An empty title is skipped for the
    // social buttons, which get an image from the caller.
    const auto make = [&](const std::string& title, const char* identifier, NSInteger tag,
                          void (SALoginViewController::*action)(const UIButton::Ptr&), const char* selector) {
        auto made = UIButton::buttonWithType(UIButtonTypeCustom);
        if (!title.empty()) made->setTitle(title, UIControlStateNormal);
        made->setTag(tag);
        made->setAccessibilityIdentifier(identifier);
        SAAccountCommon::onTap(made, self, action, selector);
        root->addSubview(made);
        return made;
    };
    // The tag selects the flow in codeOtherClick: 0 here opens the code login, 1 on the next
    // button opens the password reset.
    _codeLoginButton = make(loginPageText("Login_Code_Login_Regist"), "loginCodeEntry", 0,
                            &SALoginViewController::codeOtherClick, "codeOtherClick:");
    _forgetPwdButton = make(loginPageText("Login_Forget_pwd"), "loginForgetEntry", 1,
                            &SALoginViewController::codeOtherClick, "codeOtherClick:");
    for (const auto& entry : {_codeLoginButton, _forgetPwdButton}) {
        entry->titleLabel()->setFont(UIFont::systemFontOfSize(13));
        // Side by side on a narrow phone: each title shrinks into its own part of the row, at its own edge.
        SAAccountCommon::shrinkIntoFrame(entry->titleLabel());
        const bool left = entry == _codeLoginButton;
        entry->setContentHorizontalAlignment(left ? UIControlContentHorizontalAlignmentLeft
                                                  : UIControlContentHorizontalAlignmentRight);
        // Each title keeps 4 points free on the side facing the other, so two full-width titles
        // stay 8 points apart.
        entry->setContentEdgeInsets(UIEdgeInsetsMake(0, left ? 0 : 4, 0, left ? 4 : 0));
        entry->setTitleColor(UIColorExtension::colorWithHexString("#46B2FF"), UIControlStateNormal);
    }
    _loginBtn = SAAccountCommon::confirmButton(loginPageText("Login_Login"), "loginButton");
    SAAccountCommon::onTap(_loginBtn, self, &SALoginViewController::loginClick, "loginClick:");
    root->addSubview(_loginBtn);

    _otherLoginTitleLabel = UILabel::labelWithFrame(CGRectZero);
    _otherLoginTitleLabel->setFont(UIFont::systemFontOfSize(13));
    _otherLoginTitleLabel->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    _otherLoginTitleLabel->setTextAlignment(NSTextAlignmentCenter);
    _otherLoginTitleLabel->setText(loginPageText("Login_Other_Type_Login"));
    root->addSubview(_otherLoginTitleLabel);
    _wechatButton = make("", "wechatLogin", 0, &SALoginViewController::wechatLoginClick, "wechatLoginClick:");
    _wechatButton->setImage(UIImage::imageNamed("login_wechat"), UIControlStateNormal);
    _qqButton = make("", "qqLogin", 0, &SALoginViewController::qqLoginClick, "qqLoginClick:");
    _qqButton->setImage(UIImage::imageNamed("login_qq"), UIControlStateNormal);
}

// Also false before the first viewWillAppear, because the consent row is created there.
bool SALoginViewController::consentGiven() const { return _agreeSureView && _agreeSureView->isSelect(); }

// Runs on each return to the page, not just the first time, so the one-time parts are guarded by
// their own checks.
void SALoginViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    auto defaults = NSUserDefaults::standardUserDefaults();
    // A key that was never stored reads as false, so the dialog comes up on each appearance until
    // something sets this flag. The links are fetched only while none is stored.
    if (!defaults->boolForKey("isFirstLogin")) {
        if (defaults->stringForKey("agreementLink").value_or("").empty()) getAgreementUrl();
        showAgreementView();
    }
    // Created once and kept, so a tick the user has set survives a visit to another page.
    if (!_agreeSureView) {
        _agreeSureView = NSAlloc<SAAgreementSureView>();
        _agreeSureView->initWithFrame(
            CGRectMake(0, 0, view()->bounds().size.width - 70 + 20, 30), loginPageText("i_had_read_rule_all_tip"),
            {loginPageText("Login_User_Services_Agreement"), loginPageText("Login_Privacy_Agreement")},
            {"login_agree_normal", "login_agree_select"});
        auto weak = NSWeak(this);
        _agreeSureView->setAgreementClickBlock([weak](NSInteger index) {
            // The row counts its links from 0 and the agreement pages count from 1: the first
            // link, index 0, opens page 1.
            if (auto page = weak.lock()) page->gotoAgreementVCWith(static_cast<int32_t>(index + 1));
        });
        view()->addSubview(_agreeSureView);
    }
    layoutSocialButtons();
    setControllerOrientation(0);
    // The consent row may have just been added. It pushes the login button and the row under it
    // down, so the frames have to be computed again.
    view()->setNeedsLayout();
}

void SALoginViewController::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    // The page's own view may have come into the window after the dialog: the dialog stays on top.
    if (_agreementView)
        if (auto window = _agreementView->superview()) window->bringSubviewToFront(_agreementView);
}

// Closes the list so that the user comes back to a visible password field and an arrow in its
// closed state.
void SALoginViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    hideUserListView();
}

void SALoginViewController::showAgreementView() {
    // The earlier dialog is taken down first; replacing the pointer alone would leave it in the
    // window under the new one.
    if (_agreementView) _agreementView->removeFromSuperview();
    _agreementView = NSAlloc<SAAgreementView>();
    _agreementView->initWithFrame(UIScreen::mainScreen()->bounds());
    auto weak = NSWeak(this);
    _agreementView->setClickCallBack([weak](NSInteger choice) {
        if (auto page = weak.lock()) page->agreementChoice(choice);
    });
    _agreementView->showWindow();
}

// Choice 3 records the agreement versions; 1 and 2 open one of the two texts; other values do
// nothing.
void SALoginViewController::agreementChoice(NSInteger choice) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (choice == 3) {
        // Joins both versions with an asterisk, so versions 2 and 5 are stored as "2*5". A version
        // that is not stored contributes an empty string, which still leaves the asterisk in
        // place.
        defaults->setObject(PlistValue(NSString::stringWithFormat("%@*%@", defaults->stringForKey("agreementVersion").value_or(""),
                                                                   defaults->stringForKey("privacyVersion").value_or(""))),
                            "SAAgreementUpdateKey");
        defaults->synchronize();
        // The tracking prompt exists from iOS 14 on, hence the check. The answer is not used here.
        if (NSProcessInfo::systemVersionAtLeast("14"))
            ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler([](ATTrackingManagerAuthorizationStatus) {});
        return;
    }
    if (choice != 1 && choice != 2) return;
    std::string link = SAAgreementLinks::storedLink(choice);
    // Without a stored link the text comes from a fixed path under the configured web address, so
    // it can be opened before any fetch has succeeded.
    if (link.empty())
        link = SAAppSettings::shared().webBaseURL +
               (choice == 1 ? "/privacy/PermissionSpec.html" : "/privacy/PrivacyProtocol.html");
    auto web = NSNew<SAWKWebViewController>();
    web->setUrl(link);
    web->setPageTitle(loginPageText(choice == 1 ? "mine_about_item3" : "mine_about_item4"));
    // The web page is presented rather than pushed, so it gets a navigation controller of its own.
    auto navigation = NSAlloc<SANavigationController>();
    navigation->initWithRootViewController(web);
    navigation->setModalPresentationStyle(UIModalPresentationFullScreen);
    presentViewController(navigation, true);
    // The dialog lies in the window and would cover the web page. The pointer stays set, but
    // viewDidAppear copes because a removed view has no superview. While isFirstLogin is unset,
    // the next viewWillAppear builds a new dialog.
    if (_agreementView) _agreementView->removeFromSuperview();
}

namespace {

// Between the account field's two 80-point sides a narrow phone leaves little room: the placeholder shrinks
// (down to 11 points) rather than lose its end.
void fitPlaceholder(const UITextField::Ptr& field) {
    const auto font = field->font();
    if (!font || field->placeholder().empty()) return;
    const CGFloat room = field->placeholderRectForBounds(field->bounds()).size.width;
    // Measured with the field's own font, not the reduced one, so repeated layout passes start
    // from the same size and do not shrink the text further each time.
    const CGFloat natural = NSStringDrawing::sizeWithAttributes(field->placeholder(), {{NSFontAttributeName, font}}).width;
    // Past this line room is positive and natural is larger, so the ratio below lies between 0 and
    // 1 and the divisor is not zero.
    if (room <= 0 || natural <= room) return field->setAttributedPlaceholder(std::nullopt);
    // Rounded down to a tenth of a point so the result still fits. A 16-point font with 100 points
    // of room for a 130-point text gives 12.3; with 60 points of room it would give 7.3 and is
    // held at 11.
    const CGFloat size = std::max<CGFloat>(11, std::floor(font->pointSize() * room / natural * 10) / 10);
    // Starts from the present attributes so that just the font changes and the others, such as a
    // colour, are kept.
    NSAttributes attributes = field->attributedPlaceholder().attributesAtIndex(0);
    attributes[NSFontAttributeName] = UIFont::systemFontOfSize(size);
    field->setAttributedPlaceholder(NSAttributedString(field->placeholder(), attributes));
}

}  // namespace

// Stacks the controls from the top, each placed from the bottom edge of the one before, so the
// order of these lines matters. With a top inset of 47 the title starts at 107, the account field
// at 183 and the password field at 243.
void SALoginViewController::viewWillLayoutSubviews() {
    // A layout pass may come before the fields are built.
    if (!_tellField) return;
    const CGRect bounds = view()->bounds();
    const CGFloat width = bounds.size.width - 70;
    const CGFloat top = view()->safeAreaInsets().top + 60;
    _titleLabel->setFrame(CGRectMake(35, top, width, 36));
    _tellField->setFrame(CGRectMake(35, CGRectGetMaxY(_titleLabel->frame()) + 40, width, 44));
    // Must follow the frame above, since it measures the room from the field's bounds.
    fitPlaceholder(_tellField);
    _pwdField->setFrame(CGRectMake(35, CGRectGetMaxY(_tellField->frame()) + 16, width, 44));
    CGFloat below = CGRectGetMaxY(_pwdField->frame());
    // Until the consent row exists, the login button is placed directly below the password field.
    // Afterwards the row's own height decides how far down it goes.
    if (_agreeSureView) {
        _agreeSureView->setFrame(CGRectMake(_pwdField->frame().origin.x - 4, below + 8, width + 20,
                                            _agreeSureView->viewHeight()));
        below = CGRectGetMaxY(_agreeSureView->frame());
    }
    _loginBtn->setFrame(CGRectMake(35, below + 24, width, 44));
    // The two entries split the row 60 to 40: on a 390-point page the width is 320, giving 192 and
    // 128 points.
    _codeLoginButton->setFrame(CGRectMake(35, CGRectGetMaxY(_loginBtn->frame()) + 12, width * 0.6, 30));
    _forgetPwdButton->setFrame(CGRectMake(35 + width * 0.6, CGRectGetMaxY(_loginBtn->frame()) + 12, width * 0.4, 30));
    _forgetPwdButton->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    _codeLoginButton->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    // Starts 20 points beyond the right edge, so the field is part of the page but out of sight.
    _noUseField->setFrame(CGRectMake(bounds.size.width + 20, _loginBtn->frame().origin.y - 30, bounds.size.width, 40));
    if (_userListView) {
        // Moves the open list along with the fields and leaves its height as it is.
        CGRect list = _userListView->frame();
        list.origin = {_tellField->frame().origin.x, _pwdField->frame().origin.y};
        list.size.width = _tellField->frame().size.width;
        _userListView->setFrame(list);
    }
    layoutSocialButtons();
}

// Looks up which apps are installed each time, so installing or removing one shows up at the next
// appearance or layout pass.
void SALoginViewController::layoutSocialButtons() {
    if (!_otherLoginTitleLabel) return;
    const CGRect bounds = view()->bounds();
    const CGFloat screenWidth = lvScreenWidth();
    const bool wechat = WXApi::isWXAppInstalled();
    const bool qq = TencentOAuth::iphoneQQInstalled();
    const CGFloat headingY = bounds.size.height - view()->safeAreaInsets().bottom - 130;
    _otherLoginTitleLabel->setFrame(CGRectMake(0, headingY, bounds.size.width, 20));
    _wechatButton->setHidden(!wechat);
    _qqButton->setHidden(!qq);
    const CGFloat headingBottom = CGRectGetMaxY(_otherLoginTitleLabel->frame());
    if (_appleClickView) {
        _otherLoginTitleLabel->setHidden(false);
        const int social = (wechat ? 1 : 0) + (qq ? 1 : 0);
        // The Apple button is 120 wide; each further button adds a 20-point gap and 50 points,
        // hence 190 and 260. With both on a 390-point screen the group starts at 65, WeChat at 205
        // and QQ at 275, ending at 325, which leaves 65 on the right too.
        const CGFloat group = social == 0 ? 120 : social == 1 ? 190 : 260;
        const CGFloat appleX = (screenWidth - group) / 2;
        _appleClickView->setFrame(CGRectMake(appleX, headingBottom + 15, 120, 40));
        CGFloat x = appleX + 120 + 20;
        for (const auto& socialButton : {_wechatButton, _qqButton}) {
            if (socialButton->isHidden()) continue;
            // These buttons are 10 points taller than the Apple button, so they start 5 points
            // higher to share its middle line.
            socialButton->setFrame(CGRectMake(x, headingBottom + 15 - 5, 50, 50));
            x += 50 + 20;
        }
        return;
    }
    const CGFloat centre = screenWidth / 2;
    _otherLoginTitleLabel->setHidden(!wechat && !qq);
    if (wechat && qq) {
        // The middles lie 45 points either side of the centre: on a 390-point screen the buttons
        // start at 125 and 215, with 40 points between them.
        _wechatButton->setFrame(CGRectMake(centre - 45 - 25, headingBottom + 10, 50, 50));
        _qqButton->setFrame(CGRectMake(centre + 45 - 25, headingBottom + 10, 50, 50));
    } else {
        // Both get the same centred frame, which is harmless because at least one of them is
        // hidden in this branch.
        for (const auto& socialButton : {_wechatButton, _qqButton})
            socialButton->setFrame(CGRectMake(centre - 25, headingBottom + 10, 50, 50));
    }
}

void SALoginViewController::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    SABaseViewController::touchesBegan(touches, event);
    hideUserListView();
}

// Refuses a replacement as a whole, so a pasted account with one space in it changes nothing. An
// empty replacement is a deletion and passes. The white space rule applies to tag 0 alone.
bool SALoginViewController::shouldChangeCharactersInRange(UITextField& field, NSRange, const std::string& replacement) {
    if (!replacement.empty() && SASetPasswordVC::isChinese(replacement)) return false;
    if (field.tag() == 0 && hasWhiteSpace(replacement)) return false;
    return true;
}

void SALoginViewController::textFieldEditChanged(const UITextField::Ptr& field) {
    if (!field) return;
    hideUserListView();
    // The field shows a masked account, and editing part of it would turn the mask characters into
    // input. The first edit therefore wipes everything, including the character just typed, and
    // typing starts afresh.
    if (field == _tellField && _isUserDefault) {
        clearTellField(_clearButton);
        return;
    }
    const bool empty = field->text().empty();
    if (field == _tellField) {
        _clearButton->setHidden(empty);
        if (NSString::length(field->text()) > kLongestAccount)
            field->setText(NSString::substringToIndex(field->text(), kLongestAccount));
        // Stored after the cut above, so the account that is sent matches what the field shows.
        _currentAccount = field->text();
    } else {
        _eyeButton->setHidden(empty);
    }
    updateLoginButton();
}

// Called after ordinary edits. clearTellField and userListPicked change the text from code and set
// the button themselves.
void SALoginViewController::updateLoginButton() {
    _loginBtn->setEnabled(!_tellField->text().empty() && NSString::length(_pwdField->text()) >= kShortestPassword);
}

// Also ends the masked state, so the next edit is taken as typed input. _currentAccount keeps its
// old value until that edit replaces it; meanwhile the empty field keeps login disabled.
void SALoginViewController::clearTellField(const UIButton::Ptr&) {
    _tellField->setText("");
    _clearButton->setHidden(true);
    _isUserDefault = false;
    _loginBtn->setEnabled(false);
}

void SALoginViewController::showHiddenPwd(const UIButton::Ptr& sender) {
    if (!sender) return;
    sender->setSelected(!sender->isSelected());
    _pwdField->setSecureTextEntry(!sender->isSelected());
}

void SALoginViewController::showUserListView(const UIButton::Ptr& sender) {
    if (!sender) return;
    // The arrow's selected state records whether the list is open, and the lines below derive the
    // visibility of the list and the password field from it.
    sender->setSelected(!sender->isSelected());
    // Built on first use and then reused; reload below refreshes its rows at each tap.
    if (!_userListView) {
        _userListView = NSAlloc<SAUserLisetView>();
        _userListView->initWithFrame(CGRectMake(_tellField->frame().origin.x, _pwdField->frame().origin.y,
                                                _tellField->frame().size.width, 0));
        _userListView->setAccessibilityIdentifier("userListView");
        auto weak = NSWeak(this);
        _userListView->setUserLisetViewHandler(
            [weak](const std::string& account, const std::string& masked, NSUInteger left, bool isDelete) {
                if (auto page = weak.lock()) page->userListPicked(account, masked, left, isDelete);
            });
        _userListView->setHidden(true);
        view()->addSubview(_userListView);
    }
    _userListView->setHidden(!sender->isSelected());
    _pwdField->setHidden(sender->isSelected());
    _userListView->reload();
    view()->bringSubviewToFront(_userListView);
}

// Resets the arrow as well, or the next tap would toggle it to closed and show nothing. The checks
// allow calls before the controls are built.
void SALoginViewController::hideUserListView() {
    if (_downButton) _downButton->setSelected(false);
    if (_userListView) _userListView->setHidden(true);
    if (_pwdField) _pwdField->setHidden(false);
}

// Handles both a choice and a deletion in the list. The parameter left is tested for zero to close
// the list once no account remains.
void SALoginViewController::userListPicked(const std::string& account, const std::string& masked, NSUInteger left,
                                           bool isDelete) {
    if (!isDelete) {
        _isUserDefault = true;
        _tellField->setText(masked);
        _currentAccount = account;
        _clearButton->setHidden(false);
        hideUserListView();
        // Needed for loginClick, which reads the saved account while _isUserDefault is set;
        // without this it would send the previous one.
        SAUserInfo::saveAccount(account);
        _loginBtn->setEnabled(NSString::length(_pwdField->text()) >= kShortestPassword);
        return;
    }
    // The account the field shows is forgotten: a login must not send another one with the typed password.
    if (_isUserDefault && account == _currentAccount) {
        clearTellField(_clearButton);
        // clearTellField leaves this value alone, so the deleted account has to be dropped here.
        _currentAccount.clear();
    }
    if (left == 0) hideUserListView();
    updateUserListDownButton();
}

void SALoginViewController::updateUserListDownButton() {
    const bool remembered = !SAUserListManager::userList().empty();
    _downButton->setHidden(!remembered);
    // Without remembered accounts the arrow is hidden, and the clear button moves from the left
    // slot into its place at the right edge.
    _clearButton->setFrame(CGRectMake(remembered ? 0 : 40, 0, 40, 40));
    _downButton->setFrame(CGRectMake(40, 0, 40, 40));
}

void SALoginViewController::loginClick(const UIButton::Ptr&) {
    if (!consentGiven()) {
        SAAccountCommon::showText("Please_agree_to_the_agreement");
        return;
    }
    view()->endEditing(true);
    SAUserDefaultsTools::updateNeedMessagePushTipsStatus(false);
    auto helper = SALoginHelper::shareHelper();
    helper->type = SALoginHelper::Password;
    // The helper is shared, so an openid from an earlier social login could still be in it and
    // must not go along with a password login.
    helper->openid.clear();
    // The masked text in the field is never sent. The full account is looked up in the same order
    // as in buildFields: the saved one, then the newest remembered.
    if (_isUserDefault) {
        std::string account = SAUserInfo::getAccount().value_or("");
        if (account.empty()) account = SAUserListManager::firstUser().value_or("");
        helper->tellStr = account;
    } else {
        helper->tellStr = _currentAccount;
    }
    helper->pwd = _pwdField->text();
    helper->loginWithRequestWithType(SALoginHelper::Password, [](NSInteger) {});
}

// Puts the shared helper back into its password state before the next page opens. Consent is not
// asked for here; a missing sender counts as tag 0.
void SALoginViewController::codeOtherClick(const UIButton::Ptr& sender) {
    auto helper = SALoginHelper::shareHelper();
    helper->type = SALoginHelper::Password;
    helper->openid.clear();
    auto page = NSNew<SALoginOrRegisterVC>();
    page->setType(sender && sender->tag() != 0 ? 1 : 0);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SALoginViewController::qqLoginClick(const UIButton::Ptr&) {
    if (!consentGiven()) {
        SAAccountCommon::showText("Please_agree_to_the_agreement");
        return;
    }
    auto weak = NSWeak(this);
    SAQQApiManager::shareInstance()->startQQLogin([weak](bool success, const NSDictionary& info) {
        auto page = weak.lock();
        // A failed or cancelled QQ login ends without a message here, unlike the WeChat one.
        if (page && success) page->getOpenIDBindStatus(PlistValue(info), SALoginHelper::QQ);
    });
}

void SALoginViewController::wechatLoginClick(const UIButton::Ptr&) {
    if (!consentGiven()) {
        SAAccountCommon::showText("Please_agree_to_the_agreement");
        return;
    }
    // The button is hidden without the app, but that was decided at the last layout pass, so it is
    // checked again at the tap.
    if (!WXApi::isWXAppInstalled()) {
        SAAccountCommon::showText("Login_Not_Installed_WeChat");
        return;
    }
    STProgressHUD::show();
    auto weak = NSWeak(this);
    WXApiManager::sendWXAuthRequestInViewController(shared_from_this()->self<UIViewController>(),
                                                    [weak](bool success, const PlistValue& info) {
                                                        // Dismissed before the page is checked, so the
                                                        // progress display goes away even if the page no
                                                        // longer exists.
                                                        STProgressHUD::dismiss();
                                                        auto page = weak.lock();
                                                        if (!page) return;
                                                        if (success) page->getOpenIDBindStatus(info, SALoginHelper::WeChat);
                                                        else SAAccountCommon::showText("Login_WeChat_Login_Failed");
                                                    });
}

// Shared end of the three social logins. The helper's type and openid are set before the request
// because the call itself passes just the type. An openid that is not a string becomes empty, and
// the request still goes out.
void SALoginViewController::getOpenIDBindStatus(const PlistValue& result, NSInteger type) {
    auto helper = SALoginHelper::shareHelper();
    helper->type = type;
    const PlistValue& openid = result["openid"];
    helper->openid = openid.isString() ? openid.stringValue() : std::string();
    helper->loginWithRequestWithType(type);
}

// Returning to the app does not mean that WeChat has answered. The callback gets half a second; if
// the login is still marked as running then, it is reported as failed and the mark is cleared. The
// block captures nothing from the page, so it may outlive it.
void SALoginViewController::HSAppWillEnterForeground() {
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(), [] {
        auto manager = WXApiManager::sharedManager();
        if (!manager->isAuthing()) return;
        STProgressHUD::saas_showWithStatus(loginPageText("Login_WeChat_Login_Failed"));
        manager->setIsAuthing(false);
    });
}

void SALoginViewController::gotoAgreementVCWith(int32_t page) {
    SAAgreementLinks::pushStoredPage(shared_from_this()->self<UIViewController>(), page);
}

void SALoginViewController::getAgreementUrl() { SAAgreementLinks::fetch(); }

// The argument is not used, so the 0 passed by viewWillAppear has no effect.
void SALoginViewController::setControllerOrientation(int32_t) {
    // Frees the application's orientation lock; this page itself is portrait only.
    Property::setDelegateLockScreenTurn(*this, true);
}

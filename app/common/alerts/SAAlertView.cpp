/*
 * Builds a modal box over the dimmed application window and reports buttons, ticks and typed text
 * through the caller's blocks. A show operation creates the alert, runs an initializer that builds
 * the views, and ends in presentWithExtras, which adds it to the window, sets the remaining blocks
 * and limits and pops it in. The content type picks the middle of the box: a message, a tick, or
 * one or two text fields. Buttons are known by tags counted from firstButtonTag. Input alerts also
 * follow the keyboard, lifting the box and holding _orientationPause until it hides or the alert
 * goes away.
 */
#include "common/alerts/SAAlertView.h"

#include <cstdlib>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SACommonTools.h"
#include "common/categories/UIColor+Extension.h"

namespace {

UIColor::Ptr saAlertHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

// Types 2 to 5 carry an editable field. Types 4 and 5 add a locked field above it; 0 shows a
// message and 1 a tick.
bool isInputType(NSUInteger type) { return type >= 2 && type <= 5; }

// A code point of the platform's white-space set (Unicode Zs, tab, line and paragraph breaks).
bool isWhiteSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Walks the UTF-8 text one code point at a time, because white space such as U+3000 takes several
// bytes and cannot be found by looking at single characters. Empty text gives false.
bool containsWhiteSpace(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow: none below 0x80, one below 0xE0, two below
        // 0xF0, otherwise three.
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // The mask strips the length marker from the lead byte. For the ideographic space E3 80
        // 80, extra is 2, the mask is 0x0F and 3 remains.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        // Each following byte adds six bits: 3 becomes 0xC0 and then 0x3000, which isWhiteSpace
        // accepts. The bound on i + k stops a sequence cut off at the end from being read past the
        // text.
        for (int k = 1; k <= extra && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        if (isWhiteSpace(c)) return true;
        i += size_t(extra) + 1;
    }
    return false;
}

// An empty view 6 points wide, used as a text field's left view so the text does not touch the
// border.
UIView::Ptr blankLeftView() {
    auto view = NSNew<UIView>();
    view->setFrame(CGRectMake(0, 0, 6, 25));
    return view;
}

// Puts the alert on the application window and stretches it over the full area. Without a delegate
// or window it gets its tag but is not shown, and the caller still receives the object.
void showAlert(const SAAlertView::Ptr& alert) {
    alert->setTag(SAAlertView::alertTag);
    auto delegate = lvAppDelegateInstance();
    if (auto window = delegate ? delegate->window() : nullptr) {
        window->addSubview(alert);
        // Needs the addSubview before it, since the constraints tie the alert to its superview.
        mas_makeConstraints(alert, [&](MASConstraintMaker& make) { make.edges().equalTo(window); });
    }
}

// Expects a built alert, because it reads the content view. The fade and the larger scale are set
// at once, and the animation then brings both back to normal.
void popIn(const SAAlertView::Ptr& alert) {
    alert->setAlpha(0);
    auto box = alert->contentView();
    box->setTransform(CGAffineTransformScale(box->transform(), 1.2, 1.2));
    // The animation does not keep the alert alive: if it is closed and released within the 0.2
    // seconds, the block finds nothing and does nothing.
    std::weak_ptr<SAAlertView> weakAlert = alert;
    UIView::animateWithDuration(0.2, [weakAlert] {
        if (auto shown = weakAlert.lock()) {
            shown->setAlpha(1);
            shown->contentView()->setTransform(CGAffineTransformIdentity);
        }
    });
}

// Shortens the calls for the two-field alerts, which need the full initializer. Those callers pass
// nullptr for click and a needText block, so a tap hands them the text of both fields along with
// the index.
SAAlertView::Ptr build(NSUInteger type, const std::string& title, const std::string& des,
                       const std::string& defaultContent, const std::string& content, const std::string& placeHolder,
                       const std::vector<std::string>& titles, NSInteger limit, UIColor::Ptr background, bool eye,
                       SAAlertView::ButtonClickedBlock click, SAAlertView::ButtonClickedNeedTextBlock needText) {
    auto alert = NSAlloc<SAAlertView>();
    alert->initWithContentType(type, title, des, defaultContent, content, placeHolder, titles, limit,
                               std::move(background), eye, std::move(click), std::move(needText));
    return alert;
}

// What a show operation hands its alert once the alert is on the window, before it pops in.
struct Extras {
    SAAlertView::TagSelectedBlock tagSelected = nullptr;
    SAAlertView::InputChangedBlock inputChanged = nullptr;
    SAAlertView::TwoInputChangedBlock twoInputChanged = nullptr;
    // An empty optional means that the show operation has no such limit, and the field then keeps
    // what its initializer set. Callers name these members in declaration order, as designated
    // initializers require, so subInputLength stands before inputLength.
    std::optional<NSInteger> subInputLength = std::nullopt;
    std::optional<NSInteger> inputLength = std::nullopt;
};

// The tail of every show operation: on the window, the extras, then the pop-in.
SAAlertView::Ptr presentWithExtras(const SAAlertView::Ptr& alert, Extras extras = {}) {
    // The alert joins the window before the extras are set, but the caller still has control of
    // the main thread, so no tap can arrive before the blocks are in place.
    showAlert(alert);
    alert->setTagSelectedBlock(std::move(extras.tagSelected));
    alert->setInputChangedBlock(std::move(extras.inputChanged));
    alert->setTwoInputChangedBlock(std::move(extras.twoInputChanged));
    // Limits the locked upper field, which exists in types 4 and 5; without that field the value
    // is just remembered.
    if (extras.subInputLength) alert->setSubInputLenth(*extras.subInputLength);
    // Runs after the initializer, so this length reaches the field later than the limit given
    // there.
    if (extras.inputLength) alert->setInputLenth(*extras.inputLength);
    popIn(alert);
    return alert;
}

}  // namespace

// MARK: - Showing

SAAlertView::Ptr SAAlertView::showWithTitle(const std::string& title, const std::string& content,
                                            const std::vector<std::string>& buttonTitles,
                                            ButtonClickedBlock buttonClickedBlock) {
    auto alert = NSAlloc<SAAlertView>();
    // Type 0 is the plain message. With an empty title the message takes over the title's place
    // and look.
    alert->initWithContentType(0, title, content, buttonTitles, std::move(buttonClickedBlock));
    return presentWithExtras(alert);
}

SAAlertView::Ptr SAAlertView::showWithTitle(const std::string& title, const std::string& selectTitle,
                                            const std::vector<std::string>& buttonTitles,
                                            TagSelectedBlock tagSelectedBlock, ButtonClickedBlock buttonClickedBlock) {
    auto alert = NSAlloc<SAAlertView>();
    // Type 1 shows selectTitle beside a tick box. Toggling it calls tagSelectedBlock with the new
    // state and leaves the alert open.
    alert->initWithContentType(1, title, selectTitle, buttonTitles, std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.tagSelected = std::move(tagSelectedBlock)});
}

SAAlertView::Ptr SAAlertView::showWithTitleInputTitle(const std::string& title, const std::string& inputTitle,
                                                      NSInteger inputLength,
                                                      const std::vector<std::string>& buttonTitles,
                                                      InputChangedBlock inputChangedBlock,
                                                      ButtonClickedBlock buttonClickedBlock) {
    auto alert = NSAlloc<SAAlertView>();
    // Type 2 shows inputTitle as the placeholder of an empty field, so the last of several buttons
    // stays disabled until something is typed.
    alert->initWithContentType(2, title, inputTitle, buttonTitles, std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.inputChanged = std::move(inputChangedBlock), .inputLength = inputLength});
}

SAAlertView::Ptr SAAlertView::showWithTitleInputText(const std::string& title, const std::string& inputText,
                                                     NSInteger inputLength,
                                                     const std::vector<std::string>& buttonTitles,
                                                     InputChangedBlock inputChangedBlock,
                                                     ButtonClickedBlock buttonClickedBlock) {
    auto alert = NSAlloc<SAAlertView>();
    // Type 3 puts inputText into the field as editable text. The last of several buttons still
    // starts disabled and waits for the first change.
    alert->initWithContentType(3, title, inputText, buttonTitles, std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.inputChanged = std::move(inputChangedBlock), .inputLength = inputLength});
}

SAAlertView::Ptr SAAlertView::showWithTitleInputText(const std::string& title, const std::string& inputText,
                                                     const std::string& placeHolder, NSInteger inputLength,
                                                     const std::vector<std::string>& buttonTitles,
                                                     InputChangedBlock inputChangedBlock,
                                                     ButtonClickedBlock buttonClickedBlock) {
    auto alert = NSAlloc<SAAlertView>();
    // The same prompt with a placeholder, which shows once the user clears the prefilled text. The
    // length is passed twice: here for the field's first limit and below for the alert's own.
    alert->initWithContentType(3, title, inputText, placeHolder, inputLength, buttonTitles,
                               std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.inputChanged = std::move(inputChangedBlock), .inputLength = inputLength});
}

SAAlertView::Ptr SAAlertView::showWithTitleDesContentText(const std::string& title, const std::string& des,
                                                          const std::string& contentText,
                                                          const std::string& inputTitle, NSInteger inputLength,
                                                          const std::vector<std::string>& buttonTitles,
                                                          TwoInputChangedBlock inputChangedBlock,
                                                          ButtonClickedNeedTextBlock buttonClickedBlock) {
    // In type 4 contentText goes into the locked upper field and inputTitle becomes the
    // placeholder of the password entry. The empty string is the separate placeholder, which
    // leaves inputTitle in force.
    auto alert = build(4, title, des, contentText, inputTitle, "", buttonTitles, defaultInputLength, nullptr, false,
                       nullptr, std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.twoInputChanged = std::move(inputChangedBlock), .inputLength = inputLength});
}

SAAlertView::Ptr SAAlertView::showWithTitleM(const std::string& title, const std::string& des,
                                             const std::string& contentText, const std::string& inputTitle,
                                             NSInteger inputLength, const std::vector<std::string>& buttonTitles,
                                             UIColor::Ptr fBackGroundColor, bool needEye,
                                             TwoInputChangedBlock inputChangedBlock,
                                             ButtonClickedNeedTextBlock buttonClickedBlock) {
    // Adds two choices to the same type 4 prompt: the background of the locked field, where null
    // means the default grey, and an eye button that reveals the password.
    auto alert = build(4, title, des, contentText, inputTitle, "", buttonTitles, defaultInputLength,
                       std::move(fBackGroundColor), needEye, nullptr, std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.twoInputChanged = std::move(inputChangedBlock), .inputLength = inputLength});
}

SAAlertView::Ptr SAAlertView::showWithTitleDesEditContentText(const std::string& title, const std::string& des,
                                                              const std::string& editContentText,
                                                              const std::string& editInputTitle,
                                                              NSInteger inputLength,
                                                              const std::vector<std::string>& buttonTitles,
                                                              TwoInputChangedBlock inputChangedBlock,
                                                              ButtonClickedNeedTextBlock buttonClickedBlock) {
    // In type 5 editInputTitle is the starting text of the lower field, not its placeholder. As
    // that text may be accepted unchanged, the last button starts enabled.
    auto alert = build(5, title, des, editContentText, editInputTitle, "", buttonTitles, defaultInputLength, nullptr,
                       false, nullptr, std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.twoInputChanged = std::move(inputChangedBlock), .inputLength = inputLength});
}

SAAlertView::Ptr SAAlertView::showWithTitleDesEditContentText(const std::string& title, const std::string& des,
                                                              const std::string& editContentText,
                                                              const std::string& editInputTitle,
                                                              NSInteger inputLength, NSInteger subInputLength,
                                                              const std::vector<std::string>& buttonTitles,
                                                              TwoInputChangedBlock inputChangedBlock,
                                                              ButtonClickedNeedTextBlock buttonClickedBlock) {
    auto alert = build(5, title, des, editContentText, editInputTitle, "", buttonTitles, defaultInputLength, nullptr,
                       false, nullptr, std::move(buttonClickedBlock));
    return presentWithExtras(alert, {.twoInputChanged = std::move(inputChangedBlock),
                                     .subInputLength = subInputLength,
                                     .inputLength = inputLength});
}

SAAlertView::Ptr SAAlertView::showTouchIDWithTitle(const std::string& title,
                                                   const std::vector<std::string>& buttonTitles,
                                                   ButtonClickedBlock buttonClickedBlock) {
    auto alert = NSAlloc<SAAlertView>();
    // This prompt has its own initializer: an icon above the title, and neither a content type nor
    // text fields to set.
    alert->initWithTitle(title, buttonTitles, std::move(buttonClickedBlock));
    return presentWithExtras(alert);
}

// MARK: - Building

void SAAlertView::initWithContentType(NSUInteger contentType, const std::string& title, const std::string& content,
                                      const std::vector<std::string>& buttonTitles,
                                      ButtonClickedBlock buttonClickedBlock) {
    // The shorter initializers fill in defaults and pass on to the next longer one, ending in the
    // full version below. A change to how the box is built therefore belongs there.
    initWithContentType(contentType, title, content, "", defaultInputLength, buttonTitles,
                        std::move(buttonClickedBlock));
}

void SAAlertView::initWithContentType(NSUInteger contentType, const std::string& title, const std::string& content,
                                      const std::string& placeHolder, NSInteger maxLength,
                                      const std::vector<std::string>& buttonTitles,
                                      ButtonClickedBlock buttonClickedBlock) {
    // The description and the locked field's text stay empty here, which suits types 0 to 3; types
    // 4 and 5 are given theirs through build.
    initWithContentType(contentType, title, "", "", content, placeHolder, buttonTitles, maxLength,
                        std::move(buttonClickedBlock), nullptr);
}

void SAAlertView::initWithContentType(NSUInteger contentType, const std::string& title, const std::string& des,
                                      const std::string& defalutContent, const std::string& content,
                                      const std::string& placeHolder, const std::vector<std::string>& buttonTitles,
                                      NSInteger maxLength, ButtonClickedBlock buttonClickedBlock,
                                      ButtonClickedNeedTextBlock buttonClickedNeedTextBlock) {
    initWithContentType(contentType, title, des, defalutContent, content, placeHolder, buttonTitles, maxLength,
                        nullptr, false, std::move(buttonClickedBlock), std::move(buttonClickedNeedTextBlock));
}

std::shared_ptr<SAAlertView> SAAlertView::self() {
    return std::static_pointer_cast<SAAlertView>(shared_from_this());
}

// Creates the dimmed background and the white box, which the initializers must do before adding
// anything to _contentView. The box gets a width and a centre but no height: that follows from the
// chain of constraints running from its top through the content to the divider and its bottom.
void SAAlertView::buildBox(bool biometric) {
    setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.3));
    _contentView = NSNew<UIView>();
    _contentView->setBackgroundColor(UIColor::whiteColor());
    _contentView->layer()->setCornerRadius(14);
    addSubview(_contentView);
    auto me = std::static_pointer_cast<UIView>(shared_from_this());
    mas_makeConstraints(_contentView, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(me);
        // Kept so that moveBoxForKeyboard can shift the box later without building its constraints
        // anew.
        _centerY = make.centerY().equalTo(me);
        if (biometric) {
            // The biometric box follows the screen, leaving 38 points at either side, while the
            // other alerts use a fixed adapted width of 300.
            make.left().equalTo(me).offset(38);
            make.right().equalTo(me).offset(-38);
            make.width().greaterThanOrEqualTo(lvAdaptedWidth(130));
        } else {
            make.width().equalTo(lvAdaptedWidth(300));
        }
    });
}

void SAAlertView::initWithContentType(NSUInteger contentType, const std::string& title, const std::string& des,
                                      const std::string& defalutContent, const std::string& content,
                                      const std::string& placeHolder, const std::vector<std::string>& buttonTitles,
                                      NSInteger maxLength, UIColor::Ptr fBackGroundColor, bool needEye,
                                      ButtonClickedBlock buttonClickedBlock,
                                      ButtonClickedNeedTextBlock buttonClickedNeedTextBlock) {
    initWithFrame(CGRectZero);
    // Unknown types fall back to the plain message, so the branches below need to handle just 0 to
    // 5.
    _contentType = contentType > 5 ? 0 : contentType;
    _buttonCount = static_cast<NSInteger>(buttonTitles.size());
    _buttonClickedBlock = std::move(buttonClickedBlock);
    _buttonClickedNeedTextBlock = std::move(buttonClickedNeedTextBlock);
    buildBox(false);

    auto titleLabel = NSNew<UILabel>();
    titleLabel->setFont(UIFont::systemFontOfSize(17));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    titleLabel->setTextColor(saAlertHexColor("#000000"));
    // Zero lines means no limit: a long title wraps and makes the box taller instead of being cut.
    titleLabel->setNumberOfLines(0);
    titleLabel->setText(title);
    _contentView->addSubview(titleLabel);
    mas_makeConstraints(titleLabel, [&](MASConstraintMaker& make) {
        make.top().equalTo(_contentView).offset(30);
        make.left().equalTo(_contentView).offset(16);
        make.right().equalTo(_contentView).offset(-16);
    });

    auto divider = NSNew<UIView>();
    divider->setBackgroundColor(saAlertHexColor("#efefef"));
    _contentView->addSubview(divider);
    mas_makeConstraints(divider, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(_contentView);
        make.height().equalTo(1);
        // The divider's lower edge lies 45 points above the bottom of the box, and that strip is
        // the button row. The content above it is pinned to the divider's top, which ties the
        // height of the box to its content.
        make.bottom().equalTo(_contentView).offset(-45);
    });

    // The handlers below live in views that the alert owns, so they hold it weakly. A strong
    // reference would keep a closed alert in memory.
    auto weakSelf = NSWeak(this);
    if (_contentType == 1) {
        auto check = UIButton::buttonWithType(UIButtonTypeCustom);
        check->setTitle(content, UIControlStateNormal);
        // The same title and colour are given for both states, so toggling changes only the
        // picture.
        check->setTitle(content, UIControlStateSelected);
        check->setTitleColor(saAlertHexColor("#999999"), UIControlStateNormal);
        check->setTitleColor(saAlertHexColor("#999999"), UIControlStateSelected);
        check->setImage(UIImage::imageNamed("inputbox_normal"), UIControlStateNormal);
        check->setImage(UIImage::imageNamed("inputbox_selected"), UIControlStateSelected);
        check->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        LVButton::lv_setImagePosition(check, 0, lvAdaptedWidth(4));
        check->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto alert = weakSelf.lock()) alert->selButtonAction(std::static_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "selButtonAction:");
        _contentView->addSubview(check);
        mas_makeConstraints(check, [&](MASConstraintMaker& make) {
            make.centerX().equalTo(_contentView);
            make.top().equalTo(mas_bottom(titleLabel)).offset(10);
            // This lower pin closes the chain from title to divider. Without it the box would have
            // no definite height.
            make.bottom().equalTo(mas_top(divider)).offset(-20);
        });
    } else if (!isInputType(_contentType)) {
        auto message = NSNew<UILabel>();
        message->setText(content);
        message->setTextAlignment(NSTextAlignmentCenter);
        message->setNumberOfLines(0);
        // Without a title the message becomes the heading: bold 16 in black rather than regular 14
        // in grey, and placed 20 points below the top of the box instead of under the empty title
        // label.
        bool untitled = title.empty();
        message->setFont(untitled ? UIFont::boldSystemFontOfSize(16) : UIFont::systemFontOfSize(14));
        message->setTextColor(untitled ? UIColor::blackColor() : UIColor::grayColor());
        _contentView->addSubview(message);
        mas_makeConstraints(message, [&](MASConstraintMaker& make) {
            make.left().right().equalTo(titleLabel);
            if (untitled)
                make.top().equalTo(_contentView).offset(20);
            else
                make.top().equalTo(mas_bottom(titleLabel)).offset(10);
            make.bottom().equalTo(mas_top(divider)).offset(-20);
        });
    } else {
        // Only alerts with a text field can raise the keyboard themselves, so the others do not
        // listen for it.
        observeKeyboard();
        // The view that the locked field hangs from: the title with a gap of 16, or the
        // description, when there is one, with a gap of 18.
        UIView::Ptr above = titleLabel;
        CGFloat gapBelowTitle = 16;
        if (!des.empty()) {
            auto desLabel = NSNew<UILabel>();
            // atof reads the leading number and stops at a second dot, so "10.3.1" gives 10.3. A
            // plain string comparison would place "10" before "9".
            UIFont::Ptr font = std::atof(lvSSystemVersion().c_str()) >= 9
                                   ? UIFont::fontWithName("PingFangSC-Regular", 14)
                                   : UIFont::fontWithName("PingFang SC", 14);
            // A font that is not installed comes back null, and the system font then stands in.
            desLabel->setFont(font ? font : UIFont::systemFontOfSize(14));
            desLabel->setTextColor(saAlertHexColor("#A1A1A1"));
            desLabel->setTextAlignment(NSTextAlignmentCenter);
            desLabel->setNumberOfLines(0);
            desLabel->setText(des);
            _contentView->addSubview(desLabel);
            mas_makeConstraints(desLabel, [&](MASConstraintMaker& make) {
                make.left().equalTo(_contentView).offset(30);
                make.right().equalTo(_contentView).offset(-30);
                make.top().equalTo(mas_bottom(titleLabel)).offset(10);
            });
            above = desLabel;
            gapBelowTitle = 18;
        }
        XXTextField::Ptr first;
        if (_contentType == 4 || _contentType == 5) {
            first = makeField();
            first->setText(defalutContent);
            // The upper field only displays its text, for example the account that the password
            // belongs to. It takes no touches and so cannot become the active field.
            first->setUserInteractionEnabled(false);
            first->setBackgroundColor(fBackGroundColor ? fBackGroundColor : saAlertHexColor("#EDEDEE"));
            _contentView->addSubview(first);
            mas_makeConstraints(first, [&](MASConstraintMaker& make) {
                make.top().equalTo(mas_bottom(above)).offset(gapBelowTitle);
                make.left().equalTo(_contentView).offset(lvAdaptedWidth(20));
                make.right().equalTo(_contentView).offset(-lvAdaptedWidth(20));
                make.height().equalTo(25);
            });
            // Stored so that buttonClicked can return its text and setSubInputLenth can limit it.
            // In types 0 to 3 it stays null, which both of them check.
            _inputTextField0 = first;
        }
        auto field = makeField();
        // A limit of exactly 31 is set in bytes, so characters that take several bytes use it up
        // sooner. Any other value, 30 or 32 included, goes to setMaxLength.
        if (maxLength == 31)
            field->setMaxBytesLength(31);
        else
            field->setMaxLength(maxLength);
        // Content has two roles: starting text in types 3 and 5, a hint in types 2 and 4.
        if (_contentType == 3 || _contentType == 5)
            field->setText(content);
        else
            field->setPlaceholder(content);
        // Comes after the branch above so that an explicit placeholder replaces content used as a
        // hint.
        if (!placeHolder.empty()) field->setPlaceholder(placeHolder);
        // Type 4 is the user-name and password prompt: its entry is a password and is never shown in
        // the clear unless the eye reveals it.
        if (_contentType == 4) field->setSecureTextEntry(true);
        // The eye is independent of the content type. It sits in a 40-point holder that serves as
        // the field's right view and is always visible, so it can be used before anything is
        // typed.
        if (needEye) {
            auto holder = NSNew<UIView>();
            holder->setFrame(CGRectMake(0, 0, 40, 40));
            auto eyeButton = UIButton::buttonWithType(UIButtonTypeCustom);
            eyeButton->setFrame(CGRectMake(0, 0, 40, 40));
            eyeButton->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
            eyeButton->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
            eyeButton->addTarget(
                shared_from_this(),
                [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                    if (auto alert = weakSelf.lock()) alert->showHiddenPwd(std::static_pointer_cast<UIButton>(sender));
                },
                UIControlEventTouchUpInside, "showHiddenPwd:");
            holder->addSubview(eyeButton);
            field->setRightView(holder);
            field->setRightViewMode(UITextFieldViewModeAlways);
            // The field starts masked to match the unselected button and its "field_look_off"
            // picture; showHiddenPwd then changes both together.
            field->setSecureTextEntry(true);
        }
        _contentView->addSubview(field);
        mas_makeConstraints(field, [&](MASConstraintMaker& make) {
            // Below the locked field the gap is 10 points; a single field hangs 16 points below
            // the title.
            if (first)
                make.top().equalTo(mas_bottom(first)).offset(10);
            else
                make.top().equalTo(mas_bottom(titleLabel)).offset(16);
            make.left().equalTo(_contentView).offset(lvAdaptedWidth(20));
            make.right().equalTo(_contentView).offset(-lvAdaptedWidth(20));
            make.height().equalTo(25);
            // As with the message and the tick, this pin to the divider gives the box its height.
            make.bottom().equalTo(mas_top(divider)).offset(-20);
        });
        // Each edit goes to changedTextField, which updates the last button and calls the caller's
        // blocks. The handler is weak because the alert owns the field that stores it.
        field->setTextFieldChange([weakSelf](XXTextField& changed, const std::string&) {
            if (auto alert = weakSelf.lock()) alert->changedTextField(changed);
        });
        _inputTextField = field;
    }

    // Types 2, 3 and 4 wait for an edit before the last button can be used. Type 5 starts enabled
    // because its field is already filled, and types 0 and 1 have nothing to type.
    const bool lastEnabled = !(_contentType == 2 || _contentType == 3 || _contentType == 4);
    addButtons(buttonTitles, divider, 44, lastEnabled, true);
}

// Common look of both text fields. The caller adds the field to the box, places it and sets its
// text and limits, as nothing here depends on the content type.
XXTextField::Ptr SAAlertView::makeField() {
    auto field = NSNew<XXTextField>();
    field->setInputType(XXTextField::InputTypeMask);
    field->setTextAlignment(NSTextAlignmentLeft);
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    field->setTextColor(UIColor::blackColor());
    field->setFont(UIFont::systemFontOfSize(14));
    field->setLeftView(blankLeftView());
    field->setLeftViewMode(UITextFieldViewModeAlways);
    field->layer()->setCornerRadius(lvAdaptedWidth(4));
    // Clips the field's content to the rounded corners set above.
    field->layer()->setMasksToBounds(true);
    field->layer()->setBorderWidth(1);
    field->layer()->setBorderColor(saAlertHexColor("#efefef")->CGColor());
    return field;
}

// The biometric variant builds icon, title, divider and buttons from top to bottom. It leaves
// _inputTextField, _inputTextField0 and _sureButton unset and does not watch the keyboard.
void SAAlertView::initWithTitle(const std::string& title, const std::vector<std::string>& buttonTitles,
                                ButtonClickedBlock buttonClickedBlock) {
    initWithFrame(CGRectZero);
    _buttonCount = static_cast<NSInteger>(buttonTitles.size());
    _buttonClickedBlock = std::move(buttonClickedBlock);
    buildBox(true);

    auto icon = NSNew<UIImageView>();
    // Template rendering ignores the picture's own colours and draws its shape in the tint set
    // below. If the picture is missing, the image view stays empty but keeps its 54-point space.
    if (auto image = UIImage::imageNamed("icon_touch"))
        icon->setImage(image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate));
    icon->setTintColor(saAlertHexColor("#0095FF"));
    _contentView->addSubview(icon);
    mas_makeConstraints(icon, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(_contentView);
        make.width().height().equalTo(lvAdaptedWidth(54));
        make.top().equalTo(_contentView).offset(lvAdaptedWidth(30));
    });

    auto divider = NSNew<UIView>();
    divider->setBackgroundColor(saAlertHexColor("#efefef"));
    _contentView->addSubview(divider);
    mas_makeConstraints(divider, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(_contentView);
        make.height().equalTo(1);
        // Six points more than in the other alerts, which makes this button row 51 points high.
        make.bottom().equalTo(_contentView).offset(-51);
    });

    auto titleLabel = NSNew<UILabel>();
    titleLabel->setFont(UIFont::systemFontOfSize(17));
    titleLabel->setTextColor(saAlertHexColor("#000000"));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    titleLabel->setNumberOfLines(0);
    titleLabel->setText(title);
    _contentView->addSubview(titleLabel);
    mas_makeConstraints(titleLabel, [&](MASConstraintMaker& make) {
        make.top().equalTo(mas_bottom(icon)).offset(lvAdaptedWidth(10));
        make.left().equalTo(_contentView).offset(16);
        make.right().equalTo(_contentView).offset(-16);
        // Closes the vertical chain from icon through title to divider, so a title of several
        // lines makes the box taller.
        make.bottom().equalTo(mas_top(divider)).offset(-lvAdaptedWidth(40));
    });
    // The last button is enabled at once, since there is no text to wait for, and it is not kept
    // as the sure button.
    addButtons(buttonTitles, divider, 50, true, false);
}

// Lays the buttons side by side below the divider with equal widths. The last one is the main
// button, bold and blue; the others are dark grey and end in a thin vertical line. lastEnabled and
// storeSure take effect with two or more titles.
void SAAlertView::addButtons(const std::vector<std::string>& titles, const UIView::Ptr& divider, CGFloat,
                             bool lastEnabled, bool storeSure) {
    // Without titles the strip below the divider stays empty. The return also comes before the
    // division by the number of titles further down.
    if (titles.empty()) return;
    auto weakSelf = NSWeak(this);
    auto makeButton = [&](size_t index) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // The tag carries the position: the second button gets firstButtonTag + 1, which
        // buttonClicked reports as index 1.
        button->setTag(firstButtonTag + static_cast<NSInteger>(index));
        button->setTitle(titles[index], UIControlStateNormal);
        button->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto alert = weakSelf.lock()) alert->buttonClicked(std::static_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "buttonClicked:");
        // Added before it is returned, because placeInRow ties the button to the box and to its
        // neighbour.
        _contentView->addSubview(button);
        return button;
    };
    auto placeInRow = [&](const std::shared_ptr<UIButton>& button, const UIView::Ptr& leftNeighbour) {
        mas_makeConstraints(button, [&](MASConstraintMaker& make) {
            // From the divider to the box bottom (45 points, 51 in the biometric prompt). A row height of
            // 44 (50) beside these two could not hold and would only be broken with a complaint.
            make.top().equalTo(mas_bottom(divider));
            make.bottom().equalTo(_contentView);
            // The first button starts at the left edge of the box and each later one where its
            // neighbour ends, so buttons must be placed from left to right.
            if (leftNeighbour)
                make.left().equalTo(mas_right(leftNeighbour));
            else
                make.left().equalTo(_contentView);
            // Two buttons take half of the box each, three a third; in a box 300 wide that makes
            // 150 or 100.
            make.width().equalTo(_contentView).multipliedBy(1.0 / static_cast<double>(titles.size()));
        });
    };

    // A single button gets the main look but ignores lastEnabled, so it can be tapped from the
    // start even in an input alert.
    if (titles.size() == 1) {
        auto button = makeButton(0);
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
        button->setTitleColor(saAlertHexColor("#46B2FF"), UIControlStateNormal);
        placeInRow(button, nullptr);
        return;
    }
    UIView::Ptr previous;
    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = makeButton(i);
        if (i + 1 == titles.size()) {
            button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
            button->setTitleColor(saAlertHexColor("#46B2FF"), UIControlStateNormal);
            // At half opacity the button looks inactive while it is disabled and returns to full
            // blue when text enables it.
            button->setTitleColor(saAlertHexColor("#46B2FF")->colorWithAlphaComponent(0.5), UIControlStateDisabled);
            button->setEnabled(lastEnabled);
            if (storeSure) _sureButton = button;
        } else {
            button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
            button->setTitleColor(saAlertHexColor("#333333"), UIControlStateNormal);
            auto line = NSNew<UIView>();
            line->setBackgroundColor(saAlertHexColor("#efefef"));
            // The line is a subview of the button, so it moves with it and needs no place in the
            // row of its own.
            button->addSubview(line);
            mas_makeConstraints(line, [&](MASConstraintMaker& make) {
                make.top().bottom().equalTo(button);
                make.width().equalTo(1);
                make.right().equalTo(button).offset(-0.5);
            });
        }
        placeInRow(button, previous);
        // The next button is pinned to the right edge of this one.
        previous = button;
    }
}

// Takes the keyboard observers off the notification center, where they were registered under this
// object. For alerts without a text field there is nothing to take off.
SAAlertView::~SAAlertView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// MARK: - Limits and styles

void SAAlertView::setInputLenth(NSInteger length) {
    // Kept as well as passed to the field, because shouldChangeCharactersInRange compares against
    // the stored number.
    _inputLenth = length;
    if (auto field = inputTextField()) field->setMaxLength(length);
}

void SAAlertView::setSubInputLenth(NSInteger length) {
    _subInputLenth = length;
    // Concerns the locked upper field; the editable one is limited by setInputLenth.
    if (auto field = inputTextField0()) field->setMaxLength(length);
}

void SAAlertView::setMainButtonIndex(NSInteger index) {
    // An index beyond the last button changes nothing. A negative one matches no button in the
    // loop, so every button found gets the plain style.
    if (index >= _buttonCount) return;
    for (NSInteger i = 0; i < _buttonCount; ++i) {
        // The buttons are looked up by tag because the alert keeps no list of them. The cast
        // passes over a missing view or one that is not a button.
        auto button = std::dynamic_pointer_cast<UIButton>(viewWithTag(firstButtonTag + i));
        if (!button) continue;
        bool main = i == index;
        button->setTitleColor(saAlertHexColor(main ? "#46B2FF" : "#333333"), UIControlStateNormal);
        button->titleLabel()->setFont(main ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
    }
}

// MARK: - Actions

void SAAlertView::buttonClicked(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    auto keep = shared_from_this();  // the block may drop the last reference
    NSInteger tag = button->tag();
    // The first button closes the alert in any case. The others close it too unless _notAutoHidden
    // is set, which lets the caller keep it open, for example to check the text first.
    if (tag == firstButtonTag || !_notAutoHidden) removeFromSuperview();
    // Called after the removal, so a block that shows another alert finds this one already off the
    // window.
    if (_buttonClickedBlock) _buttonClickedBlock(tag - firstButtonTag);
    // The fields belong to the alert and still hold their text after the removal. A field that the
    // alert does not have gives an empty value.
    if (_buttonClickedNeedTextBlock) {
        Text first, main;
        if (auto field = inputTextField0()) first = field->text();
        if (auto field = inputTextField()) main = field->text();
        _buttonClickedNeedTextBlock(tag - firstButtonTag, first, main);
    }
}

void SAAlertView::selButtonAction(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    // The state is switched first, so the block receives the new value: true when the tick has
    // just been set.
    button->setSelected(!button->isSelected());
    if (_tagSelectedBlock) _tagSelectedBlock(button->isSelected());
}

void SAAlertView::showHiddenPwd(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    button->setSelected(!button->isSelected());
    // A selected eye means readable text. The masking is derived from the button instead of being
    // toggled separately, so the two cannot drift apart.
    if (auto field = inputTextField()) field->setSecureTextEntry(!button->isSelected());
}

void SAAlertView::changedTextField(UITextField& field) {
    // Falls back to the default when no positive limit was set, and passes it to the field as
    // well.
    if (_inputLenth <= 0) setInputLenth(defaultInputLength);
    // Only the last of several buttons follows the text: a single button is the alert's one way out and
    // stays enabled, so an input alert can always be closed.
    if (_buttonCount > 1)
        if (auto last = std::dynamic_pointer_cast<UIControl>(viewWithTag(_buttonCount + firstButtonTag - 1)))
            last->setEnabled(!field.text().empty());
    if (_inputChangedBlock) _inputChangedBlock(field.text());
    // Just the lower field reports its edits, so the first argument is empty here. The text of the
    // locked field is delivered by buttonClicked.
    if (_twoInputChangedBlock) _twoInputChangedBlock("", field.text());
}

bool SAAlertView::shouldChangeCharactersInRange(UITextField& field, NSRange, const std::string& replacement) {
    // An empty replacement is a deletion. It has to pass before the length check, or a full field
    // could no longer be shortened.
    if (replacement.empty()) return true;
    // Compares the text as it is before the edit: with a limit of 10, a field holding 10
    // characters refuses further input.
    if (static_cast<NSInteger>(NSString::length(field.text())) >= _inputLenth) return false;
    if (containsWhiteSpace(replacement)) return false;
    // The replacement must pass the user-name check or be part of the list of circled digits. The
    // nine-key Chinese keyboard of iOS inserts those digits while a word is being composed, so
    // refusing them would block that keyboard.
    return SACommonTools::checkUserNameFormatWithString(replacement) ||
           NSString::containsString("➋➌➍➎➏➐➑➒", replacement);
}

// Counts the non-zero bytes of the UTF-16 form and adds one. "ab" is stored as 61 00 62 00, which
// gives two bytes and a result of 3; U+4E2D is stored as 2D 4E and also gives 3. Empty text gives
// 1.
NSInteger SAAlertView::convertToInt(const std::string& text) {
    NSData data = NSString::dataUsingEncoding(text, NSUTF16LittleEndianStringEncoding);
    NSInteger count = 0;
    for (NSUInteger i = 0; i < data.length(); ++i)
        if (data.bytes()[i] != 0) ++count;
    return count + 1;
}

// MARK: - Keyboard

void SAAlertView::observeKeyboard() {
    // Registering twice would run each keyboard handler twice, so a second call returns at once.
    if (_observesKeyboard) return;
    _observesKeyboard = true;
    auto center = NSNotificationCenter::defaultCenter();
    auto weakSelf = NSWeak(this);
    // The handlers hold the alert weakly, so being registered does not keep a closed alert alive
    // through its own blocks.
    center->addObserver(
        shared_from_this(),
        [weakSelf](const NSNotification& note) {
            if (auto alert = weakSelf.lock()) alert->keyboardWillShow(note);
        },
        UIKeyboardWillShowNotification, nullptr);
    center->addObserver(
        shared_from_this(),
        [weakSelf](const NSNotification& note) {
            if (auto alert = weakSelf.lock()) alert->keyboardWillHide(note);
        },
        UIKeyboardWillHideNotification, nullptr);
}

// Moves the box along with the keyboard by changing the offset of its vertical centre: 100 adapted
// points up when raised, back to 0 when not. The offset is always measured from the centre, so
// repeated show notifications do not push the box further up.
void SAAlertView::moveBoxForKeyboard(const NSNotification& notification, bool raised) {
    // Stays 0 when the notification carries no duration, and the box then moves without a visible
    // animation.
    double duration = 0;
    const auto& info = notification.userInfo();
    if (auto it = info.find(UIKeyboardAnimationDurationUserInfoKey); it != info.end()) duration = it->second.doubleValue();
    _raised = raised;
    // Copied so that the animation block needs the constraint alone and not the alert, which may
    // be gone by then.
    auto centerY = _centerY;
    CGFloat offset = raised ? -lvAdaptedWidth(100) : 0;
    UIView::animateWithDuration(duration, [centerY, offset] {
        if (centerY) centerY->offset(offset);
    });
}

void SAAlertView::keyboardWillShow(const NSNotification& notification) {
    // An alert that is not on a window ignores the keyboard, which may belong to another page.
    // Otherwise it would start a pause that no later removal ends.
    if (!superview()) return;
    moveBoxForKeyboard(notification, true);
    _orientationPause.pause();
}

void SAAlertView::keyboardWillHide(const NSNotification& notification) {
    // After a removal there is no box to move back, and didMoveToSuperview has already ended the
    // pause.
    if (!superview()) return;
    moveBoxForKeyboard(notification, false);
    _orientationPause.resume();
}

// Runs on being added as well as on removal; having no superview marks the removal. An alert
// closed while the keyboard is up skips keyboardWillHide, so the pause has to end here or it would
// outlast the alert on screen.
void SAAlertView::didMoveToSuperview() {
    if (!superview()) _orientationPause.resume();
}

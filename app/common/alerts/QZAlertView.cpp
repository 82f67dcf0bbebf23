/*
 * Builds an alert from computed frames, shows it over a window and reports the pressed button. The
 * initWith methods lead to initWithStyle, which measures, builds the view tree and then fills in
 * body and buttons, each step using results of the one before. show adds the alert to the window
 * directly, showMessage through a clear container. Buttons, touches and notifications end in hide,
 * which fades the alert out. _isOnShowing blocks repeated shows and hides, while _hiding tells a
 * running fade whether it may still remove the view.
 */
#include "common/alerts/QZAlertView.h"

#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "common/tools/QZCControlFactory.h"
#include "common/tools/QZCUserDefaultsTools.h"

namespace {

// The first notification just hides the alert. The second goes through removeAlertView, which a
// flag can block and which also removes the container.
const char* const kHideNotification = "QZAlertViewHideNotification";
const char* const kRemoveNotification = "removeAlertView";
// Used both for the total height and for the bar's position, so the two always agree.
constexpr CGFloat kButtonBarHeight = 46;

UIColor::Ptr qzAlertRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

CGFloat imageHeight(const char* name) {
    auto image = UIImage::imageNamed(name);
    return image ? image->size().height : 0;
}

CGSize qzAlertImageSize(const char* name) {
    auto image = UIImage::imageNamed(name);
    return image ? image->size() : CGSizeZero;
}

// Type -1 shows no head image but is not in noHeadHeight, so its head height still counts and its
// body still starts 30 points down.
bool hasHeadImage(int headType) { return headType != -1 && headType != 2 && headType != 3 && headType != 6; }
bool noHeadHeight(int headType) { return headType == 2 || headType == 3 || headType == 6; }
// These types stay open on a touch, but only while a button can close them; see touchesBegan.
bool ignoresTouches(int headType) {
    return headType == 1 || headType == 3 || headType == 5 || headType == 6 || headType == -1;
}

}  // namespace

// Initialisation.

void QZAlertView::init() {
    // The alert covers the whole screen, so touches outside the panel reach it and not the page
    // below.
    UIView::initWithFrame(UIScreen::mainScreen()->bounds());
    // createAlertView reads this colour for the message label, so it is set before the tree is
    // built.
    _msgColor = qzAlertRgb(57, 57, 67);
    addObservers();
    setUserInteractionEnabled(true);
    _userEditEnable = true;
}

// The double cast names the NSObject inside the UIView part as the observer to remove. A raw
// pointer is used because no shared pointer can be obtained during destruction.
QZAlertView::~QZAlertView() { NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const NSObject*>(static_cast<UIView*>(this))); }

void QZAlertView::initWithStyle(NSInteger style, int headType, const UIView::Ptr& custom, const Title& title,
                                const Title& message, const Title& placeHolder, const Title& userPlaceHolder,
                                const Title& pwdPlaceHolder, std::weak_ptr<QZAlertViewDelegate> delegate,
                                const Title& cancelTitle, const Title& otherTitle) {
    // The whole sequence is meant to run once for an alert: resetDemon adds to _customHeight
    // without clearing it, so a second run would make the panel taller.
    init();
    // The style must be stored first, as the three layout steps read it from the member and not
    // from a parameter.
    _style = style;
    _delegate = std::move(delegate);
    _title = title;
    _message = message;
    resetDemon(title, message, custom, headType);
    createAlertView(headType);
    setUpView(title, message, custom, cancelTitle, otherTitle, headType);
    // The text fields come in through their setters, so a placeholder is applied only to a field
    // that is present.
    if (_editTextField && placeHolder) _editTextField->setPlaceholder(*placeHolder);
    if (_userTextField && userPlaceHolder) _userTextField->setPlaceholder(*userPlaceHolder);
    if (_pwdTextField && pwdPlaceHolder) _pwdTextField->setPlaceholder(*pwdPlaceHolder);
}

void QZAlertView::initWithTitle(const Title& title, int headType, const Title& message,
                                std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                                const Title& otherTitle) {
    initWithStyle(0, headType, nullptr, title, message, std::nullopt, std::nullopt, std::nullopt, std::move(delegate),
                  cancelTitle, otherTitle);
}

void QZAlertView::initWithErrorTitle(const Title& title, int headType, const Title& message,
                                     std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                                     const Title& otherTitle) {
    // Style 3 differs from style 0 by the extra space that resetDemon puts under the head.
    initWithStyle(3, headType, nullptr, title, message, std::nullopt, std::nullopt, std::nullopt, std::move(delegate),
                  cancelTitle, otherTitle);
}

void QZAlertView::initWithEdit(const Title& title, int headType, const Title& placeHolder,
                               std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                               const Title& otherTitle) {
    // Style 1 reserves 38 points for one text field and passes no message.
    initWithStyle(1, headType, nullptr, title, std::nullopt, placeHolder, std::nullopt, std::nullopt,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZAlertView::initWithCustomStyle(NSInteger style, int headType, const Title& title, const UIView::Ptr& custom,
                                      std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                                      const Title& otherTitle) {
    // The caller picks the style; setUpView places the custom view for styles 4 and 6, the latter
    // without a button bar.
    initWithStyle(style, headType, custom, title, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZAlertView::initWithLoginAndPassword(const Title& title, int headType, const Title& message,
                                           const Title& userPlaceHolder, const Title& pwdPlaceHolder,
                                           std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                                           const Title& otherTitle) {
    // Style 5 reserves 76 points, twice the height of the single field in style 1.
    initWithStyle(5, headType, nullptr, title, message, std::nullopt, userPlaceHolder, pwdPlaceHolder,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZAlertView::initWithData(const Data& data) {
    // Empty texts become nil because setUpView makes a button for any title that is present, even
    // an empty one.
    auto orNil = [](const std::string& text) -> Title { return text.empty() ? Title() : Title(text); };
    initWithCustomStyle(data.customStyle, data.headType, orNil(data.title), data.custom, {},
                        orNil(data.cancelTitle), orNil(data.otherTitle));
    // Shown at once, so the alert must already be owned by a shared pointer. It has no delegate at
    // this point.
    show(data.viewController);
}

// Layout numbers, tree, body and buttons.

void QZAlertView::resetDemon(const Title& title, const Title& message, const UIView::Ptr& custom, int headType) {
    _contentWidth = 280;
    // The head image is placed at y -8, so 8 points of it stick out above the panel and do not
    // count.
    _titleImgHeight = imageHeight("title_popup_01") - 8;
    _paddingTop = _style == 3 ? imageHeight("title_popup_02") - _titleImgHeight + 15 : 0;
    _titleHeight = title ? 25 : 0;
    _messageHeight = 0;
    if (message && !message->empty()) {
        NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(15)}};
        // The width of 250 is that of the message label in createAlertView; a different one here
        // would wrap the text differently and give the wrong height. The large height leaves the
        // number of lines open.
        CGRect rect = NSStringDrawing::boundingRectWithSize(*message, {_contentWidth - 30, 100000},
                                                            NSStringDrawingUsesLineFragmentOrigin, attributes);
        // Rounded up so that a fraction of a point does not cut off the last line.
        _messageHeight = std::ceil(rect.size.height);
    }
    _editHeight = _style == 1 ? 38 : _style == 5 ? 76 : 0;
    // Each part that is present adds its height and a gap of 10. A message 18 points high adds 28.
    if (_messageHeight != 0) _customHeight += _messageHeight + 10;
    if (_editHeight != 0) _customHeight += _editHeight + 10;
    if (custom) _customHeight += custom->frame().size.height;
    // Cleared only now, because _paddingTop above was worked out from the image's real height.
    if (noHeadHeight(headType)) _titleImgHeight = 0;
    if (headType == 7) _titleImgHeight += 10;
    // For example, a head image 40 high counts 32; with an 18-point message (28) and the button
    // bar (46), style 0 and head type 0 give 32 + 0 + 28 + 46 = 106.
    _contentHeight = _titleImgHeight + _paddingTop + _customHeight + (_style != 6 ? kButtonBarHeight : 0);
}

void QZAlertView::createAlertView(int headType) {
    _headType = headType;
    CGRect screen = UIScreen::mainScreen()->bounds();

    // The veil is a separate view beside the panel, so each can be faded and the panel moved while
    // the veil stays.
    _backgroundView = UIView::viewWithFrame(screen);
    _backgroundView->layer()->setBackgroundColor(UIColor::colorWithWhite(0, 0.5)->CGColor());
    _backgroundView->setUserInteractionEnabled(true);
    addSubview(_backgroundView);

    _contentView = UIView::viewWithFrame({{0, 0}, {_contentWidth, _contentHeight}});
    // With a title the panel sits 12.5 points above the middle, half of the title height of 25.
    _contentView->setCenter({_backgroundView->center().x, _backgroundView->center().y - _titleHeight / 2});
    addSubview(_contentView);

    // The white card fills the panel and does not clip, so its shadow and the raised head image
    // can reach beyond its edges.
    _contentBg = UIView::viewWithFrame({{0, 0}, {_contentWidth, _contentHeight}});
    _contentBg->setBackgroundColor(UIColor::whiteColor());
    _contentBg->layer()->setCornerRadius(5);
    _contentBg->layer()->setShadowColor(UIColor::colorWithWhite(0, 0.5)->CGColor());
    _contentBg->layer()->setShadowOffset({1, 1});
    _contentBg->layer()->setShadowOpacity(0.8);
    _contentBg->layer()->setShadowRadius(15);
    _contentView->addSubview(_contentBg);

    if (hasHeadImage(headType)) {
        const char* name = headType == 0 ? "title_popup_01" : "title_popup_02";
        // Type 7 gets an image view with no image, though it still takes the size of the second
        // head picture.
        auto image = headType == 7 ? nullptr : UIImage::imageNamed(name);
        CGSize size = qzAlertImageSize(name);
        auto view = UIImageView::imageViewWithImage(image);
        view->setFrame({{(_contentWidth - size.width) / 2, -8}, size});
        _contentBg->addSubview(view);
        (headType == 0 ? _titleImgNormal : _titleImgLong) = view;
    }

    CGSize head = qzAlertImageSize("title_popup_01");
    // The title lies over the head at the same height of -8. Type 7 has no picture behind it, so
    // its title is moved inside the card and drawn in black to show on white.
    _titleLable = UILabel::labelWithFrame({{(_contentWidth - head.width) / 2, headType == 7 ? 8.0 : -8.0}, head});
    _titleLable->setTextColor(headType == 7 ? UIColor::blackColor() : UIColor::whiteColor());
    _titleLable->setFont(UIFont::systemFontOfSize(15));
    _titleLable->setAdjustsFontSizeToFitWidth(true);
    _titleLable->setTextAlignment(NSTextAlignmentCenter);
    _contentBg->addSubview(_titleLable);

    // The body starts 30 points down to clear the head, or at the top for the types that have
    // none.
    _customView = UIView::viewWithFrame({{0, noHeadHeight(headType) ? 0.0 : 30.0}, {_contentWidth, _customHeight}});
    _contentBg->addSubview(_customView);

    // Only made here; setUpView adds it for the styles that show a message. Its height is the one
    // measured in resetDemon.
    _messageLable = UILabel::labelWithFrame({{15, 10}, {_customView->frame().size.width - 30, _messageHeight}});
    _messageLable->setTextAlignment(NSTextAlignmentCenter);
    _messageLable->setTextColor(_msgColor);
    _messageLable->setNumberOfLines(0);
    _messageLable->setFont(UIFont::systemFontOfSize(15));

    if (_style != 6) {
        _bottomView = UIView::viewWithFrame({{0, _contentHeight - kButtonBarHeight}, {_contentWidth, kButtonBarHeight}});
        _contentBg->addSubview(_bottomView);
    }
}

void QZAlertView::setUpView(const Title& title, const Title& message, const UIView::Ptr& custom,
                            const Title& cancelTitle, const Title& otherTitle, int headType) {
    // Stands for no cancel button until one is made below.
    _cancelButtonIndex = -1;
    if (title) _titleLable->setText(*title);
    // The label is added even without a message; its height is then zero, so nothing shows.
    auto showMessage = [&] {
        if (message) _messageLable->setText(*message);
        _customView->addSubview(_messageLable);
    };
    switch (_style) {
    case 1:
        showMessage();
        if (_editTextField) _editTextField->becomeFirstResponder();
        if (_userTextField) _userTextField->removeFromSuperview();
        if (_pwdTextField) _pwdTextField->removeFromSuperview();
        break;
    case 4: {
        // The loop runs over its own copy of the list, because removing a view changes the
        // original.
        for (auto subviews = _customView->subviews(); auto& view : subviews) view->removeFromSuperview();
        if (custom) {
            // Moved to the body's origin with its size kept, since resetDemon has counted that
            // height into the panel.
            custom->setFrame({{0, 0}, custom->frame().size});
            _customView->addSubview(custom);
        }
        _bottomView = UIView::viewWithFrame({{0, _contentHeight - kButtonBarHeight}, {_contentWidth, kButtonBarHeight}});
        _contentBg->addSubview(_bottomView);
        break;
    }
    case 5:
        showMessage();
        if (_editTextField) _editTextField->removeFromSuperview();
        break;
    case 6:
        for (auto subviews = _customView->subviews(); auto& view : subviews) view->removeFromSuperview();
        if (custom) {
            custom->setFrame({{0, 0}, custom->frame().size});
            _customView->addSubview(custom);
        }
        break;
    default:
        showMessage();
        // The remaining styles have no input, so a field that was handed in is taken out of its
        // parent.
        for (auto* field : {&_editTextField, &_userTextField, &_pwdTextField})
            if (*field) (*field)->removeFromSuperview();
        break;
    }

    if (_style == 6) return;  // no button bar: titles given to this style are not shown

    // The alert owns its buttons and they keep this action, so it holds the alert weakly to avoid
    // a cycle.
    auto weak = NSWeak(this);
    auto click = [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto alert = weak.lock()) alert->alertButtonClick(sender);
    };
    CGFloat half = _contentWidth / 2;
    if (cancelTitle) {
        _buttonCancel = QZAlertButton::button();
        // A lone cancel button on types 1 and -1 gets the blue of style 1; otherwise it is grey.
        _buttonCancel->setButtonStyle(((headType == 1 || headType == -1) && !otherTitle) ? 1 : 2);
        _buttonCancel->setTitle(*cancelTitle, UIControlStateNormal);
        _buttonCancel->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        _buttonCancel->setFrame({{0, 0}, {half, kButtonBarHeight}});
        _buttonCancel->addTarget(nullptr, click, UIControlEventTouchUpInside, "alertButtonClick:");
        // These types want blue in every case. It has to follow setButtonStyle, which would
        // overwrite the colour.
        if (headType == 3 || headType == 4 || headType == 5)
            _buttonCancel->setTitleColor(qzAlertRgb(44, 158, 254), UIControlStateNormal);
        _cancelButtonIndex = 0;
    }
    _otherButtonActive = false;
    if (otherTitle) {
        _buttonOther = QZAlertButton::button();
        _buttonOther->setButtonStyle(1);
        _buttonOther->setTitle(*otherTitle, UIControlStateNormal);
        _buttonOther->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        _buttonOther->setFrame({{half, 0}, {half, kButtonBarHeight}});
        bool active = true;
        // This button is recognised by its localised text. It works only when isVideoAddress is
        // set and isDownLoadAlarmApic is not; otherwise it keeps its place but is pale and has no
        // action.
        if (*otherTitle == NSLocalizedString("watchVideo", "")) {
            auto defaults = NSUserDefaults::standardUserDefaults();
            active = defaults->boolForKey("isVideoAddress") && !defaults->boolForKey("isDownLoadAlarmApic");
        }
        if (active) _buttonOther->addTarget(nullptr, click, UIControlEventTouchUpInside, "alertButtonClick:");
        else _buttonOther->setTitleColor(qzAlertRgb(176, 218, 254), UIControlStateNormal);
        // Kept for canCloseWithButtons, which must not count a button that does nothing when
        // pressed.
        _otherButtonActive = active;
    }
    // True when exactly one button exists. It leaves its half and is centred: 30 points in, 220
    // wide.
    if (bool(_buttonCancel) != bool(_buttonOther)) {
        auto& only = _buttonCancel ? _buttonCancel : _buttonOther;
        only->setFrame({{30, 0}, {_contentWidth - 60, kButtonBarHeight}});
    }
    // These colours apply only to a pair of buttons and come last, so that they replace the ones
    // set while each button was made.
    if (_buttonCancel && _buttonOther) {
        if (headType == 6) {
            _buttonCancel->setBackgroundColor(qzAlertRgb(247, 247, 247));
            _buttonCancel->setTitleColor(qzAlertRgb(112, 112, 130), UIControlStateNormal);
            _buttonOther->setBackgroundColor(qzAlertRgb(44, 158, 254));
            _buttonOther->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        } else if (headType == 7) {
            _buttonCancel->setTitleColor(qzAlertRgb(51, 51, 51), UIControlStateNormal);
            if (NSUserDefaults::standardUserDefaults()->boolForKey("isVideoAddress"))
                _buttonOther->setTitleColor(qzAlertRgb(0, 149, 255), UIControlStateNormal);
        }
    }
    if (_buttonCancel) _bottomView->addSubview(_buttonCancel);
    if (_buttonOther) _bottomView->addSubview(_buttonOther);
    // The lines go in after the buttons so that button backgrounds, as on type 6, do not cover
    // them.
    _bottomView->addSubview(
        QZCControlFactory::creatLineWithFrame({{0, 0}, {_contentWidth, 0.5}}, qzAlertRgb(216, 216, 222)));
    // Half the line's width lies on each side of the middle: it starts at 139.75 and is 0.5 wide.
    if (_buttonCancel && _buttonOther)
        _bottomView->addSubview(QZCControlFactory::creatLineWithFrame({{half - 0.25, 0}, {0.5, kButtonBarHeight}},
                                                                      qzAlertRgb(216, 216, 222)));
}

void QZAlertView::alertButtonClick(const std::shared_ptr<UIControl>& sender) {
    auto self = std::static_pointer_cast<QZAlertView>(UIView::shared_from_this());  // alive through the calls
    // Editing ends while the keyboard observers are still registered; hide removes them.
    endEditing(true);
    if (sender == _buttonCancel) {
        hide();
        if (auto delegate = _delegate.lock()) delegate->alertView(*this, 0);
        // Removed before the block runs, so the block finds the window without the container. The
        // repeated call below does nothing if the pointer is still empty.
        removeContainer();
        if (_clickedButtonAtIndex) _clickedButtonAtIndex(0);
        removeContainer();
    } else {
        // With _clickHidden set the alert stays up after this button, and the delegate decides
        // when to hide it.
        if (!_clickHidden) hide();
        if (auto delegate = _delegate.lock()) delegate->alertView(*this, 1);
        if (!_clickHidden) removeContainer();
    }
}

// Properties.

void QZAlertView::setTitle(const Title& title) {
    _title = title;
    if (_titleLable) _titleLable->setText(title.value_or(""));
}

void QZAlertView::setMessage(const Title& message) {
    _message = message;
    // Frames are not measured again, so a new message has to fit the height found for the first
    // one.
    if (_messageLable) _messageLable->setText(message.value_or(""));
}

void QZAlertView::setUserEditEnable(bool enable) {
    // Without a user field nothing is stored, not even the flag, so the field must be set before
    // this is called.
    if (!_userTextField) return;
    _userTextField->setEnabled(enable);
    _userEditEnable = enable;
}

void QZAlertView::setEditTextField(UITextField::Ptr field) {
    _editTextField = std::move(field);
    // The alert becomes the field's delegate so that the Return key reaches textFieldShouldReturn.
    // This needs a shared pointer that already owns the alert.
    if (_editTextField) _editTextField->setDelegate(std::static_pointer_cast<QZAlertView>(UIView::shared_from_this()));
}
void QZAlertView::setUserTextField(UITextField::Ptr field) {
    _userTextField = std::move(field);
    if (_userTextField) _userTextField->setDelegate(std::static_pointer_cast<QZAlertView>(UIView::shared_from_this()));
}
void QZAlertView::setPwdTextField(UITextField::Ptr field) {
    _pwdTextField = std::move(field);
    if (_pwdTextField) _pwdTextField->setDelegate(std::static_pointer_cast<QZAlertView>(UIView::shared_from_this()));
}

std::string QZAlertView::buttonTitleAtIndex(NSInteger index) const {
    // With a cancel button, index 0 is cancel and any other index means the second button. Without
    // one, 0 also gives the second button and -1 gives an empty text.
    const auto& button = index == _cancelButtonIndex ? _buttonCancel : _buttonOther;
    return button ? button->titleForState(UIControlStateNormal) : std::string();
}

std::string QZAlertView::editText() const { return _editTextField ? _editTextField->text() : std::string(); }
void QZAlertView::setEditText(const std::string& text) {
    if (_editTextField) _editTextField->setText(text);
}
std::string QZAlertView::userName() const { return _userTextField ? _userTextField->text() : std::string(); }
void QZAlertView::setUserName(const std::string& text) {
    if (_userTextField) _userTextField->setText(text);
}
std::string QZAlertView::password() const { return _pwdTextField ? _pwdTextField->text() : std::string(); }
void QZAlertView::setPassword(const std::string& text) {
    if (_pwdTextField) _pwdTextField->setText(text);
}

bool QZAlertView::textFieldShouldReturn(UITextField& textField) {
    // Return in the user field moves on to the password; in any other field it closes the
    // keyboard.
    if (_userTextField && &textField == _userTextField.get()) {
        if (_pwdTextField) _pwdTextField->becomeFirstResponder();
    } else {
        endEditing(true);
        QZCUserDefaultsTools::keyboardShowStatus(false);
    }
    return true;
}

// Observers.

void QZAlertView::addObservers() {
    // Both init and the show methods call this, and without the guard each notification would be
    // handled twice.
    if (_hasAddObservers) return;
    auto center = NSNotificationCenter::defaultCenter();
    // The handlers hold the alert weakly, so being registered does not keep it alive.
    auto weak = NSWeak(this);
    auto observer = NSWeak<NSObject>(this);
    center->addObserver(observer, [weak](const NSNotification&) {
        if (auto alert = weak.lock()) alert->keyboardWillShow();
    }, UIKeyboardWillShowNotification, nullptr);
    center->addObserver(observer, [weak](const NSNotification&) {
        if (auto alert = weak.lock()) alert->keyboardWillHide();
    }, UIKeyboardWillHideNotification, nullptr);
    center->addObserver(observer, [weak](const NSNotification&) {
        if (auto alert = weak.lock()) alert->hide();
    }, kHideNotification, nullptr);
    center->addObserver(observer, [weak](const NSNotification&) {
        if (auto alert = weak.lock()) alert->removeAlertView();
    }, kRemoveNotification, nullptr);
    _hasAddObservers = true;
}

void QZAlertView::removeObservers() {
    auto center = NSNotificationCenter::defaultCenter();
    // Removed name by name, so other observations of this object would stay. Clearing the flag
    // lets the next show register again.
    center->removeObserver(static_cast<const NSObject*>(static_cast<UIView*>(this)), UIKeyboardWillShowNotification, nullptr);
    center->removeObserver(static_cast<const NSObject*>(static_cast<UIView*>(this)), UIKeyboardWillHideNotification, nullptr);
    center->removeObserver(static_cast<const NSObject*>(static_cast<UIView*>(this)), kHideNotification, nullptr);
    center->removeObserver(static_cast<const NSObject*>(static_cast<UIView*>(this)), kRemoveNotification, nullptr);
    _hasAddObservers = false;
}

void QZAlertView::keyboardWillShow() {
    // The status is recorded even when the panel does not move.
    QZCUserDefaultsTools::keyboardShowStatus(true);
    // The show notification can come again while the keyboard is up, and the flag keeps the panel
    // from rising another 120 points each time.
    if (_keyboardIsVisible || !_contentView) return;
    auto panel = _contentView;
    UIView::animateWithDuration(0.2, [panel] {
        CGPoint center = panel->center();
        panel->setCenter({center.x, center.y - 120});
    });
    _keyboardIsVisible = true;
}

void QZAlertView::keyboardWillHide() {
    QZCUserDefaultsTools::keyboardShowStatus(false);
    // Only a panel that was raised is lowered, by the same distance: a centre at 300 goes to 180
    // and back to 300.
    if (!_keyboardIsVisible || !_contentView) return;
    auto panel = _contentView;
    UIView::animateWithDuration(0.2, [panel] {
        CGPoint center = panel->center();
        panel->setCenter({center.x, center.y + 120});
    });
    _keyboardIsVisible = false;
}

// Showing and hiding.

std::shared_ptr<UIWindow> QZAlertView::applicationWindow() const {
    auto delegate = UIApplication::sharedApplication()->delegate();
    // The application delegate's window is preferred because the key window may belong to
    // something temporary, such as the keyboard or a system alert.
    if (auto window = delegate ? delegate->window() : nullptr) return window;
    return UIApplication::sharedApplication()->keyWindow();
}

void QZAlertView::colourVeil() {
    if (!_backgroundView) return;
    auto window = applicationWindow();
    // The veil is half black over a window without a transform and fully clear over one that has
    // been rotated or scaled. It is decided anew at each show.
    bool upright = !window || CGAffineTransformIsIdentity(window->transform());
    _backgroundView->layer()->setBackgroundColor(UIColor::colorWithWhite(0, upright ? 0.5 : 0)->CGColor());
}

void QZAlertView::show(const std::shared_ptr<UIViewController>& /*controller*/) {
    QZCUserDefaultsTools::keyboardShowStatus(false);
    if (_isOnShowing) return;
    addObservers();
    auto window = applicationWindow();
    if (!window) return;
    _alertWindow = window;
    setFrame(UIScreen::mainScreen()->bounds());
    // A fade from an earlier hide may still be running. Clearing the flag stops its last step from
    // removing the alert, and the alphas it lowered are restored.
    _hiding = false;
    if (_contentView) _contentView->setAlpha(1);
    if (_backgroundView) _backgroundView->setAlpha(1);
    window->addSubview(std::static_pointer_cast<QZAlertView>(UIView::shared_from_this()));
    colourVeil();
    _isOnShowing = true;
}

void QZAlertView::showMessage(const std::shared_ptr<UIViewController>& controller) {
    if (_isOnShowing) return;
    // The controller's own window is preferred, but its view is not asked for unless loaded, since
    // asking would load it.
    auto window = controller && controller->isViewLoaded() ? controller->view()->window() : nullptr;
    if (!window) window = applicationWindow();
    if (!window) return;
    addObservers();
    // The clear container covers the window and carries the alert, so removing it takes both away
    // together.
    auto container = UIView::viewWithFrame(window->bounds());
    container->setBackgroundColor(UIColor::clearColor());
    window->addSubview(container);
    _hiding = false;
    container->addSubview(std::static_pointer_cast<QZAlertView>(UIView::shared_from_this()));
    // Held weakly by the alert, as lock in removeContainer shows; the window keeps the container
    // alive.
    _container = container;
    colourVeil();
    _isOnShowing = true;
}

void QZAlertView::hide() {
    if (!_isOnShowing) return;
    fadeOut();
    // _isOnShowing is still true here, so a show of the same alert from inside dissMiss returns
    // without effect.
    if (auto delegate = _delegate.lock()) delegate->dissMiss();
    _isOnShowing = false;
    removeObservers();
}

void QZAlertView::fadeOut() {
    _hiding = true;
    // An alert whose tree was never built has nothing to fade and is removed at once.
    if (!_contentView) {
        removeFromSuperview();
        return;
    }
    // Captured by each step, this keeps the alert alive for the 0.3 and 0.2 seconds of the two
    // animations, even if its owner lets go.
    auto self = std::static_pointer_cast<QZAlertView>(UIView::shared_from_this());
    _contentView->setTransform(CGAffineTransformIdentity);
    _contentView->setAlpha(1);
    UIView::animateWithDuration(
        0.3,
        [self] {
            self->_contentView->setAlpha(0);
            self->_backgroundView->setAlpha(0);
        },
        [self](bool) {
            // The panel is already invisible here. Centring it undoes a keyboard shift or the
            // title offset before a later show.
            UIView::animateWithDuration(
                0.2, [self] { self->_contentView->setCenter(self->_backgroundView->center()); },
                [self](bool) {
                    // A show while fading keeps the alert where it is.
                    if (self->_hiding) self->removeFromSuperview();
                });
        });
}

void QZAlertView::slideInToCenter() {
    auto self = std::static_pointer_cast<QZAlertView>(UIView::shared_from_this());
    // The panel starts at a tenth of its size and transparent, grows in place and then moves to
    // the middle. The tree must have been built before.
    _contentView->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    _contentView->setAlpha(0);
    UIView::animateWithDuration(
        0.3,
        [self] {
            self->_contentView->setTransform(CGAffineTransformIdentity);
            self->_contentView->setAlpha(1);
            self->_backgroundView->setAlpha(1);
        },
        [self](bool) {
            UIView::animateWithDuration(0.2, [self] { self->_contentView->setCenter(self->_backgroundView->center()); });
        });
}

void QZAlertView::removeContainer() {
    // Does nothing for an alert put up by show, which has no container.
    if (auto container = _container.lock()) container->removeFromSuperview();
    _container.reset();
}

bool QZAlertView::canCloseWithButtons() const { return _buttonCancel || (_buttonOther && _otherButtonActive); }

void QZAlertView::dismissByTouch() {
    auto device = UIDevice::currentDevice();
    // Begin calls are counted by the device, so one is added only when none is in force.
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    QZCUserDefaultsTools::keyboardShowStatus(false);
    hide();
    // For an alert from showMessage this takes it off the window at once, without waiting for the
    // fade that hide began.
    removeContainer();
}

void QZAlertView::touchesBegan(const UITouchSet& /*touches*/, UIEvent* /*event*/) {
    // Touches on the panel outside the buttons arrive here too, through the responder chain. A
    // type 1 alert with a working button ignores them; if its only button is an inactive one, a
    // touch closes it, so the user is not stuck.
    if (ignoresTouches(_headType) && canCloseWithButtons()) return;
    dismissByTouch();
}

void QZAlertView::removeAlertView() {
    // The flag blocks only this notification; buttons, touches and the hide notification still
    // close the alert.
    if (_isNotAutoHideWhenEnterBackground) return;
    dismissByTouch();
}

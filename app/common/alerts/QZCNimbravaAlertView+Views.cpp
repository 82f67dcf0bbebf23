// The alert's views: the veil and box, the head pictures, title, message, each style's controls,
// the fields, the button bar and the list's sheet, built in the order they stack.
#include "common/alerts/QZCNimbravaAlertView.h"

#include "Foundation/NSLocale.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/alerts/QZCNimbravaAlertViewLayout.h"
#include "common/tools/SALanguageTools.h"

using namespace QZCNimbravaAlertLayout;

namespace {

// The styles whose confirm button is one wide rounded button in the middle of the bar.
bool wideConfirm(NSInteger style) {
    return style == QZCNimbravaAlertView::StyleCustomConfirm || style == QZCNimbravaAlertView::StyleUpdate;
}

}  // namespace

// MARK: - Views

UITextField::Ptr QZCNimbravaAlertView::makeField(CGRect frame, UIReturnKeyType returnKey) {
    // The alert is the field's delegate, held weakly, so the return key and the length limits of
    // all fields arrive at the same two methods, which tell the fields or styles apart.
    auto field = NSNew<UITextField>();
    field->setFrame(frame);
    field->setTextColor(nimbravaAlertHex(0x32363A));
    field->setFont(UIFont::systemFontOfSize(14));
    auto placeholderAttributes = NSPlainTextAttributes(UIFont::systemFontOfSize(14), nimbravaAlertHex(0xBEC2C6), NSTextAlignmentNatural);
    field->setAttributedPlaceholder(NSAttributedString("", placeholderAttributes));
    field->setTintColor(nimbravaAlertHex(0x21C9B8));
    field->setReturnKeyType(returnKey);
    field->setDelegate(std::weak_ptr<UITextFieldDelegate>(self()));
    // The line sits on the lower edge of a field 45 high, as the callers make them; another height
    // needs another offset here.
    field->addSubview(hairline(CGRectMake(0, 44.5, frame.size.width, 0.5)));
    return field;
}

// The views of every style, in the order they stack; setUpView then keeps, fills and places them.
void QZCNimbravaAlertView::createAlertView() {
    // The order is also one of measurement: the title hangs under the head pictures, the middle
    // area under the title, and the style's controls under the message. The steps use
    // shared_from_this(), so the alert must already be owned by a shared pointer; a constructor
    // cannot call this.
    createVeilAndBox();
    createHeadPictures();
    createTitle();
    createMiddleArea();
    createStyleControls();
    createFields();
    // Left without a frame here; placeButtonBar or setUpListView gives it one once the middle area
    // has its final place.
    _bottomView = NSNew<UIView>();
    _bottomView->setUserInteractionEnabled(true);
    _contentView->addSubview(_bottomView);
}

// The veil over the screen, whose tap may hide the alert, and the box on it.
void QZCNimbravaAlertView::createVeilAndBox() {
    const CGRect screen = nimbravaAlertScreenBounds();
    _backgroundView = NSNew<UIView>();
    _backgroundView->setFrame(screen);
    _backgroundView->setBackgroundColor(UIColor::blackColor());
    // A starting value. The box is a child of the veil and takes on its alpha, so show() raises
    // this to 1 and dims the screen through the veil's half-clear colour instead, leaving the box
    // opaque.
    _backgroundView->setAlpha(0.7);
    _backgroundView->setUserInteractionEnabled(true);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    auto weakSelf = NSWeak(this);
    // The recogniser also receives taps that land inside the box, since the box lies within the
    // veil; oneHideTap sorts those out by their position.
    tap->initWithTarget(shared_from_this(), [weakSelf](UIGestureRecognizer& recognizer) {
        if (auto alert = weakSelf.lock()) alert->oneHideTap(recognizer);
    }, "oneHideTap:");
    _backgroundView->addGestureRecognizer(tap);
    addSubview(_backgroundView);

    _contentView = NSNew<UIView>();
    _backgroundView->addSubview(_contentView);
    _contentBg = NSNew<UIView>();
    _contentBg->setBackgroundColor(UIColor::whiteColor());
    _contentBg->layer()->setCornerRadius(_style == StyleHeadMessage || _style == StyleError ? 15 : 10);
    _contentBg->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    _contentBg->layer()->setShadowOffset(CGSizeMake(1, 1));
    _contentBg->layer()->setShadowOpacity(0.8);
    // The white card behind the box (the sheet of the list paints itself).
    _contentBg->setHidden(_style == StyleList);
    _contentView->addSubview(_contentBg);

    const CGFloat W = _contentWidth;
    _contentView->setFrame(CGRectMake(0, 0, W, _contentHeight));
    _contentBg->setFrame(_contentView->bounds());
    // The list's sheet is not centred, because setUpListView places it at the lower edge. The two
    // styles with a picture at the head are lifted by half the title height, and show() applies
    // the same lift when it settles the box, so a change must be made in both.
    if (_style != StyleList) {
        CGPoint centre = CGPointMake(CGRectGetMidX(screen), CGRectGetMidY(screen));
        if (_style == StyleHeadMessage || _style == StyleError) centre.y -= _titleHeight / 2;
        _contentView->setCenter(centre);
    }
}

// The head picture and the warning icon; createTitle hides those a style does not show.
void QZCNimbravaAlertView::createHeadPictures() {
    const CGFloat W = _contentWidth;
    _titleImgNormal = NSNew<UIImageView>();
    _titleImgNormal->setImage(UIImage::imageNamed(_style == StyleUpdate ? "Alert_head_update" : "Alert_head"));
    // A missing picture counts as zero size, so a title hung under it moves up to the top of the
    // box.
    CGSize headSize = _titleImgNormal->image() ? _titleImgNormal->image()->size() : CGSizeZero;
    // The update picture spans the box and rises 25 above it. It ends at -25 + 125 = 100, exactly
    // where createMiddleArea starts that style's middle area.
    _titleImgNormal->setFrame(_style == StyleUpdate ? CGRectMake(0, -25, W, 125)
                                                    : CGRectMake(0, 0, headSize.width, headSize.height));
    centreHorizontally(_titleImgNormal, W);
    _contentView->addSubview(_titleImgNormal);
    _titleImgCry = NSNew<UIImageView>();
    _titleImgCry->setImage(UIImage::imageNamed("retip_Icon"));
    CGSize crySize = nimbravaAlertImageSize("retip_Icon");
    _titleImgCry->setFrame(CGRectMake(0, 15, crySize.width, crySize.height));
    centreHorizontally(_titleImgCry, W);
    _contentView->addSubview(_titleImgCry);
}

// The first frame, colour and font are defaults that most cases replace. The label's lower edge
// matters beyond the title, because createMiddleArea hangs the middle area on it unless the style
// has a fixed top.
void QZCNimbravaAlertView::createTitle() {
    const CGFloat W = _contentWidth;
    _titleLable = NSNew<UILabel>();
    _titleLable->setFrame(CGRectMake(10, 10, W - 20, _titleHeight));
    _titleLable->setTextColor(_titleColor);
    _titleLable->setFont(UIFont::systemFontOfSize(18));
    _titleLable->setText(_title);
    _titleLable->setTextAlignment(NSTextAlignmentCenter);
    _contentView->addSubview(_titleLable);
    const CGFloat m = smallerSide();
    switch (_style) {
    case StyleMessage: case StyleCustom: case StyleCustomConfirm: case StyleTime: case StyleDateTime:
    case StyleSlider: {
        // A title height of 40 gives a label from 10 to 45, so the middle area starts at 45, or at
        // 55 for the message style, which adds 10. With no title the label has no height and just
        // marks where the middle begins: at 25 for the message style, at 0 for the others.
        CGRect frame = CGRectMake(10, 10, W - 20, _titleHeight - 5);
        if (_titleHeight == 0) frame = CGRectMake(10, _style == StyleMessage ? 25 : 0, W - 20, 0);
        _titleLable->setFrame(frame);
        _titleLable->setTextColor(nimbravaAlertHex(0x32363A));
        _titleLable->setFont(_style == StyleMessage ? UIFont::boldSystemFontOfSize(15) : UIFont::systemFontOfSize(15));
        _titleImgNormal->setHidden(true);
        _titleImgCry->setHidden(true);
        break;
    }
    case StyleEdit: case StyleLogin:
        // A line of 20 is centred in the title height and moved 5 down: a height of 40 puts it at
        // 15. The middle area does not follow it, as these two styles start theirs at 55.
        _titleLable->setFrame(CGRectMake(10, (_titleHeight - 20) / 2 + 5, W - 20, 20));
        _titleLable->setTextColor(nimbravaAlertHex(0x32363A));
        _titleLable->setFont(UIFont::boldSystemFontOfSize(15));
        _titleImgNormal->setHidden(true);
        _titleImgCry->setHidden(true);
        break;
    case StyleHeadMessage:
        // Needs the picture's frame, so createHeadPictures has to run first; the error style
        // relies on the warning icon in the same way.
        _titleLable->setFrame(CGRectMake(10, bottomOf(_titleImgNormal), W - 20, _titleHeight));
        _titleImgCry->setHidden(true);
        break;
    case StyleError:
        _titleLable->setFrame(CGRectMake(10, bottomOf(_titleImgCry), W - 20, _titleHeight));
        _titleImgNormal->setHidden(true);
        break;
    case StyleAlarm:
        _titleLable->setFrame(CGRectMake(10, 30, W - 20, _titleHeight));
        _titleLable->setTextColor(nimbravaAlertHex(0x32363A));
        _titleLable->setFont(UIFont::boldSystemFontOfSize(18));
        _titleImgNormal->setHidden(true);
        _titleImgCry->setHidden(true);
        break;
    case StyleUpdate:
        // Centred in the band from 50 to 100, over the lower part of the picture: a title 20 high
        // starts at 65.
        _titleLable->setFrame(CGRectMake(10, (50 - _titleHeight) / 2 + 50, W - 20, _titleHeight));
        _titleLable->setTextColor(nimbravaAlertHex(0x32363A));
        _titleLable->setFont(UIFont::boldSystemFontOfSize(16));
        _titleImgCry->setHidden(true);
        break;
    case StyleProgress:
        // Sizes of this style are given for a width of 750 and scaled by the screen's smaller
        // side: on 375 the height of 50 becomes 25.
        _titleLable->setFrame(CGRectMake(10, 0, W - 20, m * 50 / 750));
        _titleLable->setTextColor(nimbravaAlertHex(0x32363A));
        _titleLable->setFont(UIFont::boldSystemFontOfSize(16));
        _titleImgNormal->setHidden(true);
        _titleImgCry->setHidden(true);
        break;
    default:
        _titleImgNormal->setHidden(true);
        _titleImgCry->setHidden(true);
        break;
    }
    centreHorizontally(_titleLable, W);
}

// The middle area with its message label; the alarm style's cloud badge goes on the box.
void QZCNimbravaAlertView::createMiddleArea() {
    const CGFloat W = _contentWidth;
    const CGFloat m = smallerSide();
    _customView = NSNew<UIView>();
    // The usual top is the title's lower edge; the lines below replace it for styles with a fixed
    // top, or add a gap for a message with a title.
    _customView->setFrame(CGRectMake(0, bottomOf(_titleLable), W, _customHeight));
    if (_style == StyleEdit || _style == StyleLogin) setTop(_customView, 55);
    else if (_style == StyleAlarm) setTop(_customView, 50);
    else if (_style == StyleUpdate) setTop(_customView, 100);
    else if (_style == StyleMessage && _titleHeight > 0) setTop(_customView, bottomOf(_titleLable) + 10);
    _contentView->addSubview(_customView);

    _messageLable = NSNew<UILabel>();
    _messageLable->setNumberOfLines(0);
    _messageLable->setTextAlignment(NSTextAlignmentCenter);
    switch (_style) {
    case StyleMessage:
        // Centred in the middle area: a height of 100 and a text of 40 put the label at 30. Both
        // heights must be known before the views are built.
        _messageLable->setFrame(CGRectMake(15, (_customHeight - _messageHeight) / 2, W - 30, _messageHeight));
        // Without a title the message takes over its role, and so gets the larger font and the
        // darker colour.
        _messageLable->setFont(UIFont::systemFontOfSize(_titleHeight > 0 ? 15 : 16));
        _messageLable->setTextColor(_titleHeight != 0 ? nimbravaAlertHex(0x8C9094) : nimbravaAlertHex(0x32363A));
        break;
    case StyleAlarm: {
        auto badge = NSNew<UIImageView>();
        // The badge contains text, so there is one picture per language, English when none is set.
        badge->setImage(UIImage::imageNamed("demohome_alarm_bg_pic_cloud_icon_" +
                                            SALanguageTools::language().value_or("en")));
        CGSize size = badge->image() ? badge->image()->size() : CGSizeZero;
        // Sticks out 5 beyond the top and right edges. With a box of 270 and a badge of 60 it
        // starts at 215 and ends at 275.
        badge->setFrame(CGRectMake(W - size.width + 5, -5, size.width, size.height));
        badge->setHidden(!_isCloudAlarm);
        // Index 1 is directly above the white card at index 0, so the badge stays under the title
        // and the middle area.
        _contentView->insertSubview(badge, 1);
        _alarmCloudImageView = badge;
        _messageLable->setFrame(CGRectMake(15, 8, W - 30, _messageHeight));
        _messageLable->setTextColor(nimbravaAlertHex(0x8C9094));
        _messageLable->setFont(UIFont::systemFontOfSize(14));
        break;
    }
    case StyleUpdate:
        _messageLable->setFrame(CGRectMake(20, 5, W - 30, _messageHeight));
        _messageLable->setTextColor(nimbravaAlertHex(0x8C9094));
        _messageLable->setFont(UIFont::systemFontOfSize(13));
        break;
    case StyleProgress:
        _messageLable->setFrame(CGRectMake(15, 0, W - 30, _messageHeight));
        _messageLable->setTextColor(nimbravaAlertHex(0x32363A));
        _messageLable->setFont(UIFont::boldSystemFontOfSize(m * 30 / 750));
        break;
    default:
        _messageLable->setFrame(CGRectMake(15, 10, W - 30, _messageHeight));
        _messageLable->setFont(UIFont::systemFontOfSize(16));
        _messageLable->setTextColor(_msgColor);
        break;
    }
    _customView->addSubview(_messageLable);
}

// The alarm picture, the time wheel, the slider or the progress bar.
void QZCNimbravaAlertView::createStyleControls() {
    const CGFloat W = _contentWidth;
    const CGFloat m = smallerSide();
    auto weakSelf = NSWeak(this);
    if (_style == StyleAlarm) {
        // The size comes from the plain picture even when the cloud one is shown, so both kinds of
        // alarm use the same frame; the height is fixed at 75.
        CGSize picture = nimbravaAlertImageSize("demohome_alarm_bg_pic");
        _alarmImageView = NSNew<UIImageView>();
        _alarmImageView->setImage(
            UIImage::imageNamed(_isCloudAlarm ? "demohome_alarm_bg_pic_cloud" : "demohome_alarm_bg_pic"));
        // Hangs under the message, whose frame createMiddleArea has already set.
        _alarmImageView->setFrame(CGRectMake((W - picture.width) / 2, bottomOf(_messageLable) + 35, picture.width, 75));
        _customView->addSubview(_alarmImageView);
    } else if (_style == StyleTime || _style == StyleDateTime) {
        _timePicker = NSNew<UIDatePicker>();
        _timePicker->setDatePickerMode(_style == StyleTime ? UIDatePickerModeTime : UIDatePickerModeDateAndTime);
        // British English gives the time wheel a 24-hour clock, which matches the "HH:mm" that
        // alertButtonClick writes. The wheel with a date follows the stored language, English when
        // there is none.
        std::string localeName =
            _style == StyleTime ? "en_GB"
                                : NSUserDefaults::standardUserDefaults()->stringForKey("languages").value_or("en");
        _timePicker->setLocale(NSLocale::localeWithLocaleIdentifier(localeName));
        // Asked for explicitly, because the automatic style may show a compact field instead of
        // wheels, which would not fill the frame below.
        _timePicker->setPreferredDatePickerStyle(UIDatePickerStyleWheels);
        _timePicker->setFrame(CGRectMake(0, 10, W, _customHeight - 10));
        // With no date given the picker keeps its own default, the current time.
        if (_date) _timePicker->setDate(*_date);
        _customView->addSubview(_timePicker);
    } else if (_style == StyleSlider) {
        _sliderLable = NSNew<UILabel>();
        _sliderLable->setTextAlignment(NSTextAlignmentCenter);
        _sliderLable->setTextColor(nimbravaAlertHex(0x32363A));
        _sliderLable->setFont(UIFont::systemFontOfSize(15));
        _sliderLable->setText(std::to_string(_value));
        // The number is measured before the slider is made, because the slider gets the width it
        // leaves. With a box of 270 and a number 20 wide, the number lies from 240 to 260 and the
        // slider from 15 to 235.
        _sliderLable->sizeToFit();
        CGSize labelSize = _sliderLable->frame().size;
        _sliderLable->setFrame(CGRectMake(W - 10 - labelSize.width, 15, labelSize.width, 20));
        _customView->addSubview(_sliderLable);
        _slider = NSNew<UISlider>();
        _slider->setFrame(CGRectMake(15, 10, W - labelSize.width - 30, 30));
        // The range must be set before the value: a slider starts with 0 to 1 and would cut a
        // value such as 50 down to 1.
        _slider->setMinimumValue(3);
        _slider->setMaximumValue(100);
        _slider->setValue(float(_value));
        _slider->setThumbImage(UIImage::imageNamed("bg-alarm-slider"), UIControlStateNormal);
        _slider->setMaximumTrackTintColor(nimbravaAlertHex(0xE2E0E1));
        _slider->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto alert = weakSelf.lock()) alert->slider(std::static_pointer_cast<UISlider>(sender));
            },
            UIControlEventValueChanged, "slider:");
        _customView->addSubview(_slider);
    } else if (_style == StyleProgress) {
        _progressView = NSNew<UIProgressView>();
        // Scaled like this style's fonts: on a smaller side of 375 the bar is inset by 25 on both
        // sides and lies 15 below the message.
        _progressView->setFrame(CGRectMake(m * 50 / 750, bottomOf(_messageLable) + m * 30 / 750, W - m * 100 / 750, 8));
        _progressView->setTrackTintColor(nimbravaAlertHex(0xECEEF0));
        _progressView->setProgressTintColor(nimbravaAlertHex(0x21C9B8));
        // The system draws the bar with a thin height of its own, so it is thickened by scaling.
        // This comes after setFrame, as a frame is not reliable once a view has a transform.
        _progressView->setTransform(CGAffineTransformMakeScale(1, 4));
        _progressView->layer()->setCornerRadius(2);
        _progressView->setProgress(0);
        _customView->addSubview(_progressView);
    }
}

void QZCNimbravaAlertView::createFields() {
    const CGFloat W = _contentWidth;
    auto weakSelf = NSWeak(this);
    // The three fields, built for every style; setUpView takes away those a style does not keep.
    _editTextField = makeField(CGRectMake(25, 0, W - 50, 45), UIReturnKeyDone);
    _customView->addSubview(_editTextField);
    _userTextField = makeField(CGRectMake(25, 0, W - 50, 45), UIReturnKeyNext);
    _userTextField->setText("admin");
    // The name is fixed: the field shows it but cannot be tapped or edited.
    _userTextField->setUserInteractionEnabled(false);
    _customView->addSubview(_userTextField);
    _pwdTextField = makeField(CGRectMake(25, 45, W - 50, 45), UIReturnKeyDone);
    _pwdTextField->setKeyboardType(UIKeyboardTypeASCIICapable);
    _pwdTextField->setSecureTextEntry(true);
    auto eye = UIButton::buttonWithType(UIButtonTypeCustom);
    eye->setFrame(CGRectMake(0, 0, 30, 30));
    eye->setBackgroundImage(UIImage::imageNamed("hidden_password_Icon"), UIControlStateNormal);
    eye->setBackgroundImage(UIImage::imageNamed("showPwd_Icon"), UIControlStateSelected);
    eye->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto alert = weakSelf.lock();
            if (!alert || !sender) return;
            // Selected means the password is readable. The state is flipped first and the field
            // then follows it, so the first tap selects the eye and turns the hiding off.
            sender->setSelected(!sender->isSelected());
            alert->pwdTextField()->setSecureTextEntry(!sender->isSelected());
        },
        UIControlEventTouchUpInside, "showPassword:");
    _pwdTextField->setRightView(eye);
    _pwdTextField->setRightViewMode(UITextFieldViewModeAlways);
    _customView->addSubview(_pwdTextField);
}

// Cancel is a plain button except in the head and error styles, where both buttons are
// QZAlertButton and differ by style number, 0 for cancel and 1 for confirm. The colours and frames
// are left to the two callers.
UIButton::Ptr QZCNimbravaAlertView::makeActionButton(bool cancel, const std::string& title) {
    UIButton::Ptr button;
    if (cancel && _style != StyleHeadMessage && _style != StyleError) {
        button = UIButton::buttonWithType(UIButtonTypeCustom);
    } else {
        auto alertButton = QZAlertButton::button();
        if (_style == StyleHeadMessage || _style == StyleError) alertButton->setButtonStyle(cancel ? 0 : 1);
        button = alertButton;
    }
    button->setTitle(title, UIControlStateNormal);
    auto weakSelf = NSWeak(this);
    // Both buttons report to the same handler, which knows the cancel button by comparing the
    // sender with _buttonCancel. A cancel button not stored there would be answered as a confirm.
    button->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto alert = weakSelf.lock()) alert->alertButtonClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "alertButtonClick:");
    return button;
}

// Runs after createAlertView, since it fills and removes views built there. The order of the later
// steps counts: the bar is placed under the final middle area, the buttons go into the bar, and
// placeButtons comes last because it must know whether there are one or two. A missing title means
// no button.
void QZCNimbravaAlertView::setUpView(const std::string& message, const UIView::Ptr& custom, const Title& cancelTitle,
                                     const Title& otherTitle) {
    if (_style == StyleUpdate)
        _messageLable->setAttributedText(updateText(message, NSLineBreakByCharWrapping, nimbravaAlertHex(0x8C9094)));
    else
        _messageLable->setText(message);
    if (_style == StyleList) {
        setUpListView(cancelTitle, otherTitle);
        return;
    }
    keepStyleViews(custom);
    const CGFloat barHeight = placeButtonBar();
    // The custom confirm style gets no cancel button even when a title for it is passed.
    if (cancelTitle && _style != StyleCustomConfirm) createCancelButton(*cancelTitle);
    if (otherTitle) createOtherButton(*otherTitle);
    placeButtons(barHeight);
}

// Takes away what createAlertView built that the style does not keep; the caller's view replaces the middle.
void QZCNimbravaAlertView::keepStyleViews(const UIView::Ptr& custom) {
    // Removing a field takes it off the screen but leaves the member pointing to it, so a field
    // pointer that is set does not prove that the field is visible.
    auto removeFields = [this] {
        _editTextField->removeFromSuperview();
        _userTextField->removeFromSuperview();
        _pwdTextField->removeFromSuperview();
    };
    switch (_style) {
    case StyleEdit:
        _messageLable->removeFromSuperview();
        _userTextField->removeFromSuperview();
        _pwdTextField->removeFromSuperview();
        break;
    case StyleCustom: case StyleCustomConfirm: {
        // Copied first, because removing views changes the area's own list. This clears the
        // message and the three fields in one go.
        auto subviews = _customView->subviews();
        for (const auto& view : subviews) view->removeFromSuperview();
        if (custom) {
            _customView->addSubview(custom);
            // Centred across and flush with the top, as its centre lies at half its own height.
            // The view must therefore have its size before it is handed in; without a view the
            // area stays empty.
            custom->setCenter(CGPointMake(_customView->frame().size.width / 2, custom->frame().size.height / 2));
        }
        break;
    }
    case StyleLogin:
        _messageLable->removeFromSuperview();
        _editTextField->removeFromSuperview();
        break;
    case StyleTime: case StyleDateTime: case StyleSlider:
        _messageLable->removeFromSuperview();
        removeFields();
        break;
    // The remaining styles keep their message label and lose just the fields.
    default: removeFields(); break;
    }
}

// The bar under the middle area; its height.
CGFloat QZCNimbravaAlertView::placeButtonBar() {
    const CGFloat W = _contentWidth;
    // The gap above the bar and its height depend on the style. An edit field area from 55 to 100
    // puts the bar at 120. The box is not resized here, so the content height must already have
    // room for the middle area, gap and bar.
    CGFloat barTop = 5, barHeight = 50;
    switch (_style) {
    case StyleEdit: case StyleLogin: barTop = 20; break;
    case StyleCustomConfirm: barTop = 30; barHeight = 56; break;
    case StyleAlarm: case StyleProgress: barTop = 0; break;
    case StyleUpdate: barTop = 25; barHeight = 56; break;
    case StyleHeadMessage: case StyleError: barTop = 10; barHeight = 60; break;
    default: break;
    }
    _bottomView->setFrame(CGRectMake(0, bottomOf(_customView) + barTop, W, barHeight));
    return barHeight;
}

void QZCNimbravaAlertView::createCancelButton(const std::string& title) {
    const CGFloat W = _contentWidth;
    _buttonCancel = makeActionButton(true, title);
    _cancelButtonIndex = 0;
    if (_style == StyleUpdate) {
        _buttonCancel->setImage(UIImage::imageNamed("demohome_update_cancel_icon_n"), UIControlStateNormal);
        _buttonCancel->setImage(UIImage::imageNamed("demohome_update_cancel_icon_p"), UIControlStateHighlighted);
        // The icon stands for the button, so the title set by makeActionButton is blanked.
        _buttonCancel->setTitle("", UIControlStateNormal);
        _buttonCancel->setBackgroundColor(UIColor::clearColor());
        CGSize size = nimbravaAlertImageSize("demohome_update_cancel_icon_n");
        // A missing picture still leaves an area of 30 by 30 that can be tapped.
        if (size.width <= 0) size = CGSizeMake(30, 30);
        CGRect box = _contentView->frame();
        // The button sits above the box, 15 in from its right edge. For a box with its right edge
        // at 320 and its top at 200, an icon of 30 goes to (275, 170). The box must already have
        // its place.
        _buttonCancel->setFrame(CGRectMake(CGRectGetMaxX(box) - 15 - size.width, CGRectGetMinY(box) - size.height,
                                           size.width, size.height));
        // Added to the veil because touches outside a parent's bounds are not delivered, and this
        // button lies outside the box. Its frame and the box's use the same coordinates.
        _backgroundView->addSubview(_buttonCancel);
    } else if (_style == StyleHeadMessage || _style == StyleError) {
        _buttonCancel->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        _buttonCancel->setFrame(CGRectMake(30, 0, 100, 36));
        _bottomView->addSubview(_buttonCancel);
    } else {
        _buttonCancel->setFrame(CGRectMake(0, 0, W / 2, 50));
        _buttonCancel->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        _buttonCancel->setTitleColor(nimbravaAlertHex(0xAAAEB2), UIControlStateNormal);
        _buttonCancel->setTitleColor(nimbravaAlertHex(0xAAAEB2, 0.5), UIControlStateHighlighted);
        _buttonCancel->setBackgroundImage(imageWithColor(UIColor::clearColor()), UIControlStateNormal);
        _buttonCancel->layer()->setCornerRadius(10);
        // Clips the background image to the rounded corners, which the radius alone does not do.
        _buttonCancel->layer()->setMasksToBounds(true);
        _bottomView->addSubview(_buttonCancel);
    }
}

void QZCNimbravaAlertView::createOtherButton(const std::string& title) {
    const CGFloat W = _contentWidth;
    _buttonOther = makeActionButton(false, title);
    if (wideConfirm(_style)) {
        // Centred in the bar; the radius of 18 is half the height of 36, so the ends are half
        // circles.
        _buttonOther->setFrame(CGRectMake((W - 150) / 2, 0, 150, 36));
        _buttonOther->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        _buttonOther->layer()->setCornerRadius(18);
        _buttonOther->layer()->setMasksToBounds(true);
        _buttonOther->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        _buttonOther->setBackgroundImage(imageWithColor(nimbravaAlertHex(0x21C9B8)), UIControlStateNormal);
        _buttonOther->setBackgroundImage(imageWithColor(nimbravaAlertHex(0x1EB8A9)), UIControlStateHighlighted);
    } else if (_style == StyleHeadMessage || _style == StyleError) {
        _buttonOther->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        // Mirrors the cancel button: in a box of 270 cancel runs from 30 to 130 and confirm from
        // 140 to 240.
        _buttonOther->setFrame(CGRectMake(W - 130, 0, 100, 36));
    } else {
        _buttonOther->setFrame(CGRectMake(W / 2, 0, W / 2, 50));
        _buttonOther->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        _buttonOther->layer()->setCornerRadius(10);
        _buttonOther->layer()->setMasksToBounds(true);
        // Red for an alarm that is not from the cloud, the usual green for the rest.
        unsigned colour = _style == StyleAlarm && !_isCloudAlarm ? 0xFF6666 : 0x21C9B8;
        _buttonOther->setTitleColor(nimbravaAlertHex(colour), UIControlStateNormal);
        _buttonOther->setTitleColor(nimbravaAlertHex(colour, 0.5), UIControlStateHighlighted);
    }
    // Shrinks a long title to fit instead of cutting it off.
    _buttonOther->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    _bottomView->addSubview(_buttonOther);
}

// One button alone takes the middle of the bar; two get a divider between them in the styles that draw one.
void QZCNimbravaAlertView::placeButtons(CGFloat barHeight) {
    const CGFloat W = _contentWidth;
    // The time and slider styles are not in this list, so they get no divider with two buttons,
    // and the wide inset button with one.
    const bool divided = _style == StyleMessage || _style == StyleEdit || _style == StyleCustom ||
                         _style == StyleLogin || _style == StyleAlarm || _style == StyleDateTime;
    const bool twoButtons = _buttonCancel && _buttonOther && !wideConfirm(_style);
    if (twoButtons && divided) {
        // Half a point wide and centred both ways: a box of 270 and a bar of 50 put it at (134.75,
        // 17).
        _bottomView->addSubview(hairline(CGRectMake((W - 0.5) / 2, (barHeight - 16) / 2, 0.5, 16)));
    } else if (!twoButtons && !wideConfirm(_style)) {
        // Replaces the frame given when the button was made. In a box of 270 a divided style puts
        // it from 67.5 to 202.5, the others from 30 to 240; with no button at all nothing happens.
        // The wide confirm styles keep their own frame.
        auto single = _buttonOther ? _buttonOther : _buttonCancel;
        if (single) single->setFrame(divided ? CGRectMake(W / 4, 0, W / 2, 50) : CGRectMake(30, 0, W - 60, 36));
    }
}

void QZCNimbravaAlertView::setUpListView(const Title& cancelTitle, const Title& otherTitle) {
    const CGFloat width = nimbravaAlertScreenWidth();
    _titleLable->removeFromSuperview();
    _messageLable->removeFromSuperview();
    _editTextField->removeFromSuperview();
    _userTextField->removeFromSuperview();
    _pwdTextField->removeFromSuperview();
    _contentView->setBackgroundColor(UIColor::whiteColor());
    // The top leaves out the bottom margin although the height includes it, so the sheet first
    // reaches past the screen; show() then places it higher by that margin.
    _contentView->setFrame(CGRectMake(0, screenHeight() - _customHeight, width, _customHeight + _bottomMargin));
    // Kept without the margin, because show() and fadeOut() add it themselves; including it here
    // would count it twice.
    _contentHeight = _customHeight;
    _contentBg->setFrame(_contentView->bounds());

    _tableView = NSAlloc<UITableView>();
    _tableView->initWithFrame(CGRectMake(0, 0, width, _customHeight), UITableViewStylePlain);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(UIColor::whiteColor());
    _tableView->setBounces(false);
    _tableView->setShowsVerticalScrollIndicator(false);
    _tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(self()));
    _tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(self()));
    _customView->setFrame(CGRectMake(0, 0, width, _customHeight));
    _customView->addSubview(_tableView);

    // The tappable rows bring their own cancel row, so the bar is hidden and both titles passed in
    // go unused. No button members are set in this case.
    if (_isTableViewImage) {
        _bottomView->setHidden(true);
        return;
    }
    // The wheel under a cancel/confirm bar.
    setTop(_customView, 45);
    // The table stays in the area, hidden, and the wheel takes over the same titles.
    _tableView->setHidden(true);
    _pickView = NSNew<UIPickerView>();
    // Shorter by the 45 the area has moved down, so the wheel ends at the sheet's content height.
    _pickView->setFrame(CGRectMake(0, 0, width, _customHeight - 45));
    _pickView->setBackgroundColor(UIColor::whiteColor());
    _pickView->setDataSource(std::weak_ptr<UIPickerViewDataSource>(self()));
    _pickView->setDelegate(std::weak_ptr<UIPickerViewDelegate>(self()));
    _customView->addSubview(_pickView);
    // -1 means that no row was chosen beforehand. This comes after the data source is set, as the
    // wheel needs its rows to select one.
    if (_tableViewIndex != -1) _pickView->selectRow(_tableViewIndex, 0, false);

    _bottomView->setFrame(CGRectMake(0, 0, width, 45));
    _bottomView->setHidden(false);
    auto weakSelf = NSWeak(this);
    auto barButton = [&](const std::string& title, bool cancel) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(cancel ? 0 : width / 2, 0, width / 2, 45));
        button->setBackgroundColor(UIColor::whiteColor());
        button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        button->setTitle(title, UIControlStateNormal);
        if (cancel) {
            button->setTitleColor(nimbravaAlertRgb(80, 84, 88), UIControlStateNormal);
            button->setTitleColor(nimbravaAlertRgb(80, 84, 88, 0.5), UIControlStateHighlighted);
            button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
            // Equal and opposite insets move the title 20 inwards without narrowing its room; the
            // confirm title is moved the other way.
            button->setTitleEdgeInsets(UIEdgeInsetsMake(0, 20, 0, -20));
        } else {
            button->setTitleColor(nimbravaAlertHex(0x2C9EFE), UIControlStateNormal);
            button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
            button->setTitleEdgeInsets(UIEdgeInsetsMake(0, -20, 0, 20));
            button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        }
        button->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto alert = weakSelf.lock()) alert->alertButtonClick(std::static_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "alertButtonClick:");
        _bottomView->addSubview(button);
        return button;
    };
    if (cancelTitle) {
        // Stored so that alertButtonClick can tell cancel from confirm; a confirm reports the
        // wheel's row through _tableViewIndex, which stays -1 if none was chosen.
        _buttonCancel = barButton(*cancelTitle, true);
        _cancelButtonIndex = 0;
    }
    if (otherTitle) _buttonOther = barButton(*otherTitle, false);
    // Added last, as the white buttons fill the bar's full height and would cover it.
    _bottomView->addSubview(hairline(CGRectMake(0, 44.5, width, 0.5)));
}

#include "common/alerts/QZCNimbravaAlertView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/tools/SALanguageTools.h"

namespace {

QZCNimbravaAlertView::ErrorPresenter& errorPresenter() {
    static QZCNimbravaAlertView::ErrorPresenter presenter;
    return presenter;
}

UIColor::Ptr nimbravaAlertRgb(int r, int g, int b, CGFloat alpha = 1) {
    return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, alpha);
}
UIColor::Ptr nimbravaAlertHex(unsigned value, CGFloat alpha = 1) {
    return nimbravaAlertRgb(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF), alpha);
}

CGSize nimbravaAlertImageSize(const std::string& name) {
    auto image = UIImage::imageNamed(name);
    return image ? image->size() : CGSizeZero;
}

CGRect nimbravaAlertScreenBounds() { return UIScreen::mainScreen()->bounds(); }
CGFloat nimbravaAlertScreenWidth() { return nimbravaAlertScreenBounds().size.width; }
CGFloat screenHeight() { return nimbravaAlertScreenBounds().size.height; }
CGFloat smallerSide() { return std::min(nimbravaAlertScreenWidth(), screenHeight()); }

CGFloat textHeight(const std::string& text, CGFloat fontSize, CGFloat width) {
    if (text.empty()) return 0;
    auto attributes = NSPlainTextAttributes(UIFont::systemFontOfSize(fontSize), nullptr, NSTextAlignmentNatural);
    CGRect rect = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(width, 1e6),
                                                        NSStringDrawingUsesLineFragmentOrigin, attributes);
    return std::ceil(rect.size.height);
}

bool languageIsEnglish() { return SALanguageTools::language().value_or("") == "en"; }

// The paragraph of the update style: left aligned, line spacing 7 (0 in English).
NSAttributedString updateText(const std::string& text, NSLineBreakMode mode, const UIColor::Ptr& color) {
    auto paragraph = std::make_shared<NSMutableParagraphStyle>();
    paragraph->setLineBreakMode(mode);
    paragraph->setAlignment(NSTextAlignmentLeft);
    paragraph->setLineSpacing(languageIsEnglish() ? 0 : 7);
    auto attributes = NSPlainTextAttributes(UIFont::systemFontOfSize(13), color, NSTextAlignmentLeft);
    attributes[NSParagraphStyleAttributeName] = NSAttributeValue(std::static_pointer_cast<NSObject>(paragraph));
    return NSAttributedString(text, attributes);
}

CGFloat updateMessageHeight(const std::string& message, CGFloat width) {
    CGFloat height = textHeight(message, 13, width);
    if (!languageIsEnglish()) height += (height / 13 - 1) * 7;
    return height;
}

void centreHorizontally(const UIView::Ptr& view, CGFloat width) {
    CGPoint centre = view->center();
    view->setCenter(CGPointMake(width / 2, centre.y));
}

void setTop(const UIView::Ptr& view, CGFloat top) {
    CGRect frame = view->frame();
    frame.origin.y = top;
    view->setFrame(frame);
}

CGFloat bottomOf(const UIView::Ptr& view) { return CGRectGetMaxY(view->frame()); }

UIView::Ptr hairline(CGRect frame) {
    auto line = NSNew<UIView>();
    line->setFrame(frame);
    line->setBackgroundColor(nimbravaAlertHex(0xECEEF0));
    return line;
}

std::string sensorKey(long type, long base, const long lastDigits[4], const char* keys[4]) {
    long digit = type - base;
    if (digit >= 16) digit -= 16;
    for (int i = 0; i < 4; ++i)
        if (digit == lastDigits[i]) return keys[i];
    return "sensor_alarm_list_61700";
}

// The localisation key of an alarm type.
std::string alarmKey(long type) {
    if ((type >= 0 && type <= 12) || type == 15 || type == 16 || type == 17 || type == 22)
        return "home_alarm_" + std::to_string(type);
    for (long group = 100; group <= 160; group += 10)
        if (type >= group && type <= group + 2) return "home_alarm_" + std::to_string(group);
    if (type == 170) return "home_alarm_901";
    if (type >= 180 && type <= 189) return "home_alarm_12";
    if (type >= 201 && type <= 228) return "lock_alarm_" + std::to_string(type);
    static const long digits[4] = {0, 1, 8, 9};
    struct Group { long base; long key0; };
    static const Group groups[] = {{61696, 61712}, {61952, 61968}, {62208, 62224}, {62464, 62480}, {65024, 65040}};
    for (const auto& group : groups) {
        bool inGroup = (type >= group.base && type <= group.base + 9) ||
                       (type >= group.base + 16 && type <= group.base + 25);
        if (!inGroup) continue;
        std::string k0 = "sensor_alarm_list_" + std::to_string(group.key0),
                    k1 = "sensor_alarm_list_" + std::to_string(group.key0 + 1),
                    k8 = "sensor_alarm_list_" + std::to_string(group.key0 + 8),
                    k9 = "sensor_alarm_list_" + std::to_string(group.key0 + 9);
        const char* keys[4] = {k0.c_str(), k1.c_str(), k8.c_str(), k9.c_str()};
        return sensorKey(type, group.base, digits, keys);
    }
    if (type == 62720 || type == 62736) return "sensor_alarm_list_62736";
    if (type == 62721 || type == 62738) return "sensor_alarm_list_62738";
    if (type == 62728 || type == 62744) return "sensor_alarm_list_62744";
    if (type == 62729 || type == 62746) return "sensor_alarm_list_62746";
    return "sensor_alarm_list_61700";
}

std::string fillFormat(const std::string& format, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            if (next < values.size()) out += values[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

constexpr CGFloat boxWidth = 280;

// The styles whose confirm button is one wide rounded button in the middle of the bar.
bool wideConfirm(NSInteger style) {
    return style == QZCNimbravaAlertView::StyleCustomConfirm || style == QZCNimbravaAlertView::StyleUpdate;
}

}  // namespace

// MARK: - Initialisers

void QZCNimbravaAlertView::setErrorPresenter(ErrorPresenter presenter) { errorPresenter() = std::move(presenter); }

void QZCNimbravaAlertView::showError(const std::string& text) {
    if (errorPresenter()) errorPresenter()(text);
}

std::shared_ptr<QZCNimbravaAlertView> QZCNimbravaAlertView::self() {
    return std::static_pointer_cast<QZCNimbravaAlertView>(shared_from_this());
}

void QZCNimbravaAlertView::initWithTitle(const std::string& title, const std::string& message, Delegate delegate,
                                         const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleMessage, nullptr, title, message, "", "", "", {}, {}, 0, std::nullopt, 0, 0, std::move(delegate),
                  cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithEdit(const std::string& title, const std::string& placeHolder, Delegate delegate,
                                        const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleEdit, nullptr, title, "", placeHolder, "", "", {}, {}, 0, std::nullopt, 0, 0,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithErrorTitle(const std::string& title, const std::string& message,
                                              Delegate delegate, const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleError, nullptr, title, message, "", "", "", {}, {}, 0, std::nullopt, 0, 0, std::move(delegate),
                  cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithCustomStyle(NSInteger style, const std::string& title, const UIView::Ptr& custom,
                                               Delegate delegate, const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(style, custom, title, "", "", "", "", {}, {}, 0, std::nullopt, 0, 0, std::move(delegate),
                  cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithLoginAndPassword(const std::string& title, const std::string& message,
                                                    const std::string& userPlaceHolder,
                                                    const std::string& pwdPlaceHolder, Delegate delegate,
                                                    const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleLogin, nullptr, title, message, "", userPlaceHolder, pwdPlaceHolder, {}, {}, 0, std::nullopt,
                  0, 0, std::move(delegate), cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithAlarm(const std::string& title, const std::string& message,
                                         const NSDictionary& alarmDict, Delegate delegate, const Title& cancelTitle,
                                         const Title& otherTitle) {
    initWithStyle(StyleAlarm, nullptr, title, message, "", "", "", alarmDict, {}, 0, std::nullopt, 0, 0,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithUpdate(const std::string& title, const std::string& message, Delegate delegate,
                                          const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleUpdate, nullptr, title, message, "", "", "", {}, {}, 0, std::nullopt, 0, 0, std::move(delegate),
                  cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithTableView(const std::string& title, const std::string& message, Delegate delegate,
                                             const std::vector<std::string>& tableViewArr, int32_t tableViewIndex,
                                             const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleList, nullptr, title, message, "", "", "", {}, tableViewArr, tableViewIndex, std::nullopt, 0, 0,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithShowCancelSureTableView(const std::string& title, const std::string& message,
                                                           Delegate delegate,
                                                           const std::vector<std::string>& tableViewArr,
                                                           int32_t tableViewIndex, const Title& cancelTitle,
                                                           const Title& otherTitle, bool isShow) {
    initWithShowCancelSureStyle(StyleList, nullptr, title, message, "", "", "", {}, tableViewArr, tableViewIndex,
                                std::nullopt, 0, 0, std::move(delegate), cancelTitle, otherTitle, isShow);
}

void QZCNimbravaAlertView::initWithTimePicker(const std::string& title, NSInteger pickerType,
                                              const std::string& message, const std::optional<NSDate>& date,
                                              Delegate delegate, const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(pickerType == 0 ? StyleDateTime : StyleTime, nullptr, title, message, "", "", "", {}, {}, 0, date,
                  0, 0, std::move(delegate), cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithSlider(const std::string& title, const std::string& message, float value,
                                          Delegate delegate, const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleSlider, nullptr, title, message, "", "", "", {}, {}, 0, std::nullopt, value, 0,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithProgress(const std::string& title, const std::string& message, float value,
                                            float total, Delegate delegate, const Title& cancelTitle,
                                            const Title& otherTitle) {
    initWithStyle(StyleProgress, nullptr, title, message, "", "", "", {}, {}, 0, std::nullopt, value, total,
                  std::move(delegate), cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithStyle(NSInteger style, const UIView::Ptr& custom, const std::string& title,
                                         const std::string& message, const std::string& placeHolder,
                                         const std::string& userPlaceHolder, const std::string& pwdPlaceHolder,
                                         const NSDictionary& alarmDict, const std::vector<std::string>& tableViewArr,
                                         int32_t tableViewIndex, const std::optional<NSDate>& date, float value,
                                         float total, Delegate delegate, const Title& cancelTitle,
                                         const Title& otherTitle) {
    baseInit();
    store(style, title, message, alarmDict, tableViewArr, tableViewIndex, date, value, total, std::move(delegate));
    checkTableViewArr();
    resetDemon(title, message, custom);
    createAlertView();
    setUpView(_message, custom, cancelTitle, otherTitle);
    finishBuilding(custom, placeHolder, userPlaceHolder, pwdPlaceHolder, cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::initWithShowCancelSureStyle(
    NSInteger style, const UIView::Ptr& custom, const std::string& title, const std::string& message,
    const std::string& placeHolder, const std::string& userPlaceHolder, const std::string& pwdPlaceHolder,
    const NSDictionary& alarmDict, const std::vector<std::string>& tableViewArr, int32_t tableViewIndex,
    const std::optional<NSDate>& date, float value, float total, Delegate delegate, const Title& cancelTitle,
    const Title& otherTitle, bool isShow) {
    baseInit();
    store(style, title, message, alarmDict, tableViewArr, tableViewIndex, date, value, total, std::move(delegate));
    _isTableViewImage = !isShow;
    resetDemon(title, message, custom);
    createAlertView();
    setUpView(_message, custom, cancelTitle, otherTitle);
    finishBuilding(custom, placeHolder, userPlaceHolder, pwdPlaceHolder, cancelTitle, otherTitle);
}

void QZCNimbravaAlertView::baseInit() {
    UIView::initWithFrame(CGRectZero);
    _msgColor = nimbravaAlertRgb(166, 166, 166);
    _titleColor = nimbravaAlertRgb(19, 206, 167);
    _keyboardIsVisible = false;
    addObservers();
    setUserInteractionEnabled(true);
}

void QZCNimbravaAlertView::store(NSInteger style, const std::string& title, const std::string& message,
                                 const NSDictionary& alarmDict, const std::vector<std::string>& rows, int32_t index,
                                 const std::optional<NSDate>& date, float value, float total, Delegate delegate) {
    _style = style;
    _delegate = std::move(delegate);
    _title = title;
    _message = message;
    _alarmDict = alarmDict;
    _tableViewArr = rows;
    _tableViewIndex = index;
    _date = date;
    _value = static_cast<int32_t>(value);
    _total = static_cast<int32_t>(total);
}

void QZCNimbravaAlertView::finishBuilding(const UIView::Ptr&, const std::string& placeHolder,
                                          const std::string& userPlaceHolder, const std::string& pwdPlaceHolder,
                                          const Title&, const Title&) {
    _editTextField->setPlaceholder(placeHolder);
    _userTextField->setPlaceholder(userPlaceHolder);
    _pwdTextField->setPlaceholder(pwdPlaceHolder);
}

void QZCNimbravaAlertView::checkTableViewArr() {
    if (_tableViewArr.empty()) return;
    _isTableViewImage = NSString::integerValue(_tableViewArr.front()) != 5;
}

QZCNimbravaAlertView::~QZCNimbravaAlertView() {
    if (_loginTimer) _loginTimer->invalidate();
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const NSObject*>(static_cast<const UIView*>(this)));
}

// MARK: - Sizes

void QZCNimbravaAlertView::resetDemon(const std::string& title, const std::string& message, const UIView::Ptr& custom) {
    const CGFloat m = smallerSide();
    if (_style == StyleList) {
        _contentWidth = nimbravaAlertScreenWidth();
        const CGFloat rowHeight = _isTableViewImage ? 50 : 40;
        const auto n = static_cast<CGFloat>(_tableViewArr.size());
        _customHeight = n < 7 ? rowHeight * (n + 1) : 6 * rowHeight;
        auto delegate = UIApplication::sharedApplication()->delegate();
        auto window = delegate ? delegate->window() : nullptr;
        _bottomMargin = isIOS11() && window && window->safeAreaInsets().bottom > 0 ? 34 : 0;
        _contentHeight = _customHeight;
        return;
    }
    _contentWidth = boxWidth;
    _titleImgHeight = _style == StyleUpdate ? 100 : nimbravaAlertImageSize("Alert_head").height - 5;
    if (_style == StyleError)
        _paddingTop = nimbravaAlertImageSize("retip_Icon").height - _titleImgHeight + 15;
    else if (_style == StyleEdit || _style == StyleLogin)
        _paddingTop = 5;
    else if (_style == StyleAlarm)
        _paddingTop = 30;
    else
        _paddingTop = 0;

    _messageFontSize = 16;
    _titleHeight = 0;
    std::string shown = message;
    if (!title.empty()) {
        switch (_style) {
        case StyleMessage: case StyleCustom: case StyleCustomConfirm: case StyleTime: case StyleDateTime:
        case StyleSlider: _titleHeight = 25; _messageFontSize = 15; break;
        case StyleEdit: case StyleLogin: _titleHeight = 50; _messageFontSize = 16; break;
        case StyleAlarm: {
            _titleHeight = 20;
            _messageFontSize = 14;
            shown = getAlarmMessage();
            _message = shown;
            long type = NSString::integerValue(_alarmDict.count("atype") ? _alarmDict.at("atype").stringValue() : "");
            _isCloudAlarm = type >= 100 && type <= 199;
            break;
        }
        case StyleUpdate: _titleHeight = 20; _messageFontSize = 13; break;
        case StyleProgress: _titleHeight = 25; _messageFontSize = m * 30 / 750; break;
        default: _titleHeight = 25; _messageFontSize = 16; break;
        }
    }
    _messageHeight = textHeight(shown, _messageFontSize, _contentWidth - 30);
    _editHeight = _style == StyleEdit ? 38 : _style == StyleLogin ? 76 : 0;
    _customHeight = 0;
    if (_style != StyleMessage && _style != StyleAlarm && _style != StyleUpdate) {
        if (_messageHeight != 0) _customHeight += _messageHeight + 10;
        if (_editHeight != 0) _customHeight += _editHeight + 10;
    }
    if (custom) _customHeight += custom->frame().size.height;
    _contentHeight = _titleImgHeight + _paddingTop + _titleHeight + _customHeight + 70;

    switch (_style) {
    case StyleMessage:
        _messageHeight = std::max<CGFloat>(_messageHeight, 50);
        _customHeight = _messageHeight;
        _contentHeight = _titleHeight > 0 ? _messageHeight + _titleHeight + 70 : _messageHeight + 80;
        break;
    case StyleEdit: _customHeight = 45; _contentHeight = _paddingTop + _titleHeight + 115; break;
    case StyleLogin: _customHeight = 90; _contentHeight = _paddingTop + _titleHeight + 160; break;
    case StyleAlarm:
        _customHeight = _messageHeight + nimbravaAlertImageSize("demohome_alarm_bg_pic").height + 69;
        _contentHeight = _customHeight + _paddingTop + _titleHeight + 50;
        break;
    case StyleUpdate:
        if (!languageIsEnglish()) _messageHeight += (_messageHeight / 13 - 1) * 7;
        _customHeight = _messageHeight + 5;
        _contentHeight = _customHeight + _paddingTop + _titleImgHeight + 81;
        break;
    case StyleCustom: _titleHeight = 25; _contentHeight = _customHeight + 85; break;
    case StyleCustomConfirm: _titleHeight = 25; _contentHeight = _customHeight + 116; break;
    case StyleTime: case StyleDateTime: _customHeight = 166; _contentHeight = _titleHeight + 226; break;
    case StyleSlider: _customHeight = 40; _contentHeight = _titleHeight + 100; break;
    case StyleProgress:
        _customHeight = _messageHeight + m * 68 / 750;
        _contentHeight = _customHeight + m * 50 / 750 + 50;
        break;
    default: break;
    }
}

// MARK: - Views

UITextField::Ptr QZCNimbravaAlertView::makeField(CGRect frame, UIReturnKeyType returnKey) {
    auto field = NSNew<UITextField>();
    field->setFrame(frame);
    field->setTextColor(nimbravaAlertHex(0x32363A));
    field->setFont(UIFont::systemFontOfSize(14));
    auto placeholderAttributes = NSPlainTextAttributes(UIFont::systemFontOfSize(14), nimbravaAlertHex(0xBEC2C6), NSTextAlignmentNatural);
    field->setAttributedPlaceholder(NSAttributedString("", placeholderAttributes));
    field->setTintColor(nimbravaAlertHex(0x21C9B8));
    field->setReturnKeyType(returnKey);
    field->setDelegate(std::weak_ptr<UITextFieldDelegate>(self()));
    field->addSubview(hairline(CGRectMake(0, 44.5, frame.size.width, 0.5)));
    return field;
}

// The views of every style, in the order they stack; setUpView then keeps, fills and places them.
void QZCNimbravaAlertView::createAlertView() {
    createVeilAndBox();
    createHeadPictures();
    createTitle();
    createMiddleArea();
    createStyleControls();
    createFields();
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
    _backgroundView->setAlpha(0.7);
    _backgroundView->setUserInteractionEnabled(true);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    auto weakSelf = NSWeak(this);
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
    CGSize headSize = _titleImgNormal->image() ? _titleImgNormal->image()->size() : CGSizeZero;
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
        _titleLable->setFrame(CGRectMake(10, (_titleHeight - 20) / 2 + 5, W - 20, 20));
        _titleLable->setTextColor(nimbravaAlertHex(0x32363A));
        _titleLable->setFont(UIFont::boldSystemFontOfSize(15));
        _titleImgNormal->setHidden(true);
        _titleImgCry->setHidden(true);
        break;
    case StyleHeadMessage:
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
        _titleLable->setFrame(CGRectMake(10, (50 - _titleHeight) / 2 + 50, W - 20, _titleHeight));
        _titleLable->setTextColor(nimbravaAlertHex(0x32363A));
        _titleLable->setFont(UIFont::boldSystemFontOfSize(16));
        _titleImgCry->setHidden(true);
        break;
    case StyleProgress:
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
        _messageLable->setFrame(CGRectMake(15, (_customHeight - _messageHeight) / 2, W - 30, _messageHeight));
        _messageLable->setFont(UIFont::systemFontOfSize(_titleHeight > 0 ? 15 : 16));
        _messageLable->setTextColor(_titleHeight != 0 ? nimbravaAlertHex(0x8C9094) : nimbravaAlertHex(0x32363A));
        break;
    case StyleAlarm: {
        auto badge = NSNew<UIImageView>();
        badge->setImage(UIImage::imageNamed("demohome_alarm_bg_pic_cloud_icon_" +
                                            SALanguageTools::language().value_or("en")));
        CGSize size = badge->image() ? badge->image()->size() : CGSizeZero;
        badge->setFrame(CGRectMake(W - size.width + 5, -5, size.width, size.height));
        badge->setHidden(!_isCloudAlarm);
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
        CGSize picture = nimbravaAlertImageSize("demohome_alarm_bg_pic");
        _alarmImageView = NSNew<UIImageView>();
        _alarmImageView->setImage(
            UIImage::imageNamed(_isCloudAlarm ? "demohome_alarm_bg_pic_cloud" : "demohome_alarm_bg_pic"));
        _alarmImageView->setFrame(CGRectMake((W - picture.width) / 2, bottomOf(_messageLable) + 35, picture.width, 75));
        _customView->addSubview(_alarmImageView);
    } else if (_style == StyleTime || _style == StyleDateTime) {
        _timePicker = NSNew<UIDatePicker>();
        _timePicker->setDatePickerMode(_style == StyleTime ? UIDatePickerModeTime : UIDatePickerModeDateAndTime);
        std::string localeName =
            _style == StyleTime ? "en_GB"
                                : NSUserDefaults::standardUserDefaults()->stringForKey("languages").value_or("en");
        _timePicker->setLocale(NSLocale::localeWithLocaleIdentifier(localeName));
        _timePicker->setPreferredDatePickerStyle(UIDatePickerStyleWheels);
        _timePicker->setFrame(CGRectMake(0, 10, W, _customHeight - 10));
        if (_date) _timePicker->setDate(*_date);
        _customView->addSubview(_timePicker);
    } else if (_style == StyleSlider) {
        _sliderLable = NSNew<UILabel>();
        _sliderLable->setTextAlignment(NSTextAlignmentCenter);
        _sliderLable->setTextColor(nimbravaAlertHex(0x32363A));
        _sliderLable->setFont(UIFont::systemFontOfSize(15));
        _sliderLable->setText(std::to_string(_value));
        _sliderLable->sizeToFit();
        CGSize labelSize = _sliderLable->frame().size;
        _sliderLable->setFrame(CGRectMake(W - 10 - labelSize.width, 15, labelSize.width, 20));
        _customView->addSubview(_sliderLable);
        _slider = NSNew<UISlider>();
        _slider->setFrame(CGRectMake(15, 10, W - labelSize.width - 30, 30));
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
        _progressView->setFrame(CGRectMake(m * 50 / 750, bottomOf(_messageLable) + m * 30 / 750, W - m * 100 / 750, 8));
        _progressView->setTrackTintColor(nimbravaAlertHex(0xECEEF0));
        _progressView->setProgressTintColor(nimbravaAlertHex(0x21C9B8));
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
            sender->setSelected(!sender->isSelected());
            alert->pwdTextField()->setSecureTextEntry(!sender->isSelected());
        },
        UIControlEventTouchUpInside, "showPassword:");
    _pwdTextField->setRightView(eye);
    _pwdTextField->setRightViewMode(UITextFieldViewModeAlways);
    _customView->addSubview(_pwdTextField);
}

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
    button->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto alert = weakSelf.lock()) alert->alertButtonClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "alertButtonClick:");
    return button;
}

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
    if (cancelTitle && _style != StyleCustomConfirm) createCancelButton(*cancelTitle);
    if (otherTitle) createOtherButton(*otherTitle);
    placeButtons(barHeight);
}

// Takes away what createAlertView built that the style does not keep; the caller's view replaces the middle.
void QZCNimbravaAlertView::keepStyleViews(const UIView::Ptr& custom) {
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
        auto subviews = _customView->subviews();
        for (const auto& view : subviews) view->removeFromSuperview();
        if (custom) {
            _customView->addSubview(custom);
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
    default: removeFields(); break;
    }
}

// The bar under the middle area; its height.
CGFloat QZCNimbravaAlertView::placeButtonBar() {
    const CGFloat W = _contentWidth;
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
        _buttonCancel->setTitle("", UIControlStateNormal);
        _buttonCancel->setBackgroundColor(UIColor::clearColor());
        CGSize size = nimbravaAlertImageSize("demohome_update_cancel_icon_n");
        if (size.width <= 0) size = CGSizeMake(30, 30);
        CGRect box = _contentView->frame();
        _buttonCancel->setFrame(CGRectMake(CGRectGetMaxX(box) - 15 - size.width, CGRectGetMinY(box) - size.height,
                                           size.width, size.height));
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
        _buttonCancel->layer()->setMasksToBounds(true);
        _bottomView->addSubview(_buttonCancel);
    }
}

void QZCNimbravaAlertView::createOtherButton(const std::string& title) {
    const CGFloat W = _contentWidth;
    _buttonOther = makeActionButton(false, title);
    if (wideConfirm(_style)) {
        _buttonOther->setFrame(CGRectMake((W - 150) / 2, 0, 150, 36));
        _buttonOther->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        _buttonOther->layer()->setCornerRadius(18);
        _buttonOther->layer()->setMasksToBounds(true);
        _buttonOther->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        _buttonOther->setBackgroundImage(imageWithColor(nimbravaAlertHex(0x21C9B8)), UIControlStateNormal);
        _buttonOther->setBackgroundImage(imageWithColor(nimbravaAlertHex(0x1EB8A9)), UIControlStateHighlighted);
    } else if (_style == StyleHeadMessage || _style == StyleError) {
        _buttonOther->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        _buttonOther->setFrame(CGRectMake(W - 130, 0, 100, 36));
    } else {
        _buttonOther->setFrame(CGRectMake(W / 2, 0, W / 2, 50));
        _buttonOther->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        _buttonOther->layer()->setCornerRadius(10);
        _buttonOther->layer()->setMasksToBounds(true);
        unsigned colour = _style == StyleAlarm && !_isCloudAlarm ? 0xFF6666 : 0x21C9B8;
        _buttonOther->setTitleColor(nimbravaAlertHex(colour), UIControlStateNormal);
        _buttonOther->setTitleColor(nimbravaAlertHex(colour, 0.5), UIControlStateHighlighted);
    }
    _buttonOther->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    _bottomView->addSubview(_buttonOther);
}

// One button alone takes the middle of the bar; two get a divider between them in the styles that draw one.
void QZCNimbravaAlertView::placeButtons(CGFloat barHeight) {
    const CGFloat W = _contentWidth;
    const bool divided = _style == StyleMessage || _style == StyleEdit || _style == StyleCustom ||
                         _style == StyleLogin || _style == StyleAlarm || _style == StyleDateTime;
    const bool twoButtons = _buttonCancel && _buttonOther && !wideConfirm(_style);
    if (twoButtons && divided) {
        _bottomView->addSubview(hairline(CGRectMake((W - 0.5) / 2, (barHeight - 16) / 2, 0.5, 16)));
    } else if (!twoButtons && !wideConfirm(_style)) {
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
    _contentView->setFrame(CGRectMake(0, screenHeight() - _customHeight, width, _customHeight + _bottomMargin));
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

    if (_isTableViewImage) {
        _bottomView->setHidden(true);
        return;
    }
    // The wheel under a cancel/confirm bar.
    setTop(_customView, 45);
    _tableView->setHidden(true);
    _pickView = NSNew<UIPickerView>();
    _pickView->setFrame(CGRectMake(0, 0, width, _customHeight - 45));
    _pickView->setBackgroundColor(UIColor::whiteColor());
    _pickView->setDataSource(std::weak_ptr<UIPickerViewDataSource>(self()));
    _pickView->setDelegate(std::weak_ptr<UIPickerViewDelegate>(self()));
    _customView->addSubview(_pickView);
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
        _buttonCancel = barButton(*cancelTitle, true);
        _cancelButtonIndex = 0;
    }
    if (otherTitle) _buttonOther = barButton(*otherTitle, false);
    _bottomView->addSubview(hairline(CGRectMake(0, 44.5, width, 0.5)));
}

// MARK: - Properties

void QZCNimbravaAlertView::setUserEditEnable(bool enable) {
    if (!_userTextField) return;
    _userTextField->setEnabled(enable);
    _userEditEnable = enable;
}

std::string QZCNimbravaAlertView::editText() const { return _editTextField ? _editTextField->text() : ""; }
void QZCNimbravaAlertView::setEditText(const std::string& text) {
    if (_editTextField) _editTextField->setText(text);
}
std::string QZCNimbravaAlertView::userName() const { return _userTextField ? _userTextField->text() : ""; }
void QZCNimbravaAlertView::setUserName(const std::string& text) {
    if (_userTextField) _userTextField->setText(text);
}
std::string QZCNimbravaAlertView::password() const { return _pwdTextField ? _pwdTextField->text() : ""; }
void QZCNimbravaAlertView::setPassword(const std::string& text) {
    if (_pwdTextField) _pwdTextField->setText(text);
}

void QZCNimbravaAlertView::setTitle(const std::string& title) {
    _title = title;
    if (_titleLable) _titleLable->setText(title);
}

void QZCNimbravaAlertView::setMessage(const std::string& message) {
    _message = message;
    if (_messageLable) _messageLable->setText(message);
}

void QZCNimbravaAlertView::setValue(int32_t value) {
    _value = value;
    if (_style != StyleProgress || !_progressView) return;
    // Without a total there is nothing to measure against: the bar stays empty and reads 0 %.
    float progress = _total > 0 ? float(std::min(_value, _total)) / float(_total) : 0.0f;
    if (progress < 0) progress = 0;
    _progressView->setProgress(progress, true);
    std::string text = NSLocalizedString("AccuratePlayback_download_file_info", "") +
                       std::to_string(static_cast<int>(progress * 100)) + "%";
    _messageLable->setText(text);
}

void QZCNimbravaAlertView::setLogout(bool logout) {
    _logout = logout;
    if (!logout) return;
    _messageLable->setText("15" + NSLocalizedString("after_num_loginout", ""));
    _loginTime = 15;
    if (_loginTimer) _loginTimer->invalidate();
    auto weakSelf = NSWeak(this);
    _loginTimer = NSTimer::scheduledTimerWithTimeInterval(1, true, [weakSelf](NSTimer& timer) {
        if (auto alert = weakSelf.lock())
            alert->refreshLasttime();
        else
            timer.invalidate();
    });
    _loginTimer->fire();
}

void QZCNimbravaAlertView::refreshLasttime() {
    _messageLable->setText(std::to_string(_loginTime) + NSLocalizedString("after_num_loginout", ""));
    if (_loginTime == 0) {
        _messageLable->setText("");
        if (_loginTimer) _loginTimer->invalidate();
        _loginTimer.reset();
        reportButton(0, std::nullopt, 0);
    }
    --_loginTime;
}

void QZCNimbravaAlertView::setIsReminder(bool reminder) {
    _isReminder = reminder;
    _messageHeight = updateMessageHeight(_message, _contentWidth - 30);
    _paddingTop = 0;
    _titleImgHeight = 75;
    _customHeight = _messageHeight + 35;
    _contentHeight = _customHeight + 75 + 81;
    if (!reminder || _style == StyleList) return;
    const CGFloat W = _contentWidth;
    const CGRect screen = nimbravaAlertScreenBounds();
    _contentView->setFrame(CGRectMake(0, 0, W, _contentHeight));
    _contentView->setCenter(CGPointMake(CGRectGetMidX(screen), CGRectGetMidY(screen)));
    _contentBg->setFrame(_contentView->bounds());
    _titleImgNormal->setFrame(CGRectMake(0, -20, W, 75));
    _titleImgNormal->setImage(UIImage::imageNamed("Alert_head_reminder"));
    _titleLable->setFrame(CGRectMake(10, (50 - _titleHeight) / 2 + 20, W - 20, _titleHeight));
    _customView->setFrame(CGRectMake(0, bottomOf(_titleLable), W, _customHeight));
    setTop(_customView, 75);
    _messageLable->setFrame(CGRectMake(20, 5, _customView->frame().size.width - 30, _messageHeight));
    _messageLable->setAttributedText(updateText(_message, NSLineBreakByWordWrapping, nimbravaAlertHex(0x8C9094)));
    if (!_messageLable->superview()) _customView->addSubview(_messageLable);

    const CGFloat messageBottom = bottomOf(_messageLable);
    _checkBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _checkBtn->setFrame(CGRectMake(_messageLable->frame().origin.x, messageBottom + 15, 15, 15));
    _checkBtn->setBackgroundImage(UIImage::imageNamed("no_select_Icon_new"), UIControlStateNormal);
    _checkBtn->setBackgroundImage(UIImage::imageNamed("select_Icon_new"), UIControlStateSelected);
    _customView->addSubview(_checkBtn);
    _checkBgBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _checkBgBtn->setFrame(CGRectMake(0, messageBottom, 50, 50));
    _checkBgBtn->setBackgroundColor(UIColor::clearColor());
    auto weakSelf = NSWeak(this);
    _checkBgBtn->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
            auto alert = weakSelf.lock();
            if (!alert || !alert->_checkBtn) return;
            alert->_checkBtn->setSelected(!alert->_checkBtn->isSelected());
            alert->_checkBtnSelected = alert->_checkBtn->isSelected();
        },
        UIControlEventTouchUpInside, "checkBtnClick:");
    _customView->addSubview(_checkBgBtn);
    _tipLabel = NSNew<UILabel>();
    _tipLabel->setText(NSLocalizedString("never_tip", ""));
    _tipLabel->setFont(UIFont::systemFontOfSize(13));
    _tipLabel->setTextColor(nimbravaAlertHex(0xAAAEB2));
    _tipLabel->setTextAlignment(NSTextAlignmentLeft);
    _tipLabel->sizeToFit();
    CGRect tip = _tipLabel->frame();
    _tipLabel->setFrame(CGRectMake(CGRectGetMaxX(_checkBtn->frame()) + 5,
                                   CGRectGetMidY(_checkBtn->frame()) - tip.size.height / 2, tip.size.width,
                                   tip.size.height));
    _customView->addSubview(_tipLabel);
    _bottomView->setFrame(CGRectMake(0, bottomOf(_customView) + 25, _contentWidth, 56));
    if (_buttonOther) _buttonOther->setFrame(CGRectMake((_contentWidth - 150) / 2, 0, 150, 36));
    setHiddenSelectBtn(_hiddenSelectBtn);
}

void QZCNimbravaAlertView::setHiddenSelectBtn(bool hidden) {
    _hiddenSelectBtn = hidden;
    for (const auto& view : {UIView::Ptr(_checkBtn), UIView::Ptr(_checkBgBtn), UIView::Ptr(_tipLabel)})
        if (view) view->setHidden(hidden);
}

// MARK: - Showing and hiding

void QZCNimbravaAlertView::addObservers() {
    if (_hasAddObservers) return;
    _hasAddObservers = true;
    auto center = NSNotificationCenter::defaultCenter();
    auto weakSelf = NSWeak(this);
    auto me = std::static_pointer_cast<NSObject>(std::static_pointer_cast<UIView>(self()));
    center->addObserver(me, [weakSelf](const NSNotification& note) {
        if (auto alert = weakSelf.lock()) alert->keyboardWillShow(note);
    }, UIKeyboardWillShowNotification, nullptr);
    center->addObserver(me, [weakSelf](const NSNotification& note) {
        if (auto alert = weakSelf.lock()) alert->keyboardWillHide(note);
    }, UIKeyboardWillHideNotification, nullptr);
    center->addObserver(me, [weakSelf](const NSNotification&) {
        if (auto alert = weakSelf.lock()) alert->hide();
    }, hideNotification, nullptr);
}

void QZCNimbravaAlertView::removeObservers() {
    if (!_hasAddObservers) return;
    _hasAddObservers = false;
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const NSObject*>(static_cast<const UIView*>(this)));
}

void QZCNimbravaAlertView::show(const std::shared_ptr<NSObject>&) {
    if (_isOnShowing) return;
    addObservers();
    auto application = UIApplication::sharedApplication();
    auto delegate = application->delegate();
    auto reference = delegate && delegate->window() ? delegate->window() : application->keyWindow();
    // Overlays live on the application delegate's window (the key window when it has none), so the
    // push tap and the other overlays find them there.
    auto window = reference;
    if (!window) return;
    window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
    _alertWindow = window;
    const bool upright = !reference || CGAffineTransformIsIdentity(reference->transform());
    _backgroundView->setBackgroundColor(upright ? UIColor::blackColor()->colorWithAlphaComponent(0.5)
                                                : UIColor::clearColor());
    setFrame(nimbravaAlertScreenBounds());
    _isOnShowing = true;

    auto weakSelf = NSWeak(this);
    if (_style == StyleList) {
        const CGFloat top = screenHeight() - _contentHeight - _bottomMargin;
        setTop(_contentView, screenHeight());
        _contentView->setAlpha(0);
        UIView::animateWithDuration(duration(0.3), [weakSelf, top] {
            auto alert = weakSelf.lock();
            if (!alert) return;
            alert->_backgroundView->setAlpha(1);
            setTop(alert->_contentView, top);
            alert->_contentView->setAlpha(1);
        }, [weakSelf, top](bool) {
            auto alert = weakSelf.lock();
            if (!alert || !alert->_isOnShowing) return;
            UIView::animateWithDuration(alert->duration(0.2), [weakSelf, top] {
                if (auto shown = weakSelf.lock()) setTop(shown->_contentView, top);
            });
        });
        return;
    }
    _contentView->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
    _contentView->setAlpha(0);
    UIView::animateWithDuration(duration(0.3), [weakSelf] {
        auto alert = weakSelf.lock();
        if (!alert) return;
        alert->_backgroundView->setAlpha(1);
        alert->_contentView->setTransform(CGAffineTransformIdentity);
        alert->_contentView->setAlpha(1);
    }, [weakSelf](bool) {
        auto alert = weakSelf.lock();
        if (!alert || !alert->_isOnShowing) return;
        UIView::animateWithDuration(alert->duration(0.2), [weakSelf] {
            auto shown = weakSelf.lock();
            if (!shown) return;
            CGPoint centre = CGPointMake(CGRectGetMidX(shown->_backgroundView->bounds()),
                                         CGRectGetMidY(shown->_backgroundView->bounds()));
            if (shown->_style == StyleHeadMessage || shown->_style == StyleError) centre.y -= shown->_titleHeight / 2;
            shown->_contentView->setCenter(centre);
        });
    });
}

void QZCNimbravaAlertView::hide() {
    if (!_isOnShowing) return;
    auto keep = self();
    fadeOut();
    if (auto delegate = liveDelegate()) delegate->dissMiss();
    _isOnShowing = false;
    removeObservers();
    // The keyboard's hide is no longer observed: the alert lets go of what it took while raised.
    lowerForKeyboard();
}

void QZCNimbravaAlertView::removeFromWindow() {
    if (!_isOnShowing) removeFromSuperview();
}

void QZCNimbravaAlertView::fadeOut() {
    if (!_contentView) return;
    auto weakSelf = NSWeak(this);
    if (_withOutAnimation) {
        _backgroundView->setAlpha(0);
        _contentView->setAlpha(0);
        if (_style == StyleList) setTop(_contentView, screenHeight());
        removeFromSuperview();
        return;
    }
    if (_style == StyleList) {
        setTop(_contentView, screenHeight() - _contentHeight - _bottomMargin);
        _contentView->setAlpha(1);
        UIView::animateWithDuration(0.3, [weakSelf] {
            auto alert = weakSelf.lock();
            if (!alert) return;
            alert->_backgroundView->setAlpha(0);
            setTop(alert->_contentView, screenHeight());
            alert->_contentView->setAlpha(0);
        }, [weakSelf](bool) {
            UIView::animateWithDuration(0.2, [weakSelf] {
                if (auto alert = weakSelf.lock()) setTop(alert->_contentView, screenHeight());
            }, [weakSelf](bool) {
                if (auto alert = weakSelf.lock()) alert->removeFromWindow();
            });
        });
        return;
    }
    _contentView->setTransform(CGAffineTransformIdentity);
    _contentView->setAlpha(1);
    UIView::animateWithDuration(0.3, [weakSelf] {
        auto alert = weakSelf.lock();
        if (!alert) return;
        alert->_backgroundView->setAlpha(0);
        alert->_contentView->setTransform(CGAffineTransformMakeScale(0.1, 0.1));
        alert->_contentView->setAlpha(0);
    }, [weakSelf](bool) {
        auto alert = weakSelf.lock();
        if (!alert) return;
        alert->_contentView->setCenter(CGPointMake(CGRectGetMidX(alert->_backgroundView->bounds()),
                                                   CGRectGetMidY(alert->_backgroundView->bounds())));
        alert->removeFromWindow();
    });
}

std::string QZCNimbravaAlertView::buttonTitleAtIndex(NSInteger index) const {
    const auto& button = index == _cancelButtonIndex ? _buttonCancel : _buttonOther;
    return button ? button->titleForState(UIControlStateNormal) : "";
}

UIImage::Ptr QZCNimbravaAlertView::imageWithColor(const UIColor::Ptr& color) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 1), false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (context && color) {
        CGContextSetFillColorWithColor(context, color->CGColor());
        CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void QZCNimbravaAlertView::changeAlertInterFaceOrientation() {
    auto application = UIApplication::sharedApplication();
    auto delegate = application->delegate();
    auto reference = delegate && delegate->window() ? delegate->window() : application->keyWindow();
    auto window = alertWindow();
    if (!reference || !window) return;
    const UIInterfaceOrientation orientation = application->statusBarOrientation();
    const CGRect screen = nimbravaAlertScreenBounds();
    if (orientation == 3 || orientation == 4) {
        const CGFloat w = reference->frame().size.width, h = reference->frame().size.height;
        window->setTransform(CGAffineTransformRotate(reference->transform(), orientation == 3 ? M_PI_2 : -M_PI_2));
        window->setFrame(CGRectMake((w - h) * -0.5, (w - h) * 0.5, w, h));
        CGFloat longer = std::max(screen.size.width, screen.size.height);
        CGFloat shorter = std::min(screen.size.width, screen.size.height);
        setFrame(CGRectMake((w - h) * -0.5, (w - h) * 0.5, longer, shorter));
    } else {
        window->setFrame(reference->frame());
        window->setTransform(reference->transform());
        _backgroundView->setFrame(screen);
        setFrame(screen);
    }
    centreHorizontally(_contentView, _backgroundView->bounds().size.width);
    if (_style == StyleList)
        setTop(_contentView, screenHeight());
    else
        _contentView->setCenter(CGPointMake(_contentView->center().x, CGRectGetMidY(_backgroundView->bounds())));
}

// MARK: - Answers

void QZCNimbravaAlertView::reportButton(NSInteger index, const std::optional<std::string>& time, int32_t value) {
    if (auto delegate = liveDelegate())
        delegate->nimbravaAlertView(*this, index, editText(), _tableViewIndex, time, value);
}

void QZCNimbravaAlertView::alertButtonClick(const std::shared_ptr<UIButton>& sender) {
    auto keep = self();
    if (_loginTimer) {
        _loginTimer->invalidate();
        _loginTimer.reset();
    }
    if (sender && sender == _buttonCancel) {
        const bool blocked = _style == StyleUpdate && !_isReminder &&
                             NSUserDefaults::standardUserDefaults()->stringForKey("updateDeviceVersion").value_or("") == "1";
        if (blocked) return;
        hide();
        reportButton(0, std::nullopt, 0);
        return;
    }
    if (!liveDelegate()) return;
    if (_style == StyleEdit) endEditing(true);
    std::optional<std::string> time;
    if ((_style == StyleTime || _style == StyleDateTime) && _timePicker) {
        auto formatter = QZCDateFormatter::sharedInstance()->formatterWithString(
            _timePicker->datePickerMode() == UIDatePickerModeDateAndTime ? "yyyy-MM-dd HH:mm:ss" : "HH:mm");
        if (formatter) time = formatter->stringFromDate(_timePicker->date());
    }
    reportButton(1, time, _value);
}

void QZCNimbravaAlertView::cellBgBtnClick(const std::shared_ptr<UIButton>& sender) {
    if (!sender) return;
    auto keep = self();
    _tableViewIndex = static_cast<int32_t>(sender->tag() - 1000);
    if (_tableViewIndex == static_cast<int32_t>(_tableViewArr.size())) {
        // The cancel row closes the sheet even without a delegate to hear it.
        hide();
        reportButton(0, std::nullopt, _value);
    } else {
        reportButton(1, std::nullopt, _value);
    }
}

void QZCNimbravaAlertView::oneHideTap(UIGestureRecognizer& recognizer) {
    // Only the veil around the box closes the alert; a tap on the box itself (beside a field, between
    // the buttons) leaves it up.
    if (_contentView && _contentView->pointInside(recognizer.locationInView(_contentView), nullptr)) return;
    hide();
}

void QZCNimbravaAlertView::keyboardWillShow(const NSNotification&) {
    if (_keyboardIsVisible || !_contentView) return;
    _keyboardIsVisible = true;
    auto box = _contentView;
    UIView::animateWithDuration(0.2, [box] {
        CGRect frame = box->frame();
        frame.origin.y -= 120;
        box->setFrame(frame);
    });
    NSUserDefaults::standardUserDefaults()->setBool(false, "autoLand");
    _orientationPause.pause();
}

void QZCNimbravaAlertView::keyboardWillHide(const NSNotification&) { lowerForKeyboard(); }

void QZCNimbravaAlertView::lowerForKeyboard() {
    if (!_keyboardIsVisible) return;
    _keyboardIsVisible = false;
    auto box = _contentView;
    if (box && _isOnShowing)
        UIView::animateWithDuration(0.2, [box] {
            CGRect frame = box->frame();
            frame.origin.y += 120;
            box->setFrame(frame);
        });
    NSUserDefaults::standardUserDefaults()->setBool(true, "autoLand");
    // The design left them off here; they come back so the pages can follow the device again.
    _orientationPause.resume();
}

void QZCNimbravaAlertView::slider(const std::shared_ptr<UISlider>& slider) {
    if (!slider || !_sliderLable) return;
    _value = static_cast<int32_t>(slider->value());
    _sliderLable->setText(std::to_string(_value));
    _sliderLable->sizeToFit();
    CGSize size = _sliderLable->frame().size;
    _sliderLable->setFrame(CGRectMake(_customView->frame().size.width - 10 - size.width, 15, size.width, 20));
}

std::string QZCNimbravaAlertView::getAlarmMessage() const {
    auto read = [this](const char* key) -> std::string {
        auto it = _alarmDict.find(key);
        return it == _alarmDict.end() ? "" : it->second.stringValue();
    };
    std::string atss = read("atss");
    std::string day = atss.substr(0, atss.find(' '));
    long type = NSString::integerValue(read("atype"));
    if (NSString::integerValue(read("cmdType")) == 5) type = 901;
    return fillFormat(NSLocalizedString("DEMOHOME_alarm_message", ""),
                      {day, NSLocalizedString(alarmKey(type), "")});
}

NSInteger QZCNimbravaAlertView::textLength(const std::string& text) {
    NSInteger length = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        length += lead < 0x80 ? 1 : 2;
        i += extra + 1;
    }
    return length;
}

// MARK: - Text fields

bool QZCNimbravaAlertView::textFieldShouldReturn(UITextField& textField) {
    if (&textField == _userTextField.get() && _pwdTextField) {
        _pwdTextField->becomeFirstResponder();
        return true;
    }
    textField.resignFirstResponder();
    return true;
}

bool QZCNimbravaAlertView::shouldChangeCharactersInRange(UITextField& field, NSRange range,
                                                         const std::string& replacement) {
    const std::string old = field.text();
    const std::string now = NSString::stringByReplacingCharactersInRange(old, range, replacement);
    if (_style == StyleEdit) {
        if (textLength(now) > 20 && NSString::length(now) > NSString::length(old)) {
            showError(NSLocalizedString("nickNameErr", ""));
            return false;
        }
        return true;
    }
    // The user name and the password: at most 20 characters, the longest password the devices take.
    if (!replacement.empty() && NSString::length(now) > 20 && NSString::length(now) > NSString::length(old)) {
        showError(NSLocalizedString("modifyDevicePassword_error", ""));
        return false;
    }
    return true;
}

// MARK: - List

NSInteger QZCNimbravaAlertView::numberOfRowsInSection(UITableView&, NSInteger) {
    return static_cast<NSInteger>(_tableViewArr.size()) + 1;
}

CGFloat QZCNimbravaAlertView::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return 50; }
CGFloat QZCNimbravaAlertView::heightForHeaderInSection(UITableView&, NSInteger) { return 0; }

UITableViewCell::Ptr QZCNimbravaAlertView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("cellIndentifiy");
    if (!cell) {
        cell = NSAlloc<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "cellIndentifiy");
    }
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    auto subviews = cell->contentView()->subviews();
    for (const auto& view : subviews) view->removeFromSuperview();

    const CGFloat width = tableView.frame().size.width;
    const NSInteger row = indexPath.row;
    const NSInteger n = static_cast<NSInteger>(_tableViewArr.size());
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, width, row == n && _bottomMargin == 34 ? 94 : 50));
    button->setBackgroundImage(imageWithColor(UIColor::whiteColor()), UIControlStateNormal);
    button->setBackgroundImage(imageWithColor(nimbravaAlertHex(0xF0F1F2)), UIControlStateHighlighted);
    button->setTag(1000 + row);
    auto weakSelf = NSWeak(this);
    button->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto alert = weakSelf.lock()) alert->cellBgBtnClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "cellBgBtnClick:");
    cell->contentView()->addSubview(button);

    auto label = NSNew<UILabel>();
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextAlignment(NSTextAlignmentCenter);
    if (row < n) {
        label->setTextColor(nimbravaAlertHex(0x32363A));
        label->setText(_tableViewArr[size_t(row)]);
        label->sizeToFit();
        const CGFloat labelWidth = label->frame().size.width;
        UIImage::Ptr icon = size_t(row) < _tableViewImageArr.size() ? _tableViewImageArr[size_t(row)] : nullptr;
        if (icon && icon->size().width > 0) {
            CGSize size = icon->size();
            auto iconView = NSNew<UIImageView>();
            iconView->setImage(icon);
            const CGFloat left = (width - size.width - labelWidth - 5) / 2;
            iconView->setFrame(CGRectMake(left, (50 - size.height) / 2, size.width, size.height));
            cell->contentView()->addSubview(iconView);
            label->setFrame(CGRectMake(left + size.width + 5, 15, labelWidth, 20));
        } else {
            label->setFrame(CGRectMake((width - labelWidth) / 2, 15, labelWidth, 20));
        }
        cell->contentView()->addSubview(label);
        cell->contentView()->addSubview(hairline(CGRectMake(0, 49.5, width, 0.5)));
    } else {
        label->setTextColor(nimbravaAlertRgb(112, 112, 130));
        label->setText(NSLocalizedString("cancel", ""));
        label->sizeToFit();
        const CGFloat labelWidth = label->frame().size.width;
        label->setFrame(CGRectMake((width - labelWidth) / 2, 17, labelWidth, 20));
        cell->contentView()->addSubview(label);
        cell->contentView()->addSubview(hairline(CGRectMake(0, 0, width, 5)));
    }
    return cell;
}

void QZCNimbravaAlertView::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!_isTableViewImage) {
        tableView.reloadData();
        return;
    }
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(1000 + indexPath.row);
    cellBgBtnClick(button);
}

NSInteger QZCNimbravaAlertView::numberOfComponentsInPickerView(UIPickerView&) { return 1; }

NSInteger QZCNimbravaAlertView::numberOfRowsInComponent(UIPickerView&, NSInteger) {
    return static_cast<NSInteger>(_tableViewArr.size());
}

CGFloat QZCNimbravaAlertView::widthForComponent(UIPickerView& pickerView, NSInteger) {
    return pickerView.frame().size.width;
}

CGFloat QZCNimbravaAlertView::rowHeightForComponent(UIPickerView&, NSInteger) { return 35; }

UIView::Ptr QZCNimbravaAlertView::viewForRow(UIPickerView& pickerView, NSInteger row, NSInteger, const UIView::Ptr&) {
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(0, 0, pickerView.frame().size.width, 35));
    label->setTextAlignment(NSTextAlignmentCenter);
    const bool chosen = row == _tableViewIndex;
    label->setTextColor(nimbravaAlertHex(chosen ? 0x32363A : 0x8C9094));
    label->setFont(UIFont::systemFontOfSize(chosen ? 16 : 15));
    if (row >= 0 && size_t(row) < _tableViewArr.size()) label->setText(_tableViewArr[size_t(row)]);
    const auto& subviews = pickerView.subviews();
    for (size_t i = 1; i <= 2 && i < subviews.size(); ++i) subviews[i]->setBackgroundColor(UIColor::clearColor());
    return label;
}

void QZCNimbravaAlertView::didSelectRow(UIPickerView& pickerView, NSInteger row, NSInteger) {
    _tableViewIndex = static_cast<int32_t>(row);
    pickerView.reloadAllComponents();
}

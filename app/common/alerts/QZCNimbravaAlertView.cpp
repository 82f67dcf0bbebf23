/*
 * Builds, sizes and updates an alert view that takes many forms: plain message, text entry, login,
 * alarm, update notice, list, time picker, slider, progress or a caller's own view. The public
 * init methods fill the inputs they don't use with empty or zero values and hand over to one of
 * two shared builders. Those store the inputs, work out the metrics in resetDemon, then create and
 * fill the subviews, so the measurements must be ready before any view exists. The style chosen at
 * init steers the later code as well: the setters change live subviews, setIsReminder lays the box
 * out again around a checkbox, and setLogout starts a countdown that ends by reporting button 0.
 * Separately, one process-wide callback serves showError.
 */
#include "common/alerts/QZCNimbravaAlertView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "common/alerts/QZCNimbravaAlertViewLayout.h"

using namespace QZCNimbravaAlertLayout;

namespace {

// Holds the single callback shared by setErrorPresenter and showError. Being a function-local
// static, it is constructed on first use, so it can be set even while other globals are still
// being initialised. It returns a reference because the setter assigns through it.
QZCNimbravaAlertView::ErrorPresenter& errorPresenter() {
    static QZCNimbravaAlertView::ErrorPresenter presenter;
    return presenter;
}

// Measures wrapped text at a fixed width. Empty text gives exactly 0, which resetDemon relies on
// when it adds a message gap only for a non-zero height.
CGFloat textHeight(const std::string& text, CGFloat fontSize, CGFloat width) {
    if (text.empty()) return 0;
    auto attributes = NSPlainTextAttributes(UIFont::systemFontOfSize(fontSize), nullptr, NSTextAlignmentNatural);
    // The huge height leaves width as the only limit, and the line-fragment option makes the
    // measurement cover several wrapped lines instead of one.
    CGRect rect = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(width, 1e6),
                                                        NSStringDrawingUsesLineFragmentOrigin, attributes);
    // Rounds up so that a fractional height cannot cut off the last line: 31.2 becomes 32.
    return std::ceil(rect.size.height);
}

// Takes every 13 points of measured height as one line and, for languages other than English, adds
// 7 points for each line after the first. A height of 39 counts as 3 lines and becomes 39 + 2 * 7
// = 53. The StyleUpdate case in resetDemon applies the same formula, so change both together.
CGFloat updateMessageHeight(const std::string& message, CGFloat width) {
    CGFloat height = textHeight(message, 13, width);
    if (!languageIsEnglish()) height += (height / 13 - 1) * 7;
    return height;
}

constexpr CGFloat boxWidth = 280;

}  // namespace

// MARK: - Initialisers

void QZCNimbravaAlertView::setErrorPresenter(ErrorPresenter presenter) { errorPresenter() = std::move(presenter); }

// Does nothing until a presenter has been set, so callers need no check of their own.
void QZCNimbravaAlertView::showError(const std::string& text) {
    if (errorPresenter()) errorPresenter()(text);
}

// shared_from_this() yields a base-class pointer, hence the downcast. The alert must already be
// owned by a shared_ptr, which rules out calling this from a constructor or the destructor.
std::shared_ptr<QZCNimbravaAlertView> QZCNimbravaAlertView::self() {
    return std::static_pointer_cast<QZCNimbravaAlertView>(shared_from_this());
}

void QZCNimbravaAlertView::initWithTitle(const std::string& title, const std::string& message, Delegate delegate,
                                         const Title& cancelTitle, const Title& otherTitle) {
    initWithStyle(StyleMessage, nullptr, title, message, "", "", "", {}, {}, 0, std::nullopt, 0, 0, std::move(delegate),
                  cancelTitle, otherTitle);
}

// The message is passed as empty text, so only the title and the field take up space.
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

// The caller picks the style number. With no message, the height of the middle area comes from the
// frame of the custom view, so that frame must have its final size before this call.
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

// With a non-empty title, resetDemon replaces the given message by text from getAlarmMessage(), so
// the message passed here is what shows only when the title is empty.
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

// Differs from initWithTableView in where the row kind comes from: isShow decides it here, not the
// first entry of the array.
void QZCNimbravaAlertView::initWithShowCancelSureTableView(const std::string& title, const std::string& message,
                                                           Delegate delegate,
                                                           const std::vector<std::string>& tableViewArr,
                                                           int32_t tableViewIndex, const Title& cancelTitle,
                                                           const Title& otherTitle, bool isShow) {
    initWithShowCancelSureStyle(StyleList, nullptr, title, message, "", "", "", {}, tableViewArr, tableViewIndex,
                                std::nullopt, 0, 0, std::move(delegate), cancelTitle, otherTitle, isShow);
}

// A pickerType of 0 selects StyleDateTime and any other value selects StyleTime. An absent date is
// stored as absent, not replaced here.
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

// The order matters. store() supplies the fields the later steps read, checkTableViewArr() sets
// the flag that fixes the row height, and resetDemon() computes sizes before the views are made.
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
    // Passes the member, not the parameter, because resetDemon() may have swapped in the alarm
    // text.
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
    // Takes the place of checkTableViewArr() and has to come before resetDemon(), which turns the
    // flag into a row height: isShow true gives rows of 40 points, false gives 50.
    _isTableViewImage = !isShow;
    resetDemon(title, message, custom);
    createAlertView();
    setUpView(_message, custom, cancelTitle, otherTitle);
    finishBuilding(custom, placeHolder, userPlaceHolder, pwdPlaceHolder, cancelTitle, otherTitle);
}

// Runs first in both builders. The frame starts at zero because the sizes are not known yet, and
// the observers added here are removed in the destructor.
void QZCNimbravaAlertView::baseInit() {
    UIView::initWithFrame(CGRectZero);
    _msgColor = nimbravaAlertRgb(166, 166, 166);
    _titleColor = nimbravaAlertRgb(19, 206, 167);
    _keyboardIsVisible = false;
    addObservers();
    setUserInteractionEnabled(true);
}

// Overwrites title, message and value, so anything set through the setters before an init method
// is lost.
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
    // The casts drop the fraction: 7.9 of 10.5 is kept as 7 of 10.
    _value = static_cast<int32_t>(value);
    _total = static_cast<int32_t>(total);
}

// Sets all three placeholders whatever the style. The fields are used without a null check, so
// they must exist by now even in alerts that have no text entry.
void QZCNimbravaAlertView::finishBuilding(const UIView::Ptr&, const std::string& placeHolder,
                                          const std::string& userPlaceHolder, const std::string& pwdPlaceHolder,
                                          const Title&, const Title&) {
    _editTextField->setPlaceholder(placeHolder);
    _userTextField->setPlaceholder(userPlaceHolder);
    _pwdTextField->setPlaceholder(pwdPlaceHolder);
}

// The first entry decides for the whole list: one that parses to 5 clears the flag, any other sets
// it. An empty list leaves the flag as it was.
void QZCNimbravaAlertView::checkTableViewArr() {
    if (_tableViewArr.empty()) return;
    _isTableViewImage = NSString::integerValue(_tableViewArr.front()) != 5;
}

// The timer's block holds only a weak reference, so the alert can be destroyed in mid-countdown;
// invalidating the timer here stops it at once instead of at its next tick.
QZCNimbravaAlertView::~QZCNimbravaAlertView() {
    if (_loginTimer) _loginTimer->invalidate();
    // shared_from_this() cannot be used in a destructor, so the raw address is passed. The cast
    // goes through UIView to select the NSObject base on that side of the class.
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const NSObject*>(static_cast<const UIView*>(this)));
}

// MARK: - Sizes

void QZCNimbravaAlertView::resetDemon(const std::string& title, const std::string& message, const UIView::Ptr& custom) {
    // Computes the metrics in two passes: a general sum first, then a switch that replaces it for
    // most styles. Lists are finished early and never reach either pass.
    const CGFloat m = smallerSide();
    if (_style == StyleList) {
        _contentWidth = nimbravaAlertScreenWidth();
        const CGFloat rowHeight = _isTableViewImage ? 50 : 40;
        const auto n = static_cast<CGFloat>(_tableViewArr.size());
        // Short lists get the height of one row more than they have, and from 7 rows on the height
        // is fixed at six rows. With 50-point rows, 3 entries give 200 and 10 entries give 300.
        _customHeight = n < 7 ? rowHeight * (n + 1) : 6 * rowHeight;
        auto delegate = UIApplication::sharedApplication()->delegate();
        auto window = delegate ? delegate->window() : nullptr;
        // The checks run left to right, so the safe area is read only where iOS has it (from 11
        // on) and only when a window exists. The margin is kept apart from _contentHeight.
        _bottomMargin = isIOS11() && window && window->safeAreaInsets().bottom > 0 ? 34 : 0;
        _contentHeight = _customHeight;
        return;
    }
    _contentWidth = boxWidth;
    // Must be set before _paddingTop, since the error style subtracts it there. The two then
    // cancel out in the general sum, leaving the icon height plus 15 above the title.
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
    // An empty title skips the whole switch: no title height, a 16-point message font, and for
    // alarms neither the generated text nor the _isCloudAlarm test.
    if (!title.empty()) {
        switch (_style) {
        case StyleMessage: case StyleCustom: case StyleCustomConfirm: case StyleTime: case StyleDateTime:
        case StyleSlider: _titleHeight = 25; _messageFontSize = 15; break;
        case StyleEdit: case StyleLogin: _titleHeight = 50; _messageFontSize = 16; break;
        case StyleAlarm: {
            _titleHeight = 20;
            _messageFontSize = 14;
            shown = getAlarmMessage();
            // Keeps the member in step with the text being measured, because the builders pass
            // _message on to setUpView().
            _message = shown;
            // The key is looked up with count() first because at() throws when it is missing.
            long type = NSString::integerValue(_alarmDict.count("atype") ? _alarmDict.at("atype").stringValue() : "");
            // Both ends of the range count: 100 and 199 set the flag, 200 does not.
            _isCloudAlarm = type >= 100 && type <= 199;
            break;
        }
        case StyleUpdate: _titleHeight = 20; _messageFontSize = 13; break;
        // The font scales with m on a base of 750, so m = 375 gives 15 points.
        case StyleProgress: _titleHeight = 25; _messageFontSize = m * 30 / 750; break;
        default: _titleHeight = 25; _messageFontSize = 16; break;
        }
    }
    // Measured after the switch, since both the text and the font size may have changed in it. The
    // usable width is 280 - 30 = 250.
    _messageHeight = textHeight(shown, _messageFontSize, _contentWidth - 30);
    _editHeight = _style == StyleEdit ? 38 : _style == StyleLogin ? 76 : 0;
    _customHeight = 0;
    if (_style != StyleMessage && _style != StyleAlarm && _style != StyleUpdate) {
        if (_messageHeight != 0) _customHeight += _messageHeight + 10;
        if (_editHeight != 0) _customHeight += _editHeight + 10;
    }
    // Added for any style but a list, though cases below that assign _customHeight afresh discard
    // it.
    if (custom) _customHeight += custom->frame().size.height;
    _contentHeight = _titleImgHeight + _paddingTop + _titleHeight + _customHeight + 70;

    switch (_style) {
    case StyleMessage:
        // Short messages are raised to 50 points. An 18-point text therefore gives a box of 50 +
        // 25 + 70 = 145 with a title, or 50 + 80 = 130 without one.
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
        // Has to precede the two sums below, which build on the adjusted height. A final message
        // height of 53 gives a middle area of 58 and a box of 58 + 0 + 100 + 81 = 239.
        if (!languageIsEnglish()) _messageHeight += (_messageHeight / 13 - 1) * 7;
        _customHeight = _messageHeight + 5;
        _contentHeight = _customHeight + _paddingTop + _titleImgHeight + 81;
        break;
    // The title height is forced to 25 even when the title is empty. _customHeight keeps its value
    // from the general pass, so a custom view 120 points tall with no message makes a box of 205,
    // or 236 in the confirm variant.
    case StyleCustom: _titleHeight = 25; _contentHeight = _customHeight + 85; break;
    case StyleCustomConfirm: _titleHeight = 25; _contentHeight = _customHeight + 116; break;
    case StyleTime: case StyleDateTime: _customHeight = 166; _contentHeight = _titleHeight + 226; break;
    case StyleSlider: _customHeight = 40; _contentHeight = _titleHeight + 100; break;
    case StyleProgress:
        // With m = 375 this adds 34 points to the message, and the next line adds 25 + 50 more.
        _customHeight = _messageHeight + m * 68 / 750;
        _contentHeight = _customHeight + m * 50 / 750 + 50;
        break;
    default: break;
    }
}

// MARK: - Properties

void QZCNimbravaAlertView::setUserEditEnable(bool enable) {
    // Returns before storing the flag when the field does not exist, so call it after an init
    // method.
    if (!_userTextField) return;
    _userTextField->setEnabled(enable);
    _userEditEnable = enable;
}

// A missing field reads as empty text, so callers cannot tell it from a field left blank. The user
// name and password getters behave the same way.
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

// Changes the text only. The label keeps the frame computed from the earlier message, so a longer
// text does not enlarge the box.
void QZCNimbravaAlertView::setMessage(const std::string& message) {
    _message = message;
    if (_messageLable) _messageLable->setText(message);
}

// Stores the value for any style but redraws only for progress alerts. The value is capped at the
// total, and the percentage is cut, not rounded: 3 of 8 is 0.375 and reads 37%, while 12 of 8
// reads 100%.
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

// Needs the message label, so call it after an init method. False only records the flag.
void QZCNimbravaAlertView::setLogout(bool logout) {
    _logout = logout;
    if (!logout) return;
    _messageLable->setText("15" + NSLocalizedString("after_num_loginout", ""));
    _loginTime = 15;
    // Stops an earlier countdown first; otherwise two timers would decrement the same counter.
    if (_loginTimer) _loginTimer->invalidate();
    // The alert owns the timer, so a strong capture in its block would keep both alive. While a
    // tick runs, the locked pointer holds the alert until refreshLasttime() returns.
    auto weakSelf = NSWeak(this);
    _loginTimer = NSTimer::scheduledTimerWithTimeInterval(1, true, [weakSelf](NSTimer& timer) {
        if (auto alert = weakSelf.lock())
            alert->refreshLasttime();
        else
            timer.invalidate();
    });
    // Triggers the first tick at once instead of after a second. It shows 15 and leaves 14 for the
    // next tick, so 0 is reached about 15 seconds after the start.
    _loginTimer->fire();
}

// Shows the current number before decrementing it. At zero it clears the text and drops the timer
// before reporting button 0, so no further tick can follow the report.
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
    // Measures again at 13 points whatever font the style used, so the sizes from resetDemon() are
    // replaced, not adjusted.
    _messageHeight = updateMessageHeight(_message, _contentWidth - 30);
    _paddingTop = 0;
    _titleImgHeight = 75;
    // The 35 points are the label's top offset of 5, the gap of 15 and the checkbox height of 15,
    // which puts the checkbox flush with the bottom of this area.
    _customHeight = _messageHeight + 35;
    // 75 is the top of the middle area and 81 is the 25-point gap plus the 56-point button strip
    // placed below. A message height of 39 gives 74 + 75 + 81 = 230.
    _contentHeight = _customHeight + 75 + 81;
    // From here on the subviews are used directly, so an init method must have run.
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
    // Overrides the top just set from the title, so the middle area starts at 75 however tall the
    // title is.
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
    // A clear 50 by 50 button laid over the 15-point checkbox to give it a larger touch area. It
    // is added after the checkbox, so it lies on top and receives the taps; the checkbox itself
    // has no action and only shows the state.
    _checkBgBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _checkBgBtn->setFrame(CGRectMake(0, messageBottom, 50, 50));
    _checkBgBtn->setBackgroundColor(UIColor::clearColor());
    // The alert holds this button, so the handler captures it weakly to avoid a reference cycle.
    auto weakSelf = NSWeak(this);
    _checkBgBtn->addTarget(
        shared_from_this(),
        [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
            auto alert = weakSelf.lock();
            if (!alert || !alert->_checkBtn) return;
            alert->_checkBtn->setSelected(!alert->_checkBtn->isSelected());
            // Copies the state into a plain field, so it can be read without going through the
            // button.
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
    // sizeToFit() above supplies the width and height; this only moves the label 5 points right of
    // the checkbox and centres it on the same line.
    _tipLabel->setFrame(CGRectMake(CGRectGetMaxX(_checkBtn->frame()) + 5,
                                   CGRectGetMidY(_checkBtn->frame()) - tip.size.height / 2, tip.size.width,
                                   tip.size.height));
    _customView->addSubview(_tipLabel);
    _bottomView->setFrame(CGRectMake(0, bottomOf(_customView) + 25, _contentWidth, 56));
    // Centres the button: (280 - 150) / 2 = 65 points on either side.
    if (_buttonOther) _buttonOther->setFrame(CGRectMake((_contentWidth - 150) / 2, 0, 150, 36));
    // Applies the stored flag again, because the checkbox views did not exist if it was set before
    // this call.
    setHiddenSelectBtn(_hiddenSelectBtn);
}

// Can be called before or after setIsReminder(): the flag is remembered, and views not yet created
// are skipped.
void QZCNimbravaAlertView::setHiddenSelectBtn(bool hidden) {
    _hiddenSelectBtn = hidden;
    for (const auto& view : {UIView::Ptr(_checkBtn), UIView::Ptr(_checkBgBtn), UIView::Ptr(_tipLabel)})
        if (view) view->setHidden(hidden);
}

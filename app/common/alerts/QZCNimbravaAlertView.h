#pragma once
// The multi-style alert: a modal box (or, for the list style, a sheet rising from the bottom) over a
// veil on the application's key window, in fourteen layouts chosen by `style` (QZCNimbravaAlertView::Style).
// Answers go to the delegate. Posting "QZAlertViewHideNotification" hides every showing alert of this
// class (and the older QZAlertView). While the keyboard shows the box is raised by 120 points, the user
// default "autoLand" is NO and the device's orientation notifications are off; both come back when the
// keyboard hides or the alert hides. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSTimer.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIDatePicker.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UISlider.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/DeviceOrientationPause.h"
#include "common/alerts/QZAlertButton.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

class QZCNimbravaAlertView;

// Optional methods: the defaults do nothing.
class QZCNimbravaAlertViewDelegate {
public:
    virtual ~QZCNimbravaAlertViewDelegate() = default;
    // buttonIndex: 0 cancel, the cancel row or the end of the sign-out countdown; 1 the other button or a
    // chosen row. time: only the time-picker styles give one.
    virtual void nimbravaAlertView(QZCNimbravaAlertView& /*alertView*/, NSInteger /*buttonIndex*/,
                                   const std::string& /*editText*/, int32_t /*selectIndex*/,
                                   const std::optional<std::string>& /*time*/, int32_t /*value*/) {}
    // The alert has begun to hide.
    virtual void dissMiss() {}
    // Declared for delegates; the alert never sends it.
    virtual void show() {}
};

class QZCNimbravaAlertView : public UIView,
                             public UITextFieldDelegate,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public UIPickerViewDataSource,
                             public UIPickerViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCNimbravaAlertView>;
    // The layouts. Styles stay plain numbers in the initialisers and in style(): callers and stored
    // settings give them as numbers.
    enum Style : NSInteger {
        StyleMessage = 0,
        StyleEdit = 1,            // one text input
        StyleHeadMessage = 2,     // a message under a head picture
        StyleError = 3,           // an error message under the head picture and a warning icon
        StyleCustom = 4,          // a caller's view
        StyleCustomConfirm = 5,   // a caller's view with one wide confirm button
        StyleLogin = 6,           // user name and password
        StyleAlarm = 7,           // an alarm notice
        StyleUpdate = 8,          // an update notice
        StyleList = 9,            // a wheel under a cancel/confirm bar, or tappable rows ending in a cancel row
        StyleTime = 10,           // time of day
        StyleDateTime = 11,       // date and time
        StyleSlider = 12,         // a number from 3 to 100
        StyleProgress = 13,
    };
    using Title = std::optional<std::string>;  // nullopt: nil (no such button)
    using Delegate = std::weak_ptr<QZCNimbravaAlertViewDelegate>;
    // Where refused input is told (the text-only error HUD); tests and the application set it.
    using ErrorPresenter = std::function<void(const std::string& text)>;

    static inline const std::string hideNotification = "QZAlertViewHideNotification";
    static void setErrorPresenter(ErrorPresenter presenter);

    // Initialisers: each builds the alert, not yet shown.
    void initWithTitle(const std::string& title, const std::string& message, Delegate delegate,
                       const Title& cancelTitle, const Title& otherTitle);
    void initWithEdit(const std::string& title, const std::string& placeHolder, Delegate delegate,
                      const Title& cancelTitle, const Title& otherTitle);
    void initWithErrorTitle(const std::string& title, const std::string& message, Delegate delegate,
                            const Title& cancelTitle, const Title& otherTitle);
    void initWithCustomStyle(NSInteger style, const std::string& title, const UIView::Ptr& custom,
                             Delegate delegate, const Title& cancelTitle, const Title& otherTitle);
    void initWithLoginAndPassword(const std::string& title, const std::string& message,
                                  const std::string& userPlaceHolder, const std::string& pwdPlaceHolder,
                                  Delegate delegate, const Title& cancelTitle, const Title& otherTitle);
    void initWithAlarm(const std::string& title, const std::string& message, const NSDictionary& alarmDict,
                       Delegate delegate, const Title& cancelTitle, const Title& otherTitle);
    void initWithUpdate(const std::string& title, const std::string& message, Delegate delegate,
                        const Title& cancelTitle, const Title& otherTitle);
    // The list: wheel when the first row reads 5, else tappable rows.
    void initWithTableView(const std::string& title, const std::string& message, Delegate delegate,
                           const std::vector<std::string>& tableViewArr, int32_t tableViewIndex,
                           const Title& cancelTitle, const Title& otherTitle);
    // The list: isShow YES gives the wheel under a cancel/confirm bar, NO the tappable rows.
    void initWithShowCancelSureTableView(const std::string& title, const std::string& message, Delegate delegate,
                                         const std::vector<std::string>& tableViewArr, int32_t tableViewIndex,
                                         const Title& cancelTitle, const Title& otherTitle, bool isShow);
    // Picker type 0: date and time (StyleDateTime); any other: time of day (StyleTime).
    void initWithTimePicker(const std::string& title, NSInteger pickerType, const std::string& message,
                            const std::optional<NSDate>& date, Delegate delegate, const Title& cancelTitle,
                            const Title& otherTitle);
    void initWithSlider(const std::string& title, const std::string& message, float value, Delegate delegate,
                        const Title& cancelTitle, const Title& otherTitle);
    void initWithProgress(const std::string& title, const std::string& message, float value, float total,
                          Delegate delegate, const Title& cancelTitle, const Title& otherTitle);
    // The general initialiser (value and total are kept truncated) and its twin of the list with isShow.
    void initWithStyle(NSInteger style, const UIView::Ptr& custom, const std::string& title,
                       const std::string& message, const std::string& placeHolder, const std::string& userPlaceHolder,
                       const std::string& pwdPlaceHolder, const NSDictionary& alarmDict,
                       const std::vector<std::string>& tableViewArr, int32_t tableViewIndex,
                       const std::optional<NSDate>& date, float value, float total, Delegate delegate,
                       const Title& cancelTitle, const Title& otherTitle);
    void initWithShowCancelSureStyle(NSInteger style, const UIView::Ptr& custom, const std::string& title,
                                     const std::string& message, const std::string& placeHolder,
                                     const std::string& userPlaceHolder, const std::string& pwdPlaceHolder,
                                     const NSDictionary& alarmDict, const std::vector<std::string>& tableViewArr,
                                     int32_t tableViewIndex, const std::optional<NSDate>& date, float value,
                                     float total, Delegate delegate, const Title& cancelTitle,
                                     const Title& otherTitle, bool isShow);
    ~QZCNimbravaAlertView() override;

    // Properties.
    Delegate delegate() const { return _delegate; }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    NSInteger style() const { return _style; }
    bool userEditEnable() const { return _userEditEnable; }
    // Only the user-name field's enabled state (it stays untouchable).
    void setUserEditEnable(bool enable);
    UIColor::Ptr msgColor() const { return _msgColor; }
    void setMsgColor(UIColor::Ptr color) { _msgColor = std::move(color); }
    UIColor::Ptr titleColor() const { return _titleColor; }
    void setTitleColor(UIColor::Ptr color) { _titleColor = std::move(color); }
    // The texts of the three fields (empty without the field).
    std::string editText() const;
    void setEditText(const std::string& text);
    std::string userName() const;
    void setUserName(const std::string& text);
    std::string password() const;
    void setPassword(const std::string& text);
    NSInteger cancelButtonIndex() const { return _cancelButtonIndex; }
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const std::string& message() const { return _message; }
    void setMessage(const std::string& message);
    bool isOnShowing() const { return _isOnShowing; }
    const NSDictionary& alarmDict() const { return _alarmDict; }
    bool isCloudAlarm() const { return _isCloudAlarm; }
    const std::vector<std::string>& tableViewArr() const { return _tableViewArr; }
    int32_t tableViewIndex() const { return _tableViewIndex; }
    const std::optional<NSDate>& date() const { return _date; }
    int32_t value() const { return _value; }
    // Progress: the bar and its text follow in StyleProgress.
    void setValue(int32_t value);
    int32_t total() const { return _total; }
    void setTotal(int32_t total) { _total = total; }
    bool logout() const { return _logout; }
    // YES starts the sign-out countdown (15 s, then the delegate gets index 0).
    void setLogout(bool logout);
    bool isTableViewImage() const { return _isTableViewImage; }
    void setIsTableViewImage(bool value) { _isTableViewImage = value; }
    const std::vector<UIImage::Ptr>& tableViewImageArr() const { return _tableViewImageArr; }
    void setTableViewImageArr(std::vector<UIImage::Ptr> images) { _tableViewImageArr = std::move(images); }
    bool isReminder() const { return _isReminder; }
    // The update style's layout with the "never remind" check box.
    void setIsReminder(bool reminder);
    bool checkBtnSelected() const { return _checkBtnSelected; }
    bool withOutAnimation() const { return _withOutAnimation; }
    void setWithOutAnimation(bool value) { _withOutAnimation = value; }
    bool hiddenSelectBtn() const { return _hiddenSelectBtn; }
    void setHiddenSelectBtn(bool hidden);

    // Views and metrics.
    const UIView::Ptr& backgroundView() const { return _backgroundView; }
    const UIView::Ptr& contentView() const { return _contentView; }
    const UIView::Ptr& contentBg() const { return _contentBg; }
    const UILabel::Ptr& titleLable() const { return _titleLable; }
    const UIImageView::Ptr& titleImgNormal() const { return _titleImgNormal; }
    const UIImageView::Ptr& titleImgCry() const { return _titleImgCry; }
    const UIView::Ptr& customView() const { return _customView; }
    const UIView::Ptr& bottomView() const { return _bottomView; }
    const UILabel::Ptr& messageLable() const { return _messageLable; }
    const UITextField::Ptr& editTextField() const { return _editTextField; }
    const UITextField::Ptr& userTextField() const { return _userTextField; }
    const UITextField::Ptr& pwdTextField() const { return _pwdTextField; }
    const UIButton::Ptr& buttonCancel() const { return _buttonCancel; }
    const UIButton::Ptr& buttonOther() const { return _buttonOther; }
    const UIImageView::Ptr& alarmImageView() const { return _alarmImageView; }
    const UIImageView::Ptr& alarmCloudImageView() const { return _alarmCloudImageView; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIPickerView::Ptr& pickView() const { return _pickView; }
    const std::shared_ptr<UIDatePicker>& timePicker() const { return _timePicker; }
    const std::shared_ptr<UISlider>& slider() const { return _slider; }
    const UILabel::Ptr& sliderLable() const { return _sliderLable; }
    const UIButton::Ptr& checkBtn() const { return _checkBtn; }
    const UIButton::Ptr& checkBgBtn() const { return _checkBgBtn; }
    const UILabel::Ptr& tipLabel() const { return _tipLabel; }
    const std::shared_ptr<UIProgressView>& progressView() const { return _progressView; }
    std::shared_ptr<UIWindow> alertWindow() const { return _alertWindow.lock(); }
    bool keyboardIsVisible() const { return _keyboardIsVisible; }
    bool hasAddObservers() const { return _hasAddObservers; }
    CGFloat contentWidth() const { return _contentWidth; }
    CGFloat contentHeight() const { return _contentHeight; }
    CGFloat titleImgHeight() const { return _titleImgHeight; }
    CGFloat titleHeight() const { return _titleHeight; }
    CGFloat paddingTop() const { return _paddingTop; }
    CGFloat messageHeight() const { return _messageHeight; }
    CGFloat editHeight() const { return _editHeight; }
    CGFloat customHeight() const { return _customHeight; }
    // The home-indicator margin of the list sheet (34 or 0).
    CGFloat bottomMargin() const { return _bottomMargin; }

    // Showing and hiding. show's argument is not used.
    void show(const std::shared_ptr<NSObject>& sender = nullptr);
    void hide();
    std::string buttonTitleAtIndex(NSInteger index) const;
    static UIImage::Ptr imageWithColor(const UIColor::Ptr& color);
    // The alarm text of the alarm style, from the alarm record.
    std::string getAlarmMessage() const;
    // Weighted length: characters above 127 count 2.
    static NSInteger textLength(const std::string& text);
    // Lays the alert out for a landscape status bar (no page calls it).
    void changeAlertInterFaceOrientation();

    // Handlers.
    void alertButtonClick(const std::shared_ptr<UIButton>& sender);
    void cellBgBtnClick(const std::shared_ptr<UIButton>& sender);
    void oneHideTap(UIGestureRecognizer& recognizer);
    void keyboardWillShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);
    void slider(const std::shared_ptr<UISlider>& slider);
    void refreshLasttime();

    // UITextFieldDelegate.
    bool textFieldShouldReturn(UITextField& textField) override;
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    // UITableViewDataSource and delegate.
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // UIPickerViewDataSource and delegate.
    NSInteger numberOfComponentsInPickerView(UIPickerView& pickerView) override;
    NSInteger numberOfRowsInComponent(UIPickerView& pickerView, NSInteger component) override;
    CGFloat widthForComponent(UIPickerView& pickerView, NSInteger component) override;
    CGFloat rowHeightForComponent(UIPickerView& pickerView, NSInteger component) override;
    UIView::Ptr viewForRow(UIPickerView& pickerView, NSInteger row, NSInteger component,
                           const UIView::Ptr& reusingView) override;
    void didSelectRow(UIPickerView& pickerView, NSInteger row, NSInteger component) override;

private:
    void baseInit();
    void store(NSInteger style, const std::string& title, const std::string& message, const NSDictionary& alarmDict,
               const std::vector<std::string>& rows, int32_t index, const std::optional<NSDate>& date, float value,
               float total, Delegate delegate);
    void finishBuilding(const UIView::Ptr& custom, const std::string& placeHolder, const std::string& userPlaceHolder,
                        const std::string& pwdPlaceHolder, const Title& cancelTitle, const Title& otherTitle);
    void checkTableViewArr();
    void resetDemon(const std::string& title, const std::string& message, const UIView::Ptr& custom);
    void createAlertView();
    void createVeilAndBox();
    void createHeadPictures();
    void createTitle();
    void createMiddleArea();
    void createStyleControls();
    void createFields();
    void setUpView(const std::string& message, const UIView::Ptr& custom, const Title& cancelTitle,
                   const Title& otherTitle);
    void keepStyleViews(const UIView::Ptr& custom);
    CGFloat placeButtonBar();
    void createCancelButton(const std::string& title);
    void createOtherButton(const std::string& title);
    void placeButtons(CGFloat barHeight);
    void setUpListView(const Title& cancelTitle, const Title& otherTitle);
    UITextField::Ptr makeField(CGRect frame, UIReturnKeyType returnKey);
    UIButton::Ptr makeActionButton(bool cancel, const std::string& title);
    void addObservers();
    void removeObservers();
    void lowerForKeyboard();
    void fadeOut();
    void removeFromWindow();
    void reportButton(NSInteger index, const std::optional<std::string>& time, int32_t value);
    std::shared_ptr<QZCNimbravaAlertViewDelegate> liveDelegate() const { return _delegate.lock(); }
    std::shared_ptr<QZCNimbravaAlertView> self();
    CGFloat duration(CGFloat seconds) const { return _withOutAnimation ? 0 : seconds; }
    static void showError(const std::string& text);

    Delegate _delegate;
    NSInteger _style = 0;
    bool _userEditEnable = false;
    UIColor::Ptr _msgColor;
    UIColor::Ptr _titleColor;
    NSInteger _cancelButtonIndex = -1;
    std::string _title;
    std::string _message;
    bool _isOnShowing = false;
    NSDictionary _alarmDict;
    bool _isCloudAlarm = false;
    std::vector<std::string> _tableViewArr;
    int32_t _tableViewIndex = -1;
    std::optional<NSDate> _date;
    int32_t _value = 0;
    int32_t _total = 0;
    bool _logout = false;
    bool _isTableViewImage = false;
    std::vector<UIImage::Ptr> _tableViewImageArr;
    bool _isReminder = false;
    bool _checkBtnSelected = false;
    bool _withOutAnimation = false;
    bool _hiddenSelectBtn = false;

    UIView::Ptr _backgroundView, _contentView, _contentBg, _customView, _bottomView;
    UILabel::Ptr _titleLable, _messageLable, _sliderLable, _tipLabel;
    UIImageView::Ptr _titleImgNormal, _titleImgCry, _alarmImageView, _alarmCloudImageView;
    UITextField::Ptr _editTextField, _userTextField, _pwdTextField;
    UIButton::Ptr _buttonCancel, _buttonOther, _checkBtn, _checkBgBtn;
    UITableView::Ptr _tableView;
    UIPickerView::Ptr _pickView;
    std::shared_ptr<UIDatePicker> _timePicker;
    std::shared_ptr<UISlider> _slider;
    std::shared_ptr<UIProgressView> _progressView;
    std::weak_ptr<UIWindow> _alertWindow;
    bool _keyboardIsVisible = false;
    bool _hasAddObservers = false;
    CGFloat _contentWidth = 0, _contentHeight = 0, _titleImgHeight = 0, _titleHeight = 0, _paddingTop = 0,
            _messageHeight = 0, _editHeight = 0, _customHeight = 0, _bottomMargin = 0;
    CGFloat _messageFontSize = 16;
    int32_t _loginTime = 0;
    std::shared_ptr<NSTimer> _loginTimer;
    DeviceOrientationPause _orientationPause;
};

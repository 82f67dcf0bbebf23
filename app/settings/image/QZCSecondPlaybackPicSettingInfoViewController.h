#pragma once
// The editor of one timed snapshot task: its switch, its daily start and end, and its interval, on a copy of
// the whole list that Save checks and hands to the delegate; leaving any other way drops the changes. Windows
// are counted in seconds of the day, so a day that changes the clock makes no window shorter or longer. Save
// checks the interval last confirmed in its dialog, never a number typed into a dialog that was cancelled.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "common/alerts/QZAlertView.h"
#include "common/pickers/HcdDateTimePickerView.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCSecondPlaybackPicSettingDelegate {
public:
    virtual ~QZCSecondPlaybackPicSettingDelegate() = default;
    // Save: every task of the list, the edited one among them.
    virtual void QZCSecondPlaybackPicSettingWithSnapArr(const NSArray& /*snapArr*/) {}
};

class QZCSecondPlaybackPicSettingInfoViewController : public SABaseViewController,
                                                      public QZAlertViewDelegate,
                                                      public UITextFieldDelegate,
                                                      public UITableViewDataSource,
                                                      public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondPlaybackPicSettingInfoViewController>;

    // The dialogs' tags.
    static constexpr NSInteger timeAlertTag = 2;
    static constexpr NSInteger intervalAlertTag = 3;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    const NSArray& snapArr() const { return _snapArr; }
    void setSnapArr(NSArray tasks) { _snapArr = std::move(tasks); }
    NSInteger index() const { return _index; }
    void setIndex(NSInteger index) { _index = index; }
    std::weak_ptr<QZCSecondPlaybackPicSettingDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<QZCSecondPlaybackPicSettingDelegate> delegate) { _delegate = std::move(delegate); }

    const NSArray& saveSnapArr() const { return _saveSnapArr; }
    // The edited task of the copy (null when the index is outside the list).
    const PlistValue& editedTask() const;
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UITextField::Ptr& contentTextField() const { return _contentTextField; }
    const QZAlertView::Ptr& alertView() const { return _alertView; }
    const HcdDateTimePickerView::Ptr& dateTimePickerView() const { return _dateTimePickerView; }
    const UIImageView::Ptr& tipIcon() const { return _tipIcon; }
    const UILabel::Ptr& tipLabel() const { return _tipLabel; }
    int timeOperationType() const { return _timeOperationType; }
    const UIButton::Ptr& switchButton() const { return _switchButton; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void saveBtnClick();
    void showTimeView();
    // The interval dialog holding the text, for the row; the message under the field when there is one.
    void showAlertContentString(const std::string& text, NSInteger row, const std::optional<std::string>& message);
    // The picker's moment "yyyy-MM-dd HH:mm:ss" for the time being picked (timeOperationType).
    void pickedTime(const std::string& dateTimeStr);
    void saveButtonClick();

    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;
    bool shouldChangeCharactersInRange(UITextField& textField, NSRange range, const std::string& replacement) override;
    bool textFieldShouldBeginEditing(UITextField& textField) override;

    // Seconds of the day of a time object's hour and minute with the given second.
    static long long secondsOfDay(const PlistValue& time, int second);
    // Whether start and end are both set (neither "-1:-1" nor empty, and not both 00:00).
    static bool timesSet(const PlistValue& task);

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 4; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 1; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    PlistValue& edited();
    void intervalConfirmed();
    void replaceAlert(QZAlertView::Ptr alert);

    SADeviceBaseModel::Ptr _deviceModel;
    NSArray _snapArr;
    NSInteger _index = 0;
    std::weak_ptr<QZCSecondPlaybackPicSettingDelegate> _delegate;

    NSArray _saveSnapArr;
    // The minutes of the last interval dialog confirmed; 0 until one is.
    long long _confirmedMinutes = 0;
    UITextField::Ptr _contentTextField;
    UITableView::Ptr _tableView;
    int _timeOperationType = 0;
    QZAlertView::Ptr _alertView;
    HcdDateTimePickerView::Ptr _dateTimePickerView;
    UIImageView::Ptr _tipIcon;
    UILabel::Ptr _tipLabel;
    UIButton::Ptr _switchButton;
};

#pragma once
// The screen both day/night pages share (the relay one of second-generation channels and the "trans_cmd" one of
// cloud devices): the mode, light-reaction and fill-light sections of toggle buttons, the two time rows of the
// timed mode with their picker alert, the failure view, the "save" button, the selections, the last read and the
// spinner's 10-tick guard. The page owns it, sends the commands and hands every device answer to
// OCTSetDevcieCallBack; a save asks the page through saveBlock to write the param (without "channelid").
//
// A read value that no button stands for ("daynightMode" or "LightMode" outside the lists, "light" outside 0-10,
// a "dayStart"/"dayEnd" without numbers) selects nothing and goes back as read unless the user picks another.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewController.h"
#include "common/alerts/QZAlertView.h"
#include "common/pickers/HcdDateTimePickerView.h"
#include "settings/second/SASecondSetGuard.h"

class SADayNightSections : public NSObject, public QZAlertViewDelegate {
public:
    using Ptr = std::shared_ptr<SADayNightSections>;
    using SaveBlock = std::function<void(const NSDictionary& param)>;

    static constexpr NSInteger kModeTag = 100, kLevelTag = 200, kFillTag = 300, kOverlayTag = 3200,
                               kTimeLineTag = 500, kTimeAlertTag = 2, kLevels = 11;
    static const char* const kReadMethod;   // "image_get_dncut_param"
    static const char* const kWriteMethod;  // "image_set_dncut_param"

    // The four day/night modes in button order.
    static const std::vector<std::string>& modes();
    // The fill-light modes the abilities offer: three, and "SmartLight" when "LightModeList" holds it.
    static std::vector<std::string> fillLightModes(const NSDictionary& ability);
    static const std::vector<std::string>& allFillLightModes();
    // "0" before a one-character text of at most 9.
    static std::string changeLowTen(const std::string& text);
    // One design unit: the screen's shorter side / 750.
    static CGFloat unit();

    // Builds the strip, the mode and light sections (and the fill section when asked), the "save" item of the
    // page's navigation bar, then the hidden failure table over them.
    void build(const std::shared_ptr<UIViewController>& page, bool withFillSection);
    // The fill-light section, hidden, under the light section (the cloud page builds it once light is known).
    void creatThirdView();

    // Facts of the device.
    const NSDictionary& deviceInfoDeviceDict() const { return _deviceInfoDeviceDict; }
    void setDeviceInfoDeviceDict(NSDictionary dict) { _deviceInfoDeviceDict = std::move(dict); }
    const NSDictionary& imageAbilityResultDic() const { return _imageAbilityResultDic; }
    void setImageAbilityResultDic(NSDictionary dict) { _imageAbilityResultDic = std::move(dict); }
    bool isServer() const { return _isServer; }
    void setIsServer(bool value) { _isServer = value; }
    bool isSupportLight() const { return _isSupportLight; }
    void setIsSupportLight(bool value) { _isSupportLight = value; }
    // "bDualLightSupport" true.
    bool isDual() const;
    // An NVR/DVR channel, dual light or an alarm light.
    bool lightSupported(bool belongsToRecorder) const;
    const std::vector<std::string>& changArray() const { return _changArray; }
    const std::vector<std::string>& fillLightArray() const { return _fillLightArray; }
    void setFillLightArray(std::vector<std::string> modes) { _fillLightArray = std::move(modes); }

    // The state: -1 where the read value has no button.
    const NSDictionary& dataSourceDic() const { return _dataSourceDic; }
    int colorLastSelect() const { return _colorLastSelect; }
    int lightLastSelect() const { return _lightLastSelect; }
    int fillLightLastSelect() const { return _fillLightLastSelect; }
    int selectTimeType() const { return _selectTimeType; }
    CGFloat firstBackViewHeight() const { return _firstBackViewHeight; }

    // The views.
    const UIView::Ptr& firstBackView() const { return _firstBackView; }
    const UIView::Ptr& secondBackView() const { return _secondBackView; }
    const UIView::Ptr& thirdBackView() const { return _thirdBackView; }
    const UIButton::Ptr& startTimeButton() const { return _startTimeButton; }
    const UIButton::Ptr& endTimeButton() const { return _endTimeButton; }
    const UILabel::Ptr& startTimeLabel() const { return _startTimeLabel; }
    const UILabel::Ptr& endTimeLabel() const { return _endTimeLabel; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const EmptyStateView::Ptr& failureView() const { return _failureView; }
    const UIButton::Ptr& addbtn() const { return _addbtn; }
    const HcdDateTimePickerView::Ptr& dateTimePickerView() const { return _dateTimePickerView; }
    const QZAlertView::Ptr& alertView() const { return _alertView; }
    const SASecondSetGuard& guard() const { return _guard; }
    // The button or overlay of a tag, in whichever section holds it.
    UIButton::Ptr buttonWithTag(NSInteger tag) const;

    // A device answer {"method", "error", "result"} (null when the reply held none).
    void OCTSetDevcieCallBack(const PlistValue& answer);
    void changeViewFrame(int mode);
    void changeThirdViewUpView(const PlistValue& answer);

    void colorButtonClick(int index);
    void lightButtonClick(int level);
    void fillLightButtonClick(int index);
    void clickTip(int index);
    // 0 the start row, 1 the end row.
    void timeButtonClick(int type);
    void showTimeView(const std::string& titleKey);
    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;
    // The write's param from the last read and the selections.
    NSDictionary saveParam() const;
    void upPictureButtonClick();
    void setSaveBlock(SaveBlock block) { _saveBlock = std::move(block); }

    // The spinner's guard: dismisses it 10 ticks after the start unless stopped.
    void setTimer();
    void removeTimer() { _guard.stop(); }
    // The page goes: the alert, the spinner and the guard.
    void close();

private:
    UIButton::Ptr optionButton(CGRect frame, const std::string& title, NSInteger tag, const char* image, CGFloat font);
    UILabel::Ptr sectionTitle(const UIView::Ptr& section, const char* key, CGFloat y);
    void buildTimeRows(CGFloat top);
    void moveSelection(NSInteger base, int from, int to);
    void pickedTime(const std::string& dateTimeStr);
    void showTime(const UILabel::Ptr& label, const PlistValue& time, bool& isSet);
    void showFailure(int64_t errorcode);

    std::weak_ptr<UIViewController> _page;
    NSDictionary _deviceInfoDeviceDict, _imageAbilityResultDic, _dataSourceDic;
    bool _isServer = false, _isSupportLight = false;
    std::vector<std::string> _changArray, _fillLightArray;
    int _colorLastSelect = 0, _lightLastSelect = 0, _fillLightLastSelect = 0, _selectTimeType = 0;
    bool _startSet = false, _endSet = false;
    CGFloat _firstBackViewHeight = 0;
    UIView::Ptr _firstBackView, _secondBackView, _thirdBackView, _timeLine;
    UIButton::Ptr _startTimeButton, _endTimeButton, _addbtn;
    UILabel::Ptr _startTimeLabel, _endTimeLabel;
    UITableView::Ptr _tableView;
    EmptyStateView::Ptr _failureView;
    HcdDateTimePickerView::Ptr _dateTimePickerView;
    QZAlertView::Ptr _alertView;
    SASecondSetGuard _guard{10};
    SaveBlock _saveBlock;
};

// What both day/night pages show of their screen.
class SADayNightPage {
public:
    virtual ~SADayNightPage() = default;
    const NSDictionary& deviceInfoDeviceDict() const { return _sections->deviceInfoDeviceDict(); }
    const NSDictionary& imageAbilityResultDic() const { return _sections->imageAbilityResultDic(); }
    bool isServer() const { return _sections->isServer(); }
    void setIsServer(bool value) { _sections->setIsServer(value); }
    // The screen: sections, selections, the last read.
    const SADayNightSections::Ptr& sections() const { return _sections; }
    void upPictureButtonClick() { _sections->upPictureButtonClick(); }

protected:
    SADayNightSections::Ptr _sections = NSNew<SADayNightSections>();
};

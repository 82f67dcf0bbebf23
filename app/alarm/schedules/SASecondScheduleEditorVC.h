#pragma once
// What the four weekly schedule editors of a second-generation channel share (motion, region, cover, face): one
// time slot for chosen weekdays or a list of slots per weekday, kept per device and channel in the user defaults
// for the mode the device does not hold, and sent back inside the kind's whole parameter object. The kinds differ
// only by their Kind: the set command, where "channelid" goes and the cache keys. Main thread only; the command is
// built on a global queue from a copy taken here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "alarm/schedules/QZCSecondWeekDetailVC.h"
#include "alarm/schedules/SASecondAlarmTask.h"
#include "common/pickers/HcdDateTimePickerView.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SASecondScheduleEditorVC : public SABaseViewController,
                                 public BackDataSourceDelegate,
                                 public GetTimeDetailDelegate,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SASecondScheduleEditorVC>;
    using SuccessBackBlock = std::function<void(NSDictionary paramObject)>;

    struct Kind {
        const char* method;         // the set command
        bool channelidInside;       // "channelid" inside the object, which is "param"; else {"channelid", "md"}
        const char* openKeyPattern;  // same-time cache, formatted with the serial and the channel number
        const char* closeKeyPattern;  // per-day cache
        bool tallArrow;              // the per-day rows' arrow centred on 100/750 of the shorter side
    };

    ~SASecondScheduleEditorVC() override;

    const Kind& kind() const { return _kind; }
    const std::shared_ptr<SAChannelModel>& deviceModel() const { return _deviceModel; }
    void setDeviceModel(std::shared_ptr<SAChannelModel> model) { _deviceModel = std::move(model); }
    const SuccessBackBlock& setSuccessBackBlock() const { return _setSuccessBackBlock; }
    void setSetSuccessBackBlock(SuccessBackBlock block) { _setSuccessBackBlock = std::move(block); }

    // The cache keys of this kind for the device and channel.
    std::string openCacheKey() const;
    std::string closeCacheKey() const;
    static std::string cacheKey(const char* pattern, const SAChannelModel& channel);

    // Working state.
    const std::optional<NSDictionary>& timeMuDic() const { return _timeMuDic; }
    bool isSelect() const { return _task.isSelect; }
    const NSDictionary& openMuDic() const { return _task.openMuDic; }
    const NSDictionary& closeMuDic() const { return _task.closeMuDic; }
    const std::vector<std::string>& weekMuArray() const { return _task.weekMuArray; }
    bool isOut() const { return _isOut; }
    int32_t selectedIndex() const { return _selectedIndex; }
    const UIView::Ptr& otherAlertView() const { return _otherAlertView; }
    const HcdDateTimePickerView::Ptr& picker() const { return _picker; }
    const UILabel::Ptr& begintime() const { return _begintime; }
    const UILabel::Ptr& endtime() const { return _endtime; }
    const UIButton::Ptr& allDayBtn() const { return _allDayBtn; }
    const UIButton::Ptr& saveBtn() const { return _saveBtn; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    // The begin and end texts of the same-time rows, the chosen days' text.
    std::string beginText() const;
    std::string endText() const;
    std::string chosenDaysText() const;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // The unsaved-change check of the mode shown.
    void back() override;

    // Saves: with a sender the page stays after success; without one (the unsaved-change alert) it leaves.
    void saveBtnClicked(const UIButton::Ptr& sender);
    // The reply's "result" map when the device said error code 0; nothing for any other reply, one without
    // "data", "data" nobody can read or an answer without an error code.
    static std::optional<NSDictionary> handleCallBackData(const PlistValue& reply);
    void showDifferentAlert();
    void allButtonClick(const UIButton::Ptr& button);
    void allDayButtonClick(const UIButton::Ptr& button);
    // 1 begin, 2 end.
    void showTimerPickerWithIndex(int32_t index);
    void showTimeView();
    // The message is not used.
    void creatSuViewsTitle(const std::string& title, const std::string& message, const std::string& sureTitle,
                           const std::string& cancelTitle);
    // The overlay's buttons: tag 0 cancel, 1 sure.
    void buttonClick(const UIButton::Ptr& button);
    // 1 when the first "HH:mm:ss" is earlier, 0 when equal, -1 when later; 0 when either does not read.
    static int compareDate(const std::string& first, const std::string& second);

    // GetTimeDetailDelegate.
    void sendCurrentSelectTime(const std::string& time) override;
    // BackDataSourceDelegate.
    void sendWeekDetailVCDataSource(const NSArray& array, const std::string& weekString) override;

    // UITableViewDataSource, UITableViewDelegate.
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 0.01; }
    CGFloat heightForFooterInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

protected:
    explicit SASecondScheduleEditorVC(Kind kind) : _kind(kind) {}
    // The kind's input setter and reading operation.
    const std::optional<NSDictionary>& input() const { return _input; }
    void setInput(std::optional<NSDictionary> input) { _input = std::move(input); }
    void readInput();
    // The kind's command for the parameter object, sent to the device.
    void sendParam(const NSDictionary& paramObject);

private:
    void replyArrived(const PlistValue& reply);
    void sendFailed();
    void writeCaches();
    void removeOverlay();
    void openWeekdayPage();
    void openDayEditor(int32_t row);
    bool perDayUnchanged() const;
    bool sameTimeUnchanged() const;
    void pop();

    Kind _kind;
    std::shared_ptr<SAChannelModel> _deviceModel;
    std::optional<NSDictionary> _input;
    SuccessBackBlock _setSuccessBackBlock;

    SASecondAlarmTask _task;
    std::optional<NSDictionary> _timeMuDic;
    bool _isOut = false;
    int32_t _selectedIndex = 0;
    UIView::Ptr _otherAlertView;
    HcdDateTimePickerView::Ptr _picker;
    UILabel::Ptr _begintime, _endtime;
    UIButton::Ptr _allDayBtn, _saveBtn;
    UITableView::Ptr _tableView;
};

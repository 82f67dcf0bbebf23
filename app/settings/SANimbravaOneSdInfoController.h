#pragma once
// The SD card and recording settings of a first-generation device, over the data channel of the local window
// selectLocalChannel: the card's state and usage (an SD-card read under the shared 15-s time-out counter, stopped
// by the answer), the device's basic information for its recording, the format (never while it records; the
// finish comes as an answer) and the recording mode (stop and recording on old devices, which tell no
// "MobileQuality"). Each read, mode change and format makes the page the SDK's data receiver; answers are read
// on the SDK's thread and handled on the main queue. The page leaves the receiver as it is when it goes: held
// weakly, a receiver that was this page is cleared with it, and one another page set since stays.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListSectionItem.h"
#include "home/SADeviceBaseModel.h"
#include "network/devicelink/SAOneRecevieData.h"
#include "settings/storage/SAOneRecevieData_nStorage.h"
#include "settings/storage/SAOneRecordTypeView.h"
#include "shell/SABaseViewController.h"

class SANimbravaOneSdInfoController : public SABaseViewController,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate,
                                      public NimbravaSendDataDelegate {
public:
    using Ptr = std::shared_ptr<SANimbravaOneSdInfoController>;
    using Items = SAOneRecevieData::Items;
    static constexpr int64_t readTimeOut = 15;
    // Modes of the mode row.
    enum RecordType : NSInteger { RecordStop = 0, RecordManual = 1, RecordAlarm = 2, RecordOld = 3 };

    ~SANimbravaOneSdInfoController() override;

    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    int32_t selectLocalChannel = 0;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    void configData();
    void getSdInfo();
    void getRecordType();
    void mangeSDInfoWithData(const SAOneRecevieData::Ptr& data);
    void manageSDInfo(const Items& items);
    void manageDeviceInfo(const Items& items);
    void manageStorageMode();
    std::string recordTypeStr() const;
    void toFormatSdk();
    void showSelectRecordTypeAlert();
    std::vector<SAListBaseItem::Ptr> getRccordTypeArr() const;
    void changeRecordType(const SAListBaseItem::Ptr& item);

    // Any thread: parsed there, handled on the main queue.
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // What the page holds.
    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::vector<SAListSectionItem::Ptr>& dataArr() const { return _dataArr; }
    const SAListBaseItem::Ptr& saveStatusItem() const { return _saveStatusItem; }
    const SAListBaseItem::Ptr& saveSizeItem() const { return _saveSizeItem; }
    const SAListBaseItem::Ptr& recordTypeItem() const { return _recordTypeItem; }
    const SAOneRecevieData_nStorage::Ptr& storageModel() const { return _storageModel; }
    // Nothing while a basic-information read is pending.
    const std::optional<Items>& deviceInfoDict() const { return _deviceInfoDict; }
    NSInteger recordType() const { return _recordType; }
    bool isOldDevice() const { return _isOldDevice; }
    bool toFormatBool() const { return _toFormatBool; }
    std::shared_ptr<UIButton> formatButton() const { return _formatButton.lock(); }
    const UIView::Ptr& footerView() const { return _footerView; }
    SAOneRecordTypeView::Ptr recordTypeAlert() const { return _recordTypeAlert.lock(); }
    // The shared counter is counting for this page's last SD-card read.
    bool isReadCounting() const;
    // After a finished format: its success, once the read that follows has ended.
    void finishFormat();

private:
    void becomeReceiver();
    // Stops the shared counter only while it counts this page's read: another page's pending block stays.
    void stopReadCounter();

    SADeviceBaseModel::Ptr _channelModel;
    UITableView::Ptr _tableView;
    std::vector<SAListSectionItem::Ptr> _dataArr;
    SAListBaseItem::Ptr _saveStatusItem, _saveSizeItem, _recordTypeItem;
    SAOneRecevieData_nStorage::Ptr _storageModel;
    std::optional<Items> _deviceInfoDict;
    NSInteger _recordType = RecordStop;
    bool _isOldDevice = false;
    bool _toFormatBool = false;
    bool _formatFinished = false;
    std::weak_ptr<UIButton> _formatButton;
    UIView::Ptr _headerView, _footerView;
    std::weak_ptr<SAOneRecordTypeView> _recordTypeAlert;
    uint64_t _readToken = 0;
};

#pragma once
// The alarms of one channel of a device reached directly ("REDERIRE1", "ROROZEDA2"): pages of 20 from the
// service, grouped by day (newest day first). A tap marks the message read and shows its picture in an alert:
// fetched from the device through the player SDK the first time, from the disk cache after. From the alert the
// clip page opens.
//
// Picture events of another transfer than the last one started are dropped; the next page starts after the
// last record the service sent, and a read mark lands on the record it was sent for.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UITableView.h"
#include "common/alerts/QZAlertView.h"
#include "home/SADeviceBaseModel.h"
#include "messages/legacy/QZCAlarmModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class QZCSecondAlarmViewController : public SABaseViewController,
                                     public UITableViewDataSource,
                                     public UITableViewDelegate,
                                     public QZAlertViewDelegate,
                                     public DownFileDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmViewController>;
    using Section = std::vector<QZCAlarmModel::Ptr>;
    ~QZCSecondAlarmViewController() override;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void back() override;

    // The first page (pull-down and start) or the next one.
    void getPushData(bool firstPage);
    void headerRefreshingData(bool firstPage);
    // Appends the staged records to their days' sections, days newest first.
    static void handleAlarmInfo(std::vector<Section>& sections, std::vector<QZCAlarmModel::Ptr>& staged);
    std::string sectionTitle(NSInteger section) const;
    static std::string pageTitle(const SADeviceBaseModel& model);
    // "NimbravaAlarmImage/<serial><id><time>.jpg" of the channel; empty for a name that is no plain file name.
    std::string getRandomPicLocalPath(const std::string& alarmTime, const std::string& alarmGuid) const;

    void downloadImageShowTip(const QZCAlarmModel::Ptr& model);
    void connectVideoViewResponseObject(const PlistValue& reply, const std::string& picturePath);
    void showAlarmView(const QZCAlarmModel::Ptr& model, const std::string& picturePath);
    void gotoAlarmVideo();
    void stopDownPic();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_allSourceAlarmArr.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;
    void downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) override;

    const std::vector<Section>& allSourceAlarmArr() const { return _allSourceAlarmArr; }
    const std::string& jsonString() const { return _jsonString; }
    const QZAlertView::Ptr& alertview() const { return _alertview; }
    // The open alert's picture view.
    const UIImageView::Ptr& alertImageView() const { return _alertImageView; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const QZCAlarmModel::Ptr& selectedAlarmModel() const { return _selectedAlarmModel; }
    bool refrashing() const { return _refrashing; }
    int downPlayerId() const { return _downPlayerId; }

private:
    void pictureStepFailed(const std::string& text);
    void handlePictureEvent(int playerId, int state, const PlistValue& reply);
    void startDownPictureFilePath(const std::string& path);
    void qmvOneConnectPicturePath(const std::string& path);
    void alarmUpDateMsg(const QZCAlarmModel::Ptr& model);
    void closeAlert();
    static void hideLoading();

    SADeviceBaseModel::Ptr _deviceModel;
    UITableView::Ptr _tableView;
    std::shared_ptr<EmptyStateView> _emptyState;
    std::vector<Section> _allSourceAlarmArr;
    std::vector<QZCAlarmModel::Ptr> _dataArray;
    std::map<std::string, int64_t> _dateCountDic;
    int64_t _selectSession = -1, _selectRow = -1;
    QZCAlarmModel::Ptr _selectedAlarmModel;
    std::string _jsonString;
    std::string _pathAccount;
    int _downPlayerId = 0;
    // The record whose picture the running transfer fetches.
    QZCAlarmModel::Ptr _downloading;
    QZAlertView::Ptr _alertview;
    UIImageView::Ptr _alertImageView;
    bool _refrashing = false;
    bool _isBack = false;
    // The id of the last record the service sent: where the next page starts.
    std::optional<int64_t> _pageStartId;
};

#pragma once
// The SD card and recording settings of a second-generation device's channel, through the relay: the card's
// state and usage ("storage_get_info"), its format followed by progress queries every 2 s, and the channel's
// recording mode, stream and segment length ("record_get", "record_set" with the whole parameters object).
// The format button is enabled once both the card and the record settings are known. Progress queries are
// bounded (pollLimit), and a format waiting for record settings asks for them once: either end in the failure
// text. Leaving the page stops the queries and takes the pop-ups and the HUD away.

#include <memory>
#include <vector>

#include "MSWeakTimer/MSWeakTimer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "common/alerts/QZAlertView.h"
#include "common/alerts/QZCNimbravaAlertView.h"
#include "common/cells/SAListSectionItem.h"
#include "home/SADeviceBaseModel.h"
#include "settings/storage/SAOneRecordTypeView.h"
#include "settings/storage/SASecondRecordModel.h"
#include "settings/storage/SASecondSDInfoModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SANimbravaSecondSdInfoController : public SABaseViewController,
                                         public UITableViewDataSource,
                                         public UITableViewDelegate,
                                         public QZAlertViewDelegate,
                                         public QZCNimbravaAlertViewDelegate {
public:
    using Ptr = std::shared_ptr<SANimbravaSecondSdInfoController>;
    static constexpr NSTimeInterval pollInterval = 2;
    static constexpr NSInteger streamAlertTag = 231;
    static constexpr NSInteger timeAlertTag = 421;
    static constexpr NSInteger hdButtonTag = 270;
    static constexpr NSInteger sdButtonTag = 271;

    ~SANimbravaSecondSdInfoController() override;

    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    // The most progress queries of one format (five minutes of them unless told).
    int pollLimit() const { return _pollLimit; }
    void setPollLimit(int limit) { _pollLimit = limit; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    // The rows and the reads.
    void configData();
    void getSdInfoNotNeedHUD(bool quiet);
    void getRecordType();
    void manageStorageMode();
    // Formatting.
    void showTipFormatSDAlert();
    void toFormatSdk();
    void getFormatProgress();
    void formatFail();
    // The recording settings.
    void showSelectRecordTypeAlert();
    std::vector<SAListBaseItem::Ptr> getRccordTypeArr() const;
    void changeRecordType(const SAListBaseItem::Ptr& item);
    void updateDeviceInfo(const NSDictionary& recordParams);
    void showAlert(long long streamid);
    void btnClick(const std::shared_ptr<UIButton>& button);
    void showTimeAlert();

    // QZAlertViewDelegate and QZCNimbravaAlertViewDelegate.
    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;
    void nimbravaAlertView(QZCNimbravaAlertView& alertView, NSInteger buttonIndex, const std::string& editText,
                           int32_t selectIndex, const std::optional<std::string>& time, int32_t value) override;

    // Table.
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
    const SAListBaseItem::Ptr& recordChannelItem() const { return _recordChannelItem; }
    const SAListBaseItem::Ptr& recordFileTimeItem() const { return _recordFileTimeItem; }
    const SASecondSDInfoModel::Ptr& storageModel() const { return _storageModel; }
    const SASecondRecordModel::Ptr& recordModel() const { return _recordModel; }
    std::shared_ptr<UIButton> formatButton() const { return _formatButton.lock(); }
    const UIView::Ptr& footerView() const { return _footerView; }
    const std::shared_ptr<EmptyStateView>& emptyView() const { return _emptyView; }
    SAOneRecordTypeView::Ptr recordTypeAlert() const { return _recordTypeAlert.lock(); }
    const QZCNimbravaAlertView::Ptr& nimbravaAlertView() const { return _nimbravaAlertView; }
    QZAlertView::Ptr streamAlert() const { return _streamAlert.lock(); }
    bool isPolling() const { return _timer != nullptr; }
    int polls() const { return _polls; }
    // Progress answers read so far, whatever they said.
    int progressAnswers() const { return _progressAnswers; }
    bool toFormatBool() const { return _toFormatBool; }
    long long streamCopy() const { return _streamCopy; }

private:
    // The command with the page's channel; the blocks run only while the page lives.
    void send(const char* method, const NSDictionary& param, std::function<void(SANimbravaSecondSdInfoController&, const PlistValue&)> answered,
              std::function<void(SANimbravaSecondSdInfoController&)> failed);
    NSDictionary formatParam() const;
    NSDictionary recordParamsCopy() const;
    void stopTimer();
    void setFormatEnabled(bool enabled);

    SADeviceBaseModel::Ptr _channelModel;
    UITableView::Ptr _tableView;
    std::vector<SAListSectionItem::Ptr> _dataArr;
    SAListBaseItem::Ptr _saveStatusItem, _saveSizeItem, _recordTypeItem, _recordChannelItem, _recordFileTimeItem;
    SASecondSDInfoModel::Ptr _storageModel;
    SASecondRecordModel::Ptr _recordModel;
    std::weak_ptr<UIButton> _formatButton;
    UIView::Ptr _headerView, _footerView;
    std::shared_ptr<EmptyStateView> _emptyView;
    std::weak_ptr<SAOneRecordTypeView> _recordTypeAlert;
    QZCNimbravaAlertView::Ptr _nimbravaAlertView;
    std::weak_ptr<QZAlertView> _streamAlert;
    std::shared_ptr<MSWeakTimer> _timer;
    bool _toFormatBool = false;
    // The record settings were asked for once on behalf of the waiting format.
    bool _askedRecordForFormat = false;
    long long _streamCopy = 0;
    int _polls = 0;
    int _progressAnswers = 0;
    int _pollLimit = 150;
};

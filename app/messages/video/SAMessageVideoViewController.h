#pragma once
// The alarm video page of cloud-protocol devices: the clip of the open alarm in window 1 of the player SDK
// (from cloud storage, else the device's card), a control bar under it, and the channel's alarms of one day
// below, headed by the day, its count, the type filter and the edit button. Opened for one message (msgModel,
// from the alarm list or a push) or for one channel (isFromDevice, from the device card). Plain init, then the
// inputs.
//
// Every service reply and player event is matched to the request that asked for it: a reply of an earlier
// message, day, type or load is dropped, and events posted before a disconnect never reach the next clip.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSTimer.h"
#include "MJRefresh/MJRefreshAutoFooter.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "live/SACaptureResultView.h"
#include "live/SARTRecordVideoTimerView.h"
#include "live/SARTVideoLanLeftView.h"
#include "messages/SAArcDownView.h"
#include "messages/model/SAMessageModel.h"
#include "playback/SADownProgressView.h"
#include "playback/SAPlaybackDownloadEvents.h"
#include "messages/video/SAMessageCloudTipsView.h"
#include "messages/video/SAMessagePanelView.h"
#include "messages/video/SAMessageVideoControlView.h"
#include "messages/video/SAMessageVideoDateHeaderView.h"
#include "messages/video/SAMessageWarnVideoCell.h"
#include "messages/video/SAMessageWarnVideoTypeView.h"
#include "network/devicelink/SAVideoView.h"
#include "shell/SABaseViewController.h"
#include "timeline/SAPBVideoLanRightView.h"
#include "timeline/SARTVideoCalendarView.h"

class EmptyStateView;
class SAAlertView;

class SAMessageVideoViewController : public SABaseViewController,
                                     public UITableViewDataSource,
                                     public UITableViewDelegate,
                                     public VideoLanLeftViewDelegate,
                                     public VideoPBLanRightViewDelegate,
                                     public VideoCalenderViewDelegate,
                                     public ConnectDelegate,
                                     public PlayBackCallBackDelegate,
                                     public SAVideoPreviewControlDeleagte,
                                     public SAVideoPreviewPanelDeleagte,
                                     public SAResetConnectPlayBackVideoResponder,
                                     public DownDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageVideoViewController>;
    ~SAMessageVideoViewController() override;

    // ---- Inputs ----
    const SAMessageModel::Ptr& msgModel() const { return _msgModel; }
    void setMsgModel(SAMessageModel::Ptr model) { _msgModel = std::move(model); }
    // Opened from a device's menu: the alarms of that channel, whatever msgModel holds.
    bool isFromDevice = false;
    std::string deviceSn;
    std::string channelId;
    std::string deviceName;

    // ---- Lifecycle (layout and turning: +Layout.cpp) ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back() override;
    bool shouldAutorotate() const override { return _autoLand; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    // A push arrived for the page on screen: the page reloads for the msgModel just set.
    virtual void receivePushMessage();
    void resetConnectPlayBackVideo() override;

    // ---- Day, list and read marks ----
    void configVideoData();
    void initData();
    void loadData();
    void getMessageData();
    void getDataMaskWithDate(const NSDate& date);
    void getCurrentDeviceState();
    void getDeviceCloudState();
    std::string getAlarmCategorie() const;
    NSArray getAlarmCategoriesArray() const;
    void readAllMsgActionWithIds(const std::vector<int64_t>& ids, const SAMessageModel::Ptr& model, const NSIndexPath& indexPath);
    void dateHeaderTapped(NSInteger code);
    void typeChosen(NSInteger code);
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    void calenderViewChangeCalendarMonth(const NSDate& date) override;
    void gotoCloudVC();
    // The type code's filter title key ("msg_simple_name_0" to "msg_simple_name_5").
    static std::string titleKeyOfType(int64_t code);
    static NSArray categoriesOfType(int64_t code);
    static std::string maskCategoryOfType(int64_t code);

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_dataSource.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

    // ---- Playback (+Playback.cpp) ----
    void getRecordVideoUrlWithMsgModel(const SAMessageModel::Ptr& model);
    void getLocalRecordVideoUrlWithMsgModel(const SAMessageModel::Ptr& model);
    void getWarnmsgWithMsgModel(const SAMessageModel::Ptr& model);
    void calculateVideoTimeWithMsgModel(const SAMessageModel::Ptr& model, bool isCloud);
    void configVideoPanelWithState(bool on);
    void speedChangeGrayState(bool normalSpeed);
    void pauseGray();
    bool judgeCurrentVideoConnectStatus();
    void listenOperationisOpen(bool on);
    void setSpeedIndex(int index);
    void connectFail();
    void connectFailCodeString(const std::string& text);
    void connectNoData();
    void showCloudTips();
    void setVideoDownloadState();
    void playOrPause();
    void backTenSeconds();
    // Where back ten seconds steps to: the last report's position - 10 s, never before the clip's window (its
    // start before any report of the clip); empty without a clip.
    std::string backTenTarget() const;
    void saClickVideoPanlWithAction(NSInteger action, bool select) override;
    void saClickVideoControlWithAction(NSInteger action, bool select) override;
    void clickLeftViewIndex(int index, bool select) override;
    void clickPBRightViewIndex(int index, bool select) override;
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void playBackTimeInfoChannel(int channel, const NSDictionary& info) override;
    // The event on the main queue, once it is known to belong to the clip now asked for.
    void handleVideoEvent(int state, const PlistValue& code);
    void handlePosition(const std::string& timePos);
    // The clip window's start (alarm time - 5 s) and end of a message, as dates; nothing without an alarm time.
    static std::optional<std::pair<NSDate, NSDate>> clipWindowOf(const SAMessageModel::Ptr& model);
    static const char* speedLabelOfIndex(int index);
    static int speedCodeOfIndex(int index);

    // ---- Snapshots and recordings (+Capture.cpp); downloads: the next page's members, empty here ----
    void releaseRecordAndAudio();
    void captureVideoView();
    void recordVideoMethodOpen(bool open);
    void RecordVideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withInfo) override;
    void handleRecordEvent(int state, const PlistValue& info);
    void recordVideoFinish();
    void showRecordView();
    void hideCaptureViewMethod();
    // The result pop-up of the present orientation, made on first use and placed; its hide timer restarted.
    const SACaptureResultView::Ptr& placeCapturePopup(CGFloat portraitHeight);
    void restartCaptureHide();
    void removeTimeView();
    void otherRemoveTimeView();
    const SARTRecordVideoTimerView::Ptr& recordTimerView();
    const SACaptureResultView::Ptr& screenCaptureView() const { return _screenCaptureView; }
    const SACaptureResultView::Ptr& landScreenCaptureView() const { return _landScreenCaptureView; }
    // ---- Downloads of the clip into the album (+Download.cpp) ----
    void downloadVideoAction();
    void downPogressViewShow();
    void downErrorString(const std::string& text);
    void deleteFailFile();
    void configVideoDownloadStateWithMsgModel(const SAMessageModel::Ptr& model);
    std::string getVideoDownloadPathWithMsgModel(const SAMessageModel::Ptr& model);
    void downPlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) override;
    void handleDownEvent(const SAPlaybackDownloadEvents::Event& event);
    const SAArcDownView::Ptr& downView() const { return _downView; }
    const SADownProgressView::Ptr& downProgressView() const { return _downProgressView; }
    int downPlayId() const { return _downPlayId; }
    float downProgress = 0;
    void captureShowType(NSInteger action, bool isVideo, const std::shared_ptr<UIImage>& image, const std::string& path);

    // ---- Layout, turning and lifecycle (+Layout.cpp) ----
    void setUI();
    void addObserve();
    void layoutPortrait();
    void layoutLandscape();
    void setDeviceOrientation(int orientation);
    void landscapeButtonDidClick() { setDeviceOrientation(3); }
    void standButtonDidClick() { setDeviceOrientation(1); }
    void changeOperationButtonStatus(bool landscape);
    void as_delayControlView(double delay, bool show);
    void as_delayViewWithState(bool show);
    void videoTapped();
    void chenNetworkState();
    void showMobileNetAlert();
    void playVideoActionWithState(bool pause);
    void enterBackGround();
    void enterForeground();
    bool isLandscape() const { return _isLandscape; }
    // The video window's zoom acts on its render view.
    UIView::Ptr viewForZoomingInScrollView(UIScrollView& scrollView) override;

    // ---- State ----
    int64_t selectIndex = 0;
    NSDate selectDate = NSDate::date();
    std::string timeBitmap;
    int64_t startId = -1;
    std::map<std::string, int64_t> timeRecordCountDic;
    bool isPostion = false;
    bool isStartLoadData = false;
    bool tapDate = false;
    bool isHandle = false;
    bool cloudState = false;
    bool isSubAccount = false;
    int nlocalChannel = 1;
    int64_t videoSource = 0;
    std::string currentP2pinfo;
    std::string currentP2pJsoninfo;
    double times = 0;
    std::string currentTimeString;
    bool isShowPanel = true;
    bool isCloseMobileNetAert = false;
    CGPoint verticalCenter = CGPointZero;
    bool isLoading = false;
    std::vector<std::string> downFiles;
    std::string downPath, downedPath, recordVideoPath;
    bool isFirst = false;

    const std::vector<SAMessageModel::Ptr>& dataSource() const { return _dataSource; }
    const SAVideoView::Ptr& videoView() const { return _videoView; }
    const UIView::Ptr& previewView() const { return _previewView; }
    const SAMessagePanelView::Ptr& videoPanlView() const { return _videoPanlView; }
    const SAMessageVideoControlView::Ptr& centerView() const { return _centerView; }
    const UIView::Ptr& bottomView() const { return _bottomView; }
    const SAMessageVideoDateHeaderView::Ptr& dateHeaderView() const { return _dateHeaderView; }
    const UITableView::Ptr& tableview() const { return _tableview; }
    const SARTVideoCalendarView::Ptr& calendarView();
    const SAMessageWarnVideoTypeView::Ptr& videoTypeView();
    const SARTVideoLanLeftView::Ptr& lanLeftView() const { return _lanLeftView; }
    const SAPBVideoLanRightView::Ptr& lanRightView() const { return _lanRightView; }
    const UIButton::Ptr& landBackBtn() const { return _landBackBtn; }
    const SAMessageCloudTipsView::Ptr& cloudTipsView();
    MJRefreshAutoFooter::Ptr footer() const;
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }

    template <class T> std::weak_ptr<T> weakAs() { return std::shared_ptr<T>(self<SAMessageVideoViewController>()); }

private:
    // The channel the page lists: the device entry's, else the open message's.
    std::string listedSerial() const;
    PlistValue listedChannel() const;
    void openFirstMessage(const SAMessageModel::Ptr& message);
    void listReplied(const PlistValue& reply);
    void listFailed();
    void reloadRow(size_t row);
    void playFromConnectInfo(const std::string& start, const std::string& end);
    void setRateLabel(const std::string& text);
    void setPlayPaused(bool paused);
    void cancelHideTimer();

    SAMessageModel::Ptr _msgModel;
    // The clip start the position reports count from, kept for the alarm and stop texts it was read from.
    std::string _positionClipKey;
    std::optional<NSDate> _positionClipStart;
    std::vector<SAMessageModel::Ptr> _dataSource;
    bool _autoLand = true;
    bool _isLandscape = false;
    // Each load, clip request and connect starts a new number; what answers an older one is dropped.
    uint64_t _listNumber = 0, _stateNumber = 0, _maskNumber = 0;
    std::shared_ptr<std::atomic<uint64_t>> _clipNumber = std::make_shared<std::atomic<uint64_t>>(0);
    std::optional<NSDate> _backTenDate;
    std::shared_ptr<NSTimer> _hideTimer;
    std::shared_ptr<SAAlertView> _netAlert;

    UIView::Ptr _previewView, _bottomView;
    SAVideoView::Ptr _videoView;
    SAMessagePanelView::Ptr _videoPanlView;
    SAMessageVideoControlView::Ptr _centerView;
    SAMessageVideoDateHeaderView::Ptr _dateHeaderView;
    UITableView::Ptr _tableview;
    SARTVideoCalendarView::Ptr _calendarView;
    SAMessageWarnVideoTypeView::Ptr _videoTypeView;
    SARTVideoLanLeftView::Ptr _lanLeftView;
    SAPBVideoLanRightView::Ptr _lanRightView;
    UIButton::Ptr _landBackBtn;
    SAMessageCloudTipsView::Ptr _cloudTipsView;
    SACaptureResultView::Ptr _screenCaptureView, _landScreenCaptureView;
    SARTRecordVideoTimerView::Ptr _recordTimerView;
    SAArcDownView::Ptr _downView;
    SADownProgressView::Ptr _downProgressView;
    int _downPlayId = 0;
    std::shared_ptr<NSTimer> _captureHideTimer;
    // The recording's path as the page handed it to the SDK: only a file inside it is ever deleted.
    std::string _recordStartPath;
    std::shared_ptr<EmptyStateView> _emptyState;
};
